#include "CliProcess.h"
#include "PtyPair.h"
#include "RunnerHarness.h"
#include "ScaleListLine.h"
#include "SimProcess.h"
#include "TestFiles.h"
#include "WorkflowHarness.h"

#include "config/IniFile.h"
#include "config/SystemSettings.h"
#include "link/SerialTransport.h"
#include "workflow/NetworkTestWorkflow.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QNetworkDatagram>
#include <QUdpSocket>

#include <atomic>
#include <memory>

// The network test against tessra-scale-sim processes: tessra-cli over three scales and an
// address where nothing answers, the user's stop from another thread, and a list that mixes a
// serial scale (on a socat pty) with IP scales.
namespace {

QStringList simAt(const QString& address)
{
    return { QStringLiteral("--udp"), address + QStringLiteral(":5001"), QStringLiteral("--serial-no"), QStringLiteral("7"),
             QStringLiteral("--class"), QStringLiteral("1024"), QStringLiteral("--kind"), QStringLiteral("LB") };
}

QByteArray listLine(const QByteArray& department, const QByteArray& labelScale, const QByteArray& address, int row)
{
    return scaleListLine(row, { .department = department, .labelScale = labelScale, .address = address });
}

// Takes the datagrams waiting at a socket and counts them.
int takeDatagrams(QUdpSocket& socket)
{
    int datagrams = 0;
    while (socket.hasPendingDatagrams()) {
        socket.receiveDatagram();
        ++datagrams;
    }
    return datagrams;
}

// Counts how often the serial port is opened.
class CountingLine : public SerialLine
{
public:
    CountingLine(std::unique_ptr<SerialLine> line, std::atomic<int>& opens) : FLine(std::move(line)), FOpens(opens) {}
    void open(const QString& device) override
    {
        ++FOpens;
        FLine->open(device);
    }
    bool isOpen() const override { return FLine->isOpen(); }
    void setSpeed(int bitsPerSecond) override { FLine->setSpeed(bitsPerSecond); }
    int speed() const override { return FLine->speed(); }
    void discardPending() override { FLine->discardPending(); }
    void send(QByteArrayView bytes) override { FLine->send(bytes); }
    bool waitSent(const StopCheck& stopped) override { return FLine->waitSent(stopped); }
    WaitResult receive(QByteArray& chunk, int timeoutMs, const StopCheck& stopped) override
    {
        return FLine->receive(chunk, timeoutMs, stopped);
    }
    void close() override { FLine->close(); }

private:
    std::unique_ptr<SerialLine> FLine;
    std::atomic<int>& FOpens;
};

} // namespace

class TestNetworkTestEndToEnd : public QObject
{
    Q_OBJECT
    QTemporaryDir FHome;

private slots:
    void initTestCase()
    {
        // The in-process runs read [Comm] from this home: the serial port is the pty made below.
        QVERIFY(writeFile(FHome.filePath(QStringLiteral("SYSTEM.CFG")),
                          "[Comm]\r\nPort=3\r\nBaudRate=4\r\nCOM3 Device=" + FHome.filePath(QStringLiteral("pc")).toUtf8() + "\r\n"));
        LoadSystemSettings(FHome.path());
    }
    // A test may lengthen the reply time-out for itself.
    void cleanup() { IniFile(FHome.filePath(QStringLiteral("SYSTEM.CFG"))).eraseKey("Comm", "Retry delay"); }

