/*
 * Tests the function-set and build-barcodes commands by running the tool against temporary homes,
 * then checking SYSTEM.CFG through IniFile, the output streams and the exit code. function-set
 * prints the settings page, changes keys with --set, restores factory values with --default, and
 * moves a page between homes with --export and --load. A failed change exits with 2 and keeps the
 * stored value. build-barcodes reads BarcodeSet.db, written here through BarcodeSetFile::save, and
 * writes one ScalePacket per record into EXTBARCODE.USR. It exits with 1 on a record it refuses
 * and with 2 on a file it cannot read.
 */
#include "CliProcess.h"
#include "TestFiles.h"

#include "config/CodePage.h"
#include "config/IniFile.h"
#include "function/BarcodeSetFile.h"
#include "link/ScalePacket.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

QString path(const QTemporaryDir& home, const char* name)
{
    return home.filePath(QString::fromLatin1(name));
}

// Reads the key straight from the INI file rather than through the command, so the tests see what
// was actually stored.
QByteArray key(const QTemporaryDir& home, const char* file, const char* section, const char* name)
{
    return IniFile(path(home, file)).readString(section, name);
}

void writeBarcodes(const QTemporaryDir& home, const QList<ExtendedBarcodeRecord>& records)
{
    QString error;
    // Records pass through ExtendedBarcodes::completed before BarcodeSetFile::save; when the save
    // fails, the check shows the error text it returned.
    QVERIFY2(BarcodeSetFile::save(path(home, "BarcodeSet.db"), ExtendedBarcodes::completed(records), &error), qPrintable(error));
}

} // namespace

// Lets ExtendedBarcodeRecord serve as a QTest data column and be read with QFETCH in
// refusesBadRecords.
Q_DECLARE_METATYPE(ExtendedBarcodeRecord)

