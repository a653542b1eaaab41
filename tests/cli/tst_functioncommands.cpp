/*
 * Tests the build-function and read-function commands by running the tool as a separate process
 * against a temporary home folder that holds a SYSTEM.CFG. buildFunction checks the 261-byte
 * FUNCTION.USR that the tool writes. readFunctionThenBuildAgain carries a 256-byte block from one
 * home into another and rebuilds the file there. refusals checks that bad arguments or bad files
 * exit with code 2 and leave the home untouched. Every test first writes kSettings or a reduced
 * settings file, because the commands read SYSTEM.CFG from the home they are given.
 */
#include "CliProcess.h"
#include "TestFiles.h"
#include "TestPaths.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A department of 2 digits, the weight with shift 1 and 5 digits, the checksum: in the block 42 15 91.
const QByteArray kSettings = "[Default]\r\nRounding=1\r\nUnLock system password=0420\r\nServer IP=10.1.2.3\r\n"
                             "[10.0.0.5]\r\nRounding=3\r\n"
                             "[Set BarCode Language]\r\nname1=Weight\r\nname2=Department\r\nname7=Check\r\n"
                             "[Set BarCode]\r\nBarCode1=Department\r\nBarCodeValue1=2\r\nBarCode2=Weight__1\r\n"
                             "BarCodeValue2=5\r\nBarCode3=Check\r\nBarCodeValue3=1\r\nBarCode4=NULL\r\n";

} // namespace

