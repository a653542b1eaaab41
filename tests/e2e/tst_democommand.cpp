#include "CliProcess.h"

#include "app/DemoHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QUdpSocket>

// "tessra-cli --home DIR demo" from start to end, as scripts/run runs it on a machine without a
// display: the home is made, the seven simulated scales run (four on 127.0.0.2..5, three on a
// serial line), the network test and the downloads reach every one of them, and nothing is left
// running afterwards.
class TestDemoCommand : public QObject
{
    Q_OBJECT
private:
    // The blocks a simulated scale kept, "AAAAA" -> the 256 data bytes as lower-case hex.
    static QMap<QByteArray, QByteArray> memoryOf(const QString& stateDirectory)
    {
        QMap<QByteArray, QByteArray> blocks;
        QFile file(QDir(stateDirectory).filePath(QStringLiteral("memory.txt")));
        if (!file.open(QIODevice::ReadOnly))
            return blocks;
        for (const QByteArray& line : file.readAll().split('\n')) {
            const QList<QByteArray> parts = line.trimmed().split(' ');
            if (parts.size() == 2)
                blocks.insert(parts[0], parts[1]);
        }
        return blocks;
    }

private slots:
    void theDemoRunsWithoutADisplayAndStopsItsScales()
    {
        QTemporaryDir root;
        QVERIFY(root.isValid());
        const QString home = QDir(root.path()).filePath(QStringLiteral("demo"));
        QVERIFY(!QFileInfo::exists(home));

        const CliRun run = runCli(home, { QStringLiteral("demo") }, 240000);
        QVERIFY2(run.code == 0, qPrintable(QStringLiteral("exit %1\n%2\n%3").arg(run.code).arg(run.out, run.err)));

        // Every scale of both lists ended "O": the network test and the download of the IP
        // scales, the download over the serial line.
        for (const char* line : { "Deli (127.0.0.2): O", "Butcher (127.0.0.3): O", "Bread (127.0.0.4): O", "Cakes (127.0.0.5): O" })
            QCOMPARE(run.out.count(QLatin1String(line)), 2);
        for (const char* line : { "Counter 1 (30001): O", "Counter 2 (30002): O", "Counter 3 (30003): O" })
            QCOMPARE(run.out.count(QLatin1String(line)), 1);
        QCOMPARE(run.out.count(QRegularExpression(QStringLiteral("\\(E\\): 0"))), 3);
        QVERIFY2(run.out.contains(QStringLiteral("--home %1/ --demo").arg(home)), qPrintable(run.out));

        // What the serial scales keep is the PLU image the download built, record by record.
        QFile plu(QDir(home).filePath(QStringLiteral("PLU.USR")));
        QVERIFY(plu.open(QIODevice::ReadOnly));
        const QByteArray image = plu.readAll();
        QVERIFY(!image.isEmpty() && image.size() % 261 == 0);
        for (const DemoHome::Scale& scale : DemoHome::serialScales()) {
            const QMap<QByteArray, QByteArray> memory = memoryOf(QDir(home).filePath(QStringLiteral("sim/serial/") + QString::number(scale.SerialNo)));
            for (qsizetype at = 0; at < image.size(); at += 261) {
                const int address = quint8(image[at + 1]) | quint8(image[at + 2]) << 8;
                const QByteArray key = QByteArray::number(address).rightJustified(5, '0');
                QCOMPARE(memory.value(key), image.mid(at + 3, 256).toHex());
            }
        }

        // The scales were stopped: their addresses are free, the serial line is gone.
        for (const DemoHome::Scale& scale : DemoHome::scales()) {
            QUdpSocket socket;
            QVERIFY2(socket.bind(QHostAddress(QString::fromLatin1(scale.Address)), 5001), qPrintable(socket.errorString()));
        }
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(DemoHome::pcLine(home)), 5000);
    }

    void theDemoTakesNoArguments()
    {
        QTemporaryDir root;
        const CliRun run = runCli(QDir(root.path()).filePath(QStringLiteral("demo")), { QStringLiteral("demo"), QStringLiteral("now") });
        QCOMPARE(run.code, 2);
        QVERIFY2(run.err.contains(QStringLiteral("usage: tessra-cli [--home DIR] [--quiet] demo")), qPrintable(run.err));
    }
};

QTEST_GUILESS_MAIN(TestDemoCommand)
#include "tst_democommand.moc"