class TestFunctionSetCommands : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { CodePage::select({}, false); }

    // Without options the page is printed as the editor shows it; nothing is written.
    void printsThePage()
    {
        QTemporaryDir home;
        QVERIFY(writeFile(path(home, "SYSTEM.CFG"), "[Default]\r\nPackage torlance=40\r\nUnLock tare password=12ab\r\n"));
        const CliRun run = runCli(home.path(), { QStringLiteral("function-set") });
        QCOMPARE(run.code, 0);
        // The expected lines differ from the file: it holds Package torlance=40 and UnLock tare
        // password=12ab, yet the page shows 20 and 5827, and keys absent from the file still
        // appear.
        for (const char* line : { "Package torlance=20\n", "Date format=1\n", "AD value=1536\n", "Weight unit flag=1042\n",
                                  "UnLock tare password=5827\n", "Allow zero price Rejigger=1\n" })
            QVERIFY2(run.out.contains(QLatin1String(line)), line);
        // The stored 40 is unchanged, which shows that printing alone wrote nothing.
        QCOMPARE(key(home, "SYSTEM.CFG", "Default", "Package torlance"), QByteArray("40"));
    }

    void changes_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("rounding");
        QTest::addColumn<QString>("message");
        // Rounding accepts 1 to 20: 7 is stored, while 21 is refused with exit code 2 and the
        // starting 9 stays.
        QTest::newRow("a value in range") << QStringList { QStringLiteral("--set"), QStringLiteral("Rounding=7") } << 0
                                          << QByteArray("7") << QString();
        QTest::newRow("a value out of range") << QStringList { QStringLiteral("--set"), QStringLiteral("Rounding=21") } << 2
                                              << QByteArray("9") << QStringLiteral("from 1 to 20");
        QTest::newRow("a key the editor does not show")
            << QStringList { QStringLiteral("--set"), QStringLiteral("Rundung=7") } << 2 << QByteArray("9") << QStringLiteral("Rundung");
        QTest::newRow("a password with a letter")
            << QStringList { QStringLiteral("--set"), QStringLiteral("UnLock tare password=12a") } << 2 << QByteArray("9")
            << QStringLiteral("UnLock tare password");
        // --default takes the value from [DefaultValue] into [Default], so Rounding goes from 9 to
        // 3.
        QTest::newRow("factory values") << QStringList { QStringLiteral("--default") } << 0 << QByteArray("3") << QString();
        // --default and --load together are refused, and Rounding stays 9.
        QTest::newRow("factory values and a file") << QStringList { QStringLiteral("--default"), QStringLiteral("--load"),
                                                                    QStringLiteral("x.ini") }
                                                   << 2 << QByteArray("9") << QStringLiteral("not both");
        QTest::newRow("a file that is not there") << QStringList { QStringLiteral("--load"), QStringLiteral("none.ini") } << 2
                                                  << QByteArray("9") << QStringLiteral("none.ini");
    }
    void changes()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, code);
        QFETCH(QByteArray, rounding);
        QFETCH(QString, message);
        QTemporaryDir home;
        // Each row starts from Rounding=9 in [Default], with 3 kept in [DefaultValue], so a 9
        // after the run means nothing changed.
        QVERIFY(writeFile(path(home, "SYSTEM.CFG"), "[Default]\r\nRounding=9\r\n[DefaultValue]\r\nRounding=3\r\n"));
        const CliRun run = runCli(home.path(), QStringList { QStringLiteral("function-set") } + arguments);
        QCOMPARE(run.code, code);
        // Rows with no message expect an empty stderr; the others expect their message in it.
        QVERIFY2(message.isEmpty() ? run.err.isEmpty() : run.err.contains(message), qPrintable(run.err));
        QCOMPARE(key(home, "SYSTEM.CFG", "Default", "Rounding"), rounding);
    }

    // Exported from one installation, loaded into another: the same page, custom barcode included.
    void exportedAndLoaded()
    {
        QTemporaryDir shop;
        QVERIFY(writeFile(path(shop, "SYSTEM.CFG"), "[Default]\r\nLabel type=3\r\nMessage1=17\r\n"
                                                    "[Set BarCode Language]\r\nname1=Weight\r\nname3=Item\r\n"
                                                    "[Set BarCode]\r\nBarCode1=Item\r\nBarCodeValue1=5\r\n"
                                                    "BarCode2=Weight__1\r\nBarCodeValue2=5\r\nBarCode3=NULL\r\n"));
        const QString exported = path(shop, "shop.ini");
        // One run both sets Print Time and exports, so the exported file must already hold that
        // change.
        QCOMPARE(runCli(shop.path(), { QStringLiteral("function-set"), QStringLiteral("--set"), QStringLiteral("Print Time=1"),
                                       QStringLiteral("--export"), exported })
                     .code,
                 0);

        QTemporaryDir other;
        // The receiving home knows only the barcode names; everything else on its page must come
        // from the loaded file.
        QVERIFY(writeFile(path(other, "SYSTEM.CFG"), "[Set BarCode Language]\r\nname1=Weight\r\nname3=Item\r\n"));
        const CliRun load = runCli(other.path(), { QStringLiteral("function-set"), QStringLiteral("--load"), exported });
        QCOMPARE(load.code, 0);
        const CliRun shown = runCli(other.path(), { QStringLiteral("function-set") });
        const CliRun original = runCli(shop.path(), { QStringLiteral("function-set") });
        // Both pages are printed after the load and must match line for line, including the Item
        // and Weight barcode layout.
        QCOMPARE(shown.out, original.out);
        QVERIFY(shown.out.contains(QLatin1String("Label type=3\n")));
        QVERIFY(shown.out.contains(QLatin1String("Print Time=1\n")));
        QVERIFY(shown.out.contains(QLatin1String("BarCode2=Weight__1\nBarCodeValue2=5\n")));
    }

    void buildsTheExtendedBarcodes()
    {
        QTemporaryDir home;
        QVERIFY(writeFile(path(home, "SYSTEM.CFG"), {}));
        writeBarcodes(home, { { 101, 13, "21IIIIIPPPPPC", 0 }, { 107, 13, "20LLLLLWWWWWC", 2 } });
        const CliRun run = runCli(home.path(), { QStringLiteral("build-barcodes") });
        QCOMPARE(run.code, 0);
        QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
        QVERIFY2(run.out.contains(QLatin1String("101 21IIIIIPPPPPC: c2 c1 55 65 00 00")), qPrintable(run.out));
        // The last line of stdout is the path of the written EXTBARCODE.USR.
        QVERIFY2(run.out.trimmed().endsWith(QLatin1String("EXTBARCODE.USR")), qPrintable(run.out));
        const QByteArray image = readFile(path(home, "EXTBARCODE.USR"));
        QCOMPARE(image.size(), 2 * ScalePacket::Size);
        // The first packet starts 5a 00 00, and its next four bytes are the first four printed for
        // barcode 101.
        QCOMPARE(image.toHex().left(14), QByteArray("5a0000c2c15565"));
        // The second packet's three leading bytes are 5b 00 01, where the first packet's are 5a 00
        // 00.
        QCOMPARE(image.mid(ScalePacket::Size, 3).toHex(), QByteArray("5b0001"));
        // Four bytes six past the second packet's three leading bytes are checked for the second
        // record.
        QCOMPARE(image.mid(ScalePacket::Size + 3 + 6, 4).toHex(), QByteArray("c2c0a525"));
    }

    // A record the scale could not take fails the command by its number; nothing is written.
    void refusesBadRecords_data()
    {
        QTest::addColumn<ExtendedBarcodeRecord>("record");
        QTest::addColumn<QString>("message");
        QTest::newRow("more than six fields") << ExtendedBarcodeRecord { 104, 13, "2DDIIIPPPP#UC", 0 }
                                              << QStringLiteral("[7] can not be greater than [6]");
        // "21IIIIIPPPPP" has 12 characters while the record gives 13, the number the message
        // quotes.
        QTest::newRow("shorter than its length") << ExtendedBarcodeRecord { 105, 13, "21IIIIIPPPPP", 0 }
                                                 << QStringLiteral("can not be less than 13");
        QTest::newRow("no format character") << ExtendedBarcodeRecord { 106, 8, "21IIIIIK", 0 } << QStringLiteral("incorrect");
    }
    void refusesBadRecords()
    {
        QFETCH(ExtendedBarcodeRecord, record);
        QFETCH(QString, message);
        QTemporaryDir home;
        QVERIFY(writeFile(path(home, "SYSTEM.CFG"), {}));
        // A valid record 101 comes first, so the failure must be reported under the bad record's
        // own BarcordNo.
        writeBarcodes(home, { { 101, 13, "21IIIIIPPPPPC", 0 }, record });
        const CliRun run = runCli(home.path(), { QStringLiteral("build-barcodes") });
        // A bad record gives exit code 1 and no EXTBARCODE.USR at all, not even a packet for the
        // good record.
        QCOMPARE(run.code, 1);
        QVERIFY2(run.err.contains(QStringLiteral("barcode %1").arg(record.BarcordNo)) && run.err.contains(message), qPrintable(run.err));
        QVERIFY(!QFile::exists(path(home, "EXTBARCODE.USR")));
    }

    void unreadableBarcodeFile()
    {
        QTemporaryDir home;
        QVERIFY(writeFile(path(home, "SYSTEM.CFG"), {}));
        // Comma-separated text written directly, not through BarcodeSetFile::save, is refused with
        // exit code 2, unlike a bad record's 1.
        QVERIFY(writeFile(path(home, "BarcodeSet.db"), "101,13,21IIIIIPPPPPC\r\n"));
        const CliRun run = runCli(home.path(), { QStringLiteral("build-barcodes") });
        QCOMPARE(run.code, 2);
        QVERIFY2(run.err.contains(QLatin1String("BarcodeSet.db")), qPrintable(run.err));
    }
};

QTEST_GUILESS_MAIN(TestFunctionSetCommands)
#include "tst_functionsetcommands.moc"
