/*
 * Starts one simulated scale holding a function block built from known keys and runs the
 * upload-parameter command on a list with that scale, and in one row a second address no simulator
 * answers. It then checks the exit code, the per-row lines on stderr, the keys in SYSTEM.CFG and
 * the raw block saved as UpLoadParameter.hex. A second test checks how a missing list file is
 * rejected.
 */
#include "CliProcess.h"
#include "ScaleListLine.h"
#include "SimProcess.h"
#include "TempHome.h"
#include "TestFiles.h"

#include "config/IniFile.h"
#include "config/SystemSettings.h"
#include "function/FunctionBlock.h"

#include <QTest>

#include <memory>

// "tessra-cli upload-parameter" against a tessra-scale-sim process that starts with a function
// block of its own: the scale's settings arrive in section "Default" of the home's SYSTEM.CFG,
// and a scale that does not answer makes the run fail.
namespace {

// A simulator listens here; nothing listens at SilentAddress, so its row gets no answer.
const char* const ScaleAddress = "127.0.3.2";
const char* const SilentAddress = "127.0.3.9";

// Builds the block a scale with the given [Default] keys would hold. The keys go into a throwaway
// home, are read back as SystemSettings and are packed with a fixed timestamp and an empty custom
// barcode. Only the block's bytes are kept.
QByteArray blockOf(const QByteArray& defaultKeys)
{
    TempHome home;
    home.write(QStringLiteral("SYSTEM.CFG"), "[Default]\r\n" + defaultKeys);
    const SystemSettings settings = SystemSettings::read(home.path(), nullptr);
    return FunctionBlock::buildPacket(settings, "Default", false, QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)), TCustomBarcode())
        .mid(FunctionBlock::DataOffset, FunctionBlock::BlockSize);
}

} // namespace

class TestUploadParameterCommand : public QObject
{
    Q_OBJECT

private slots:
    void theScalesSettingsReachSystemCfg_data()
    {
        QTest::addColumn<bool>("withSilentScale");
        QTest::newRow("one scale") << false;
        QTest::newRow("and a scale that does not answer") << true;
    }
    void theScalesSettingsReachSystemCfg()
    {
        QFETCH(bool, withSilentScale);
        TempHome home;
        // The home starts with AD value 777, so the test can see it replaced by the scale's 12345,
        // while [Language] must survive.
        home.write(QStringLiteral("SYSTEM.CFG"), "[Language]\r\nCode=English\r\n[Default]\r\nAD value=777\r\n");
        const QByteArray block = blockOf("AD value=12345\r\nServer IP=10.1.2.3\r\n");
        // scale.fun is the block the simulator starts with, passed as --function.
        home.write(QStringLiteral("scale.fun"), block);
        QByteArray list = scaleListLine(1, { .selectionMark = "Y", .address = ScaleAddress });
        if (withSilentScale)
            list += scaleListLine(2, { .selectionMark = "Y", .address = SilentAddress });
        home.write(QStringLiteral("shop.L32"), list);

        SimProcess scale({ QStringLiteral("--udp"), QStringLiteral("%1:5001").arg(QLatin1String(ScaleAddress)), QStringLiteral("--serial-no"),
                           QStringLiteral("41"), QStringLiteral("--class"), QStringLiteral("1024"), QStringLiteral("--kind"), QStringLiteral("LB"),
                           QStringLiteral("--function"), home.file(QStringLiteral("scale.fun")) });
        QVERIFY(scale.start());

        const CliRun run = runCli(home.path(), { QStringLiteral("upload-parameter"), QStringLiteral("--list"), QStringLiteral("shop.L32") });
        // The run ends with 1 when a scale stays silent and with 0 otherwise.
        QCOMPARE(run.code, withSilentScale ? 1 : 0);
        // Each row's outcome is reported on stderr as row number, address and a state letter.
        QVERIFY2(run.err.contains(QStringLiteral("row 1 (%1): O").arg(QLatin1String(ScaleAddress))), qPrintable(run.err));
        if (withSilentScale)
            QVERIFY2(run.err.contains(QStringLiteral("row 2 (%1): E").arg(QLatin1String(SilentAddress))), qPrintable(run.err));

        const IniFile settings(home.file(QStringLiteral("SYSTEM.CFG")));
        QCOMPARE(settings.readString("Default", "AD value"), QByteArray("12345"));
        QCOMPARE(settings.readString("Default", "Server IP"), QByteArray("10.1.2.3"));
        QCOMPARE(settings.readString("Language", "Code"), QByteArray("English"));
        // The saved hex file must hold the block read from the scale byte for byte.
        QCOMPARE(home.read(QStringLiteral("UpLoadParameter.hex")), block);
        QCOMPARE(scale.stop(), 0);
    }

    void aMissingListIsAUsageError()
    {
        TempHome home;
        home.write(QStringLiteral("SYSTEM.CFG"), "[Language]\r\nCode=English\r\n");
        const CliRun run = runCli(home.path(), { QStringLiteral("upload-parameter"), QStringLiteral("--list"), QStringLiteral("none.L32") });
        // Exit code 2 sets a missing list apart from the scale failures that end with 1.
        QCOMPARE(run.code, 2);
        QVERIFY(!QFile::exists(home.file(QStringLiteral("UpLoadParameter.hex"))));
    }
};

QTEST_GUILESS_MAIN(TestUploadParameterCommand)
#include "tst_uploadparametercommand.moc"
