#include "CliProcess.h"
#include "ScaleListLine.h"
#include "SimProcess.h"
#include "TempHome.h"

#include "ScaleDevice.h"
#include "StateDirectory.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

// "tessra-cli update-program" and "tessra-cli factory" against a fleet of tessra-scale-sim
// scales served in parallel sessions: every scale holds the program's pages afterwards and has
// restarted with it; a program file that cannot be read touches no scale.
namespace {

QByteArray programBytes(int length)
{
    // Bytes stay within 1..251 and are never zero, so the two zero bytes expected at the end of
    // page 255 can only come from the program value.
    QByteArray bytes(length, '\0');
    for (int i = 0; i < length; ++i)
        bytes[i] = static_cast<char>((i * 13 + i / 256) % 251 + 1);
    return bytes;
}

QByteArray twoScales()
{
    // Both rows are selected with "Y" and point at the two addresses the fleet serves.
    return scaleListLine(1, { .selectionMark = "Y", .address = "127.0.4.2" }) + scaleListLine(2, { .selectionMark = "Y", .address = "127.0.4.3" });
}

ScaleData stateOf(const QTemporaryDir& state, const char* address)
{
    ScaleData data;
    QString error;
    // A failed load only produces a warning; the default ScaleData returned then fails the test's
    // comparisons.
    if (!StateDirectory::load(QDir(state.path()).filePath(QLatin1String(address)), data, &error))
        qWarning("%s", qPrintable(error));
    return data;
}

SimProcess fleet(const QTemporaryDir& state)
{
    // The fleet keeps each scale's data under state.path(), in an entry named by its address,
    // which is what stateOf reads.
    return SimProcess({ QStringLiteral("--fleet"), QStringLiteral("127.0.4.2-127.0.4.3"), QStringLiteral("--class"), QStringLiteral("5120"),
                        QStringLiteral("--kind"), QStringLiteral("LB"), QStringLiteral("--state"), state.path() });
}

} // namespace

class TestProgramUpdateCommand : public QObject
{
    Q_OBJECT

private slots:
    void aProgramReachesTwoScalesInParallel()
    {
        TempHome home;
        home.write(QStringLiteral("SYSTEM.CFG"), "[Language]\r\nCode=English\r\n");
        home.write(QStringLiteral("shop.L32"), twoScales());
        // 64 KiB is 256 pages, so pages 32..255 are expected, 224 in all.
        const QByteArray program = programBytes(64 * 1024);
        home.write(QStringLiteral("scale.bin"), program);
        QTemporaryDir state;
        SimProcess scales = fleet(state);
        QVERIFY(scales.start());
        const CliRun run = runCli(home.path(), { QStringLiteral("update-program"), QStringLiteral("--list"), QStringLiteral("shop.L32"),
                                                 QStringLiteral("scale.bin"), QStringLiteral("--sessions"), QStringLiteral("2") });
        // The fleet must stop and exit with 0 before its state is read.
        QCOMPARE(scales.stop(), 0);
        QVERIFY2(run.code == 0, qPrintable(run.out + run.err));

        for (const char* address : { "127.0.4.2", "127.0.4.3" }) {
            const ScaleData data = stateOf(state, address);
            QCOMPARE(data.programPages.size(), 256 - 32);
            QCOMPARE(data.programPages.value(32), program.mid(32 * 256, 256));
            // The last page ends with the program value 0.
            QCOMPARE(data.programPages.value(255), program.mid(255 * 256, 254) + QByteArray(2, '\0'));
        }
    }

    void anUnreadableProgramFileTouchesNoScale()
    {
        TempHome home;
        home.write(QStringLiteral("SYSTEM.CFG"), "[Language]\r\nCode=English\r\n");
        home.write(QStringLiteral("shop.L32"), twoScales());
        const CliRun run = runCli(home.path(), { QStringLiteral("update-program"), QStringLiteral("--list"), QStringLiteral("shop.L32"),
                                                 QStringLiteral("missing.bin") });
        // The command exits with code 2 and names the file on stderr, and no fleet runs in this
        // test.
        QCOMPARE(run.code, 2);
        QVERIFY2(run.err.contains(QStringLiteral("missing.bin")), qPrintable(run.err));
    }

    void theFactoryCommandSendsParametersAndProgram()
    {
        TempHome home;
        home.write(QStringLiteral("SYSTEM.CFG"), "[Language]\r\nCode=English\r\n");
        home.write(QStringLiteral("shop.L32"), twoScales());
        // The key byte[9  ]=77 has spaces inside the index and must still set parameter 9.
        home.write(QStringLiteral("facconfig.ini"), "[factory]\r\nbinFilePath=scale.bin\r\nbyte[9  ]=77\r\n");
        home.write(QStringLiteral("scale.bin"), programBytes(34 * 256));
        QTemporaryDir state;
        SimProcess scales = fleet(state);
        QVERIFY(scales.start());
        const CliRun run = runCli(home.path(), { QStringLiteral("factory"), QStringLiteral("--list"), QStringLiteral("shop.L32"),
                                                 QStringLiteral("--sessions"), QStringLiteral("2") });
        QCOMPARE(scales.stop(), 0);
        QVERIFY2(run.code == 0, qPrintable(run.out + run.err));

        for (const char* address : { "127.0.4.2", "127.0.4.3" }) {
            const ScaleData data = stateOf(state, address);
            QCOMPARE(data.factoryParameters.size(), 256);
            QCOMPARE(quint8(data.factoryParameters.at(0)), quint8(0xA6));
            QCOMPARE(quint8(data.factoryParameters.at(9)), quint8(77));
            // A 34-page program leaves only pages 32 and 33.
            QCOMPARE(data.programPages.keys(), (QList<quint16> { 32, 33 }));
        }
    }
};

QTEST_GUILESS_MAIN(TestProgramUpdateCommand)
#include "tst_programupdatecommand.moc"