    void cliTestsThreeScalesAndASilentAddress()
    {
        QTemporaryDir home;
        QVERIFY(writeFile(home.filePath(QStringLiteral("SYSTEM.CFG")), "[Comm]\r\nRetry delay=500\r\n"));
        const QString listPath = home.filePath(QStringLiteral("shop.L32"));
        QVERIFY(writeFile(listPath, listLine("Fruit", "LS-1", "127.0.0.2", 1) + listLine("Meat", "LS-2", "127.0.0.3", 2)
                                        + listLine("Fish", "LS-3", "127.0.0.4", 3) + listLine("Deli", "LS-4", "127.0.0.5", 4)));
        SimProcess first(simAt(QStringLiteral("127.0.0.2")));
        SimProcess second(simAt(QStringLiteral("127.0.0.3")));
        SimProcess third(simAt(QStringLiteral("127.0.0.4")));
        QVERIFY(first.start());
        QVERIFY(second.start());
        QVERIFY(third.start());
        // The fourth address takes the packets and never answers, like a scale that is switched off.
        QUdpSocket silent;
        QVERIFY(silent.bind(QHostAddress(QStringLiteral("127.0.0.5")), 5001));

        const CliRun run = runCli(home.path(), { QStringLiteral("test-network"), QStringLiteral("--list"), listPath });
        const QString& out = run.out;
        const QString& err = run.err;
        QCOMPARE(first.stop(), 0);
        QCOMPARE(second.stop(), 0);
        QCOMPARE(third.stop(), 0);

        QCOMPARE(run.code, 1);
        QVERIFY2(err.contains(QStringLiteral("row 1 (127.0.0.2): O\nrow 2 (127.0.0.3): O\nrow 3 (127.0.0.4): O\nrow 4 (127.0.0.5): E\n")),
                 qPrintable(err));
        // The silent address got the connect and its six repeats; every scale that answered got
        // its connect, capability read and disconnect once each, none repeated.
        QCOMPARE(takeDatagrams(silent), 7);
        QCOMPARE(first.statistic(QStringLiteral("received")), 3);
        QCOMPARE(second.statistic(QStringLiteral("received")), 3);
        QCOMPARE(third.statistic(QStringLiteral("received")), 3);

        const QByteArray bytes = readFile(home.filePath(QStringLiteral("shop.Tst")));
        QVERIFY(bytes.startsWith("\xFF\xFE"));
        const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
        const QStringList lines = text.split(QStringLiteral("\r\n"));
        const QString rule(58, QLatin1Char('-'));
        // The report holds the scales' blocks in row order.
        const QStringList firstScale { rule, "Department: Fruit", "Label scale: LS-1", "IP/SN: 127.0.0.2", "", "Connect...", "Disconnect...", "Test OK!" };
        QCOMPARE(lines.mid(0, 8), firstScale);
        QCOMPARE(lines.count(QStringLiteral("Test OK!")), 3);
        const qsizetype fourth = lines.indexOf(QStringLiteral("IP/SN: 127.0.0.5"));
        QCOMPARE(lines.mid(fourth, 4), (QStringList { "IP/SN: 127.0.0.5", "", "Connect...", "Connect...failed!" }));
        QCOMPARE(lines.mid(lines.size() - 4, 2), (QStringList { "", "" }));
        QVERIFY(lines.at(lines.size() - 2).startsWith(QStringLiteral("Last test time:20")));
        QCOMPARE(lines.last(), QString());
        // The four scales were tested at once: the output has every scale's block whole, in the
        // order the scales were done (the silent one last), then the run's closing lines.
        const QStringList printed = out.split(QLatin1Char('\n'));
        QCOMPARE(printed.size(), lines.size());
        for (int row = 0; row < 4; ++row) {
            const QStringList block = lines.mid(row * 8, 8);
            const qsizetype at = printed.indexOf(block.at(1));
            QVERIFY2(at > 0, qPrintable(block.at(1)));
            QCOMPARE(printed.mid(at - 1, block.size()), block);
        }
        QCOMPARE(printed.mid(3 * 8), lines.mid(3 * 8));
        QVERIFY(err.contains(QStringLiteral("file written: ") + home.filePath(QStringLiteral("shop.Tst"))));
    }