class TestFunctionCommands : public QObject
{
    Q_OBJECT
private slots:
    void buildFunction_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("command");
        QTest::addColumn<int>("rounding");
        QTest::addColumn<QString>("section");
        // With no options the [Default] section is used, so the rounding byte carries its
        // Rounding=1.
        QTest::newRow("shared settings") << QStringList() << 0x0e << 1 << QStringLiteral("[Default]");
        QTest::newRow("scale section") << QStringList { QStringLiteral("--section"), QStringLiteral("10.0.0.5") } << 0x0e
                                       << 3 << QStringLiteral("[10.0.0.5]");
        QTest::newRow("scale without a section")
            << QStringList { QStringLiteral("--section=10.0.0.9") } << 0x0e << 1 << QStringLiteral("[Default]");
        // --factory changes only the first byte, 0x54 instead of 0x0e; rounding and the barcode
        // bytes still come from the shared settings.
        QTest::newRow("factory variant") << QStringList { QStringLiteral("--factory") } << 0x54 << 1
                                         << QStringLiteral("[Default]");
    }
    void buildFunction()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, command);
        QFETCH(int, rounding);
        QFETCH(QString, section);
        QTemporaryDir home;
        QVERIFY(writeFile(home.filePath(QStringLiteral("SYSTEM.CFG")), kSettings));
        const CliRun run = runCli(home.path(), QStringList { QStringLiteral("build-function") } + arguments);
        QCOMPARE(run.code, 0);
        // Standard output names the section that was used, which tells the fallback row apart from
        // the scale row.
        QVERIFY2(run.out.contains(section), qPrintable(run.out));
        const QByteArray packet = readFile(home.filePath(QStringLiteral("FUNCTION.USR")));
        // The file is 261 bytes because the 256-byte block that read-function takes starts at byte
        // 3: three bytes come before it and two after.
        QCOMPARE(packet.size(), 261);
        QCOMPARE(static_cast<quint8>(packet[0]), command);
        QCOMPARE(static_cast<quint8>(packet[39]), rounding);
        // The six bytes from offset 78 start with the three named in the comment on kSettings and
        // end in three zero bytes.
        QCOMPARE(packet.mid(78, 6).toHex(' '), QByteArray("42 15 91 00 00 00"));
    }

    // A block read back into a fresh program folder gives, after a restart, the same FUNCTION.USR.
    void readFunctionThenBuildAgain()
    {
        QTemporaryDir source;
        QVERIFY(writeFile(source.filePath(QStringLiteral("SYSTEM.CFG")), kSettings));
        QCOMPARE(runCli(source.path(), { QStringLiteral("build-function") }).code, 0);
        const QByteArray original = readFile(source.filePath(QStringLiteral("FUNCTION.USR")));
        const QString blockPath = source.filePath(QStringLiteral("block.bin"));
        // Only bytes 3 to 258 go into block.bin; the refusals test shows that read-function
        // refuses a whole 261-byte file.
        QVERIFY(writeFile(blockPath, original.mid(3, 256)));

        QTemporaryDir target;
        // The target starts with barcode names only, so every other line later found in its
        // SYSTEM.CFG must have come from the block.
        QVERIFY(writeFile(target.filePath(QStringLiteral("SYSTEM.CFG")),
                          "[Set BarCode Language]\r\nname1=Weight\r\nname2=Department\r\nname7=Check\r\n"));
        const CliRun read = runCli(target.path(), { QStringLiteral("read-function"), blockPath });
        QCOMPARE(read.code, 0);
        // Besides writing the block's values into SYSTEM.CFG, read-function keeps the block byte
        // for byte in UpLoadParameter.hex.
        QCOMPARE(readFile(target.filePath(QStringLiteral("UpLoadParameter.hex"))), original.mid(3, 256));
        const QByteArray settings = readFile(target.filePath(QStringLiteral("SYSTEM.CFG")));
        for (const char* line : { "Rounding=1\r\n", "UnLock system password=0420\r\n", "Server IP=10.1.2.3\r\n",
                                  "BarCode1=Department\r\n", "BarCode2=Weight__1\r\n", "BarCodeValue2=5\r\n" })
            QVERIFY2(settings.contains(line), line);

        QCOMPARE(runCli(target.path(), { QStringLiteral("build-function") }).code, 0);
        const QByteArray rebuilt = readFile(target.filePath(QStringLiteral("FUNCTION.USR")));
        // Only bytes 8 to 258 are compared; the first eight bytes and the last two are left out of
        // the check.
        QCOMPARE(rebuilt.mid(8, 251).toHex(' '), original.mid(8, 251).toHex(' '));
    }

    void refusals_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("fileData");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing file") << QStringList { QStringLiteral("read-function"), QStringLiteral("@missing") }
                                      << QByteArray() << 2 << QStringLiteral("missing.bin");
        // A whole 261-byte FUNCTION.USR is refused, just like an empty file, and the error names
        // the size it found.
        QTest::newRow("a whole FUNCTION.USR") << QStringList { QStringLiteral("read-function"), QStringLiteral("@file") }
                                              << QByteArray(261, '\x01') << 2 << QStringLiteral("has 261 bytes");
        QTest::newRow("empty file") << QStringList { QStringLiteral("read-function"), QStringLiteral("@file") }
                                    << QByteArray() << 2 << QStringLiteral("has 0 bytes");
        QTest::newRow("no file named") << QStringList { QStringLiteral("read-function") } << QByteArray() << 2
                                       << QStringLiteral("usage");
        QTest::newRow("unknown option") << QStringList { QStringLiteral("build-function"), QStringLiteral("--fast") }
                                        << QByteArray() << 2 << QStringLiteral("\"--fast\"");
        // A bare --section at the end has no NAME to take, unlike the --section=NAME form used in
        // buildFunction.
        QTest::newRow("section without a name")
            << QStringList { QStringLiteral("build-function"), QStringLiteral("--section") } << QByteArray() << 2
            << QStringLiteral("--section needs NAME");
    }
    void refusals()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, fileData);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        QTemporaryDir home;
        const QString settingsPath = home.filePath(QStringLiteral("SYSTEM.CFG"));
        QVERIFY(writeFile(settingsPath, kSettings));
        QVERIFY(writeFile(home.filePath(QStringLiteral("block.bin")), fileData));
        // @missing and @file stand for paths inside this run's home, which the data function
        // cannot know. missing.bin is never created, while block.bin is written even for rows that
        // do not use it.
        arguments.replaceInStrings(QStringLiteral("@missing"), home.filePath(QStringLiteral("missing.bin")));
        arguments.replaceInStrings(QStringLiteral("@file"), home.filePath(QStringLiteral("block.bin")));
        // The first start completes SYSTEM.CFG; what follows must leave it alone.
        QCOMPARE(runCli(home.path(), { QStringLiteral("settings") }).code, 0);
        // The snapshot is taken after the settings run, so the comparison below sees only what the
        // refused command might change.
        const QByteArray before = readFile(settingsPath);
        const CliRun run = runCli(home.path(), arguments);
        QCOMPARE(run.code, exitCode);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        QCOMPARE(readFile(settingsPath), before);
        // A refused command must create neither output file; the home is fresh, so neither exists
        // beforehand.
        QVERIFY(!QFile::exists(home.filePath(QStringLiteral("UpLoadParameter.hex"))));
        QVERIFY(!QFile::exists(home.filePath(QStringLiteral("FUNCTION.USR"))));
    }
};

QTEST_GUILESS_MAIN(TestFunctionCommands)
#include "tst_functioncommands.moc"