    void stopFromAnotherThreadEndsTheRunAfterTheCurrentScale()
    {
        SimProcess first(simAt(QStringLiteral("127.0.0.2")));
        SimProcess third(simAt(QStringLiteral("127.0.0.3")));
        QVERIFY(first.start());
        QVERIFY(third.start());
        QUdpSocket silent;
        QVERIFY(silent.bind(QHostAddress(QStringLiteral("127.0.0.5")), 5001));
        QTemporaryDir work;
        ScaleListSnapshot list;
        list.Rows[0] = scaleRow("A", false, "a", "127.0.0.2");
        list.Rows[1] = scaleRow("B", false, "b", "127.0.0.5");
        list.Rows[2] = scaleRow("C", false, "c", "127.0.0.3");
        RunnerHarness r;
        // A wait for an answer lasts a minute here: a run that waited for the silent scale instead
        // of ending its wait at the stop would not end in time.
        IniFile settings(FHome.filePath(QStringLiteral("SYSTEM.CFG")));
        QVERIFY(settings.writeInteger("Comm", "Retry delay", 60000));
        // The user stops while the link waits for the second scale's answer.
        bool stopped = false;
        QObject::connect(&silent, &QUdpSocket::readyRead, this, [&] {
            if (!stopped) {
                stopped = true;
                r.runner.requestStop();
            }
        });
        QSignalSpy finished(&r.runner, &WorkflowRunner::finished);
        // One scale after another: the stop ends the run after the scale in hand.
        QVERIFY(r.runner.start(std::make_shared<NetworkTestWorkflow>(list, work.path()), 1));
        QVERIFY(finished.wait(40000));
        QVERIFY(stopped);
        // The connect reached the silent scale once and was not repeated.
        QCOMPARE(takeDatagrams(silent), 1);
        QCOMPARE(first.stop(), 0);
        QCOMPARE(third.stop(), 0);
        QCOMPARE(r.status.rowState(1), QChar(u'O'));
        QCOMPARE(r.status.rowState(2), QChar(u'E'));
        QCOMPARE(r.status.rowState(3), QChar());
        QCOMPARE(r.status.rowState(4), QChar());
        QCOMPARE(third.statistic(QStringLiteral("received")), 0);
        QVERIFY(QFile::exists(work.filePath(QStringLiteral("noname.tst"))));
    }

    void mixedListOpensTheSerialPortOnce()
    {
        if (!PtyPair::available())
            QSKIP("socat is not installed (scripts/install-deps installs it)");
        PtyPair pty(FHome.path());
        QVERIFY(pty.start());
        SimProcess serial({ QStringLiteral("--serial"), pty.scaleSide(), QStringLiteral("--serial-no"), QStringLiteral("12345678"),
                            QStringLiteral("--class"), QStringLiteral("1024"), QStringLiteral("--kind"), QStringLiteral("LB") });
        SimProcess first(simAt(QStringLiteral("127.0.33.2")));
        SimProcess second(simAt(QStringLiteral("127.0.33.3")));
        QVERIFY(serial.start());
        QVERIFY(first.start());
        QVERIFY(second.start());

        ScaleListSnapshot list;
        list.Rows[0] = scaleRow("A", false, "a", "127.0.33.2");
        list.Rows[1] = scaleRow("B", false, "b", "12345678");
        list.Rows[2] = scaleRow("C", false, "c", "127.0.33.3");
        QTemporaryDir work;
        RunnerHarness r;
        std::atomic<int> opens { 0 };
        r.runner.setLinkFactory([&opens] {
            return std::make_unique<TPBusComm>(std::make_unique<CountingLine>(std::make_unique<SerialTransport>(), opens));
        });
        QSignalSpy finished(&r.runner, &WorkflowRunner::finished);
        QVERIFY(r.runner.start(std::make_shared<NetworkTestWorkflow>(list, work.path())));
        QVERIFY(finished.wait(20000));
        QCOMPARE(serial.stop(), 0);
        QCOMPARE(first.stop(), 0);
        QCOMPARE(second.stop(), 0);
        QVERIFY2(finished.first().at(1).toBool(), qPrintable(r.status.Lines().join(QLatin1Char('\n'))));
        QCOMPARE(opens.load(), 1);
        for (int row = 1; row <= 3; ++row)
            QCOMPARE(r.status.rowState(row), QChar(u'O'));
        QCOMPARE(serial.statistic(QStringLiteral("received")), 3);
        QCOMPARE(first.statistic(QStringLiteral("received")), 3);
        QCOMPARE(second.statistic(QStringLiteral("received")), 3);
    }
};

QTEST_GUILESS_MAIN(TestNetworkTestEndToEnd)
#include "tst_networktest.moc"
