/*
 * Runs tessra-cli's build commands in a temporary home folder and checks their exit codes, printed
 * output and written files. run wraps runCli and drops QStandardPaths notes from stderr so tests
 * can compare it with an empty string. Each data-driven case pairs a _data method that adds rows
 * with a test method that fetches them. Across the rows, argument and missing-file errors expect
 * code 2, and input that cannot be built from expects code 1.
 */
#include "CliProcess.h"
#include "TempHome.h"
#include "TestPaths.h"

#include <QFile>
#include <QProcess>
#include <QDir>
#include <QImage>
#include <QTest>

namespace {

// Qt's notes about its runtime folder are not the command's errors.
CliRun run(const TempHome& home, const QStringList& arguments)
{
    CliRun result = runCli(home.path(), arguments);
    QString errors;
    // SkipEmptyParts plus the re-added newline means the kept text ends with '\n', or is empty
    // when every line was dropped.
    for (const QString& line : result.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (!line.startsWith(QLatin1String("QStandardPaths:")))
            errors += line + QLatin1Char('\n');
    }
    result.err = errors;
    return result;
}

} // namespace

class TestBuildCommands : public QObject
{
    Q_OBJECT
private slots:
    // Each row gives the extra options and the first three bytes PLU.USR must start with.
    void buildPlu_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QByteArray>("firstRecordStart");
        QTest::newRow("defaults: 1024 PLU at PLU Base") << QStringList() << QByteArray("\x01\x00\x02", 3);
        QTest::newRow("no limit from address 0") << QStringList { QStringLiteral("--class"), QStringLiteral("nolimit") }
                                                 << QByteArray("\x0B\x00\x00", 3);
        QTest::newRow("5120 with other options") << QStringList { QStringLiteral("--class=5120"), QStringLiteral("--kind"), QStringLiteral("lp"),
                                                                  QStringLiteral("--message-class"), QStringLiteral("2"),
                                                                  QStringLiteral("--message-count"), QStringLiteral("300"),
                                                                  QStringLiteral("--name-width"), QStringLiteral("24") }
                                                 << QByteArray("\x01\x00\x02", 3);
    }
    void buildPlu()
    {
        QFETCH(QStringList, options);
        QFETCH(QByteArray, firstRecordStart);
        TempHome home;
        QFile::copy(QStringLiteral(TESSRA_TEST_DATA_DIR "/images/five.TXP"), home.file(QStringLiteral("five.TXP")));
        // The message file is "Fresh" followed by CRLF-separated empty lines.
        home.write(QStringLiteral("five.MSG"), "Fresh\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n");
        const CliRun result = run(home, QStringList { QStringLiteral("build-plu"), home.file(QStringLiteral("five.TXP")) } + options);
        QCOMPARE(result.err, QString());
        QCOMPARE(result.code, 0);
        // stdout names each written file with its size, here PLU.USR at 522 bytes.
        QVERIFY(result.out.contains(QStringLiteral("PLU.USR 522\n")));
        QVERIFY(result.out.contains(QStringLiteral("MES.USR ")));
        QCOMPARE(home.read(QStringLiteral("PLU.USR")).left(3), firstRecordStart);
        // five.PLU must be exactly 8 + 5 * 160 + 768 = 1576 bytes.
        QCOMPARE(home.read(QStringLiteral("five.PLU")).size(), 8 + 5 * 160 + 768);
    }

    void buildPluFailures_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("error");
        // The error column is a substring that stderr must contain.
        QTest::newRow("bad class") << QStringList { QStringLiteral("x.PLU"), QStringLiteral("--class"), QStringLiteral("99") } << 2 << QStringLiteral("--class");
        QTest::newRow("missing file") << QStringList { QStringLiteral("nowhere.TXP") } << 2 << QStringLiteral("nowhere.TXP");
        QTest::newRow("wrong version") << QStringList { QStringLiteral("v250.PLU") } << 1 << QStringLiteral("v250.PLU: The PLU file has a version this program cannot read");
        QTest::newRow("cut short") << QStringList { QStringLiteral("cut.PLU") } << 1 << QStringLiteral("cut.PLU:2: The PLU file ends in the middle of a record");
        QTest::newRow("no file") << QStringList() << 2 << QStringLiteral("usage");
    }
    void buildPluFailures()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, code);
        QFETCH(QString, error);
        TempHome home;
        home.write(QStringLiteral("v250.PLU"), QByteArray("PL\xFA\x00\x00\x00\x00\x00", 8));
        home.write(QStringLiteral("cut.PLU"), QByteArray("PL\xFB\x00\x00\x00\x02\x00", 8) + QByteArray(200, 'x'));
        home.write(QStringLiteral("PLU.USR"), "previous");
        // Only file-like arguments are mapped into the home folder; option names and values such
        // as "99" pass through unchanged.
        for (QString& argument : arguments) {
            if (argument.endsWith(QLatin1String(".PLU")) || argument.endsWith(QLatin1String(".TXP")))
                argument = home.file(argument);
        }
        const CliRun result = run(home, QStringList { QStringLiteral("build-plu") } + arguments);
        QCOMPARE(result.code, code);
        QVERIFY2(result.err.contains(error), qPrintable(result.err));
        // PLU.USR was written as "previous" beforehand, so every failure must leave the earlier
        // output untouched.
        QCOMPARE(home.read(QStringLiteral("PLU.USR")), QByteArray("previous"));
    }

    void buildSmall()
    {
        TempHome home;
        home.write(QStringLiteral("SYSTEM.CFG"), "[User Weight Unit]\r\n0=KG\r\n24=$\r\n");
        CliRun result = run(home, { QStringLiteral("build-small"), QStringLiteral("clearact") });
        QCOMPARE(result.code, 0);
        // clearact is expected to give a 261-byte CLEARACT.USR.
        QCOMPARE(home.read(QStringLiteral("CLEARACT.USR")).size(), 261);
        result = run(home, { QStringLiteral("build-small"), QStringLiteral("units") });
        QCOMPARE(result.code, 0);
        const QByteArray units = home.read(QStringLiteral("UNITS.USR"));
        // units is built from SYSTEM.CFG; the checks look at bytes at offsets 3, 129 and 251.
        QCOMPARE(units.mid(3, 3), QByteArray("KG\0", 3));
        QCOMPARE(units.mid(3 + 126, 1), QByteArray("\x01"));
        QCOMPARE(units.mid(3 + 248, 2), QByteArray("$\0", 2));
        result = run(home, { QStringLiteral("build-small"), QStringLiteral("logo") });
        // logo is refused by build-small with a usage error.
        QCOMPARE(result.code, 2);
    }
    // build-logo writes Logo.hex in the home folder, by default in mode 1; a picture that cannot
    // be read and a mode that does not exist are usage errors.
    void buildLogo_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("code");
        QTest::addColumn<char>("letter");
        QTest::newRow("default mode 1") << QStringList { QStringLiteral("logo.png") } << 0 << 'X';
        QTest::newRow("mode 0") << QStringList { QStringLiteral("logo.png"), QStringLiteral("--mode"), QStringLiteral("0") } << 0 << 'D';
        QTest::newRow("mode 2") << QStringList { QStringLiteral("logo.png"), QStringLiteral("--mode"), QStringLiteral("2") } << 0 << 'Y';
        QTest::newRow("mode 3") << QStringList { QStringLiteral("logo.png"), QStringLiteral("--mode"), QStringLiteral("3") } << 2 << '\0';
        QTest::newRow("not a picture") << QStringList { QStringLiteral("garbled.png") } << 2 << '\0';
        QTest::newRow("missing picture") << QStringList { QStringLiteral("none.png") } << 2 << '\0';
    }
    void buildLogo()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, code);
        QFETCH(char, letter);
        TempHome home;
        // A 500 x 2 black picture, wider than the 384 pixels modes 0 and 1 cut to.
        QImage picture(500, 2, QImage::Format_RGB32);
        picture.fill(Qt::black);
        QVERIFY(picture.save(home.file(QStringLiteral("logo.png"))));
        home.write(QStringLiteral("garbled.png"), "not a picture");
        // Only the picture path is mapped into the home folder; the mode options pass as given.
        arguments[0] = home.file(arguments[0]);
        const CliRun result = run(home, QStringList { QStringLiteral("build-logo") } + arguments);
        QCOMPARE(result.code, code);
        // A failure must write no Logo.hex at all.
        if (code != 0) {
            QVERIFY(!QFile::exists(home.file(QStringLiteral("Logo.hex"))));
            return;
        }
        QCOMPARE(result.out.trimmed(), QDir::toNativeSeparators(home.file(QStringLiteral("Logo.hex"))));
        const QByteArray logo = home.read(QStringLiteral("Logo.hex"));
        // The third byte of Logo.hex must hold the row's letter.
        QCOMPARE(logo.at(2), letter);
        // 500 black pixels are cut to 384 in modes 0 and 1.
        const int pixelBytes = letter == 'Y' ? 132 * 8 : 384 / 8 * 2;
        // Worked sizes: mode 1 ('X') gives 256 + 384 / 8 * 2 = 352, mode 2 ('Y') gives 256 + 132 *
        // 8 = 1312, and mode 0 ('D') gives 256 + 384 = 640.
        QCOMPARE(logo.size(), 256 + (letter == 'D' ? 384 : pixelBytes));
    }
    // build-hotkey writes Hotkey.hex for the class given, from a key file or from the key file it
    // makes of a PLU text file first.
    void buildHotkey_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("pluClass");
        QTest::addColumn<int>("code");
        // records is the number of 261-byte records Hotkey.hex must hold.
        QTest::addColumn<int>("records");
        QTest::newRow("key file, 1024") << QStringLiteral("shop.KEY") << QStringLiteral("1024") << 0 << 1;
        QTest::newRow("key file, no limit") << QStringLiteral("shop.KEY") << QStringLiteral("nolimit") << 0 << 3;
        QTest::newRow("PLU text file") << QStringLiteral("shop.TXP") << QStringLiteral("5120") << 0 << 2;
        QTest::newRow("a hotkey number that is no number") << QStringLiteral("bad.TXP") << QStringLiteral("5120") << 1 << 0;
        QTest::newRow("missing file") << QStringLiteral("none.KEY") << QStringLiteral("5120") << 2 << 0;
        QTest::newRow("unknown class") << QStringLiteral("shop.KEY") << QStringLiteral("2048") << 2 << 0;
    }
    void buildHotkey()
    {
        QFETCH(QString, file);
        QFETCH(QString, pluClass);
        QFETCH(int, code);
        QFETCH(int, records);
        TempHome home;
        // The key file holds one line "12". The TXP lines are tab-separated with 12 and 13 in the
        // third field, and bad.TXP has "one" as its first field.
        home.write(QStringLiteral("shop.KEY"), "12\r\n");
        home.write(QStringLiteral("shop.TXP"), "1\tApple\t12\tx\ty\r\n100\tPear\t13\tx\ty\r\n");
        home.write(QStringLiteral("bad.TXP"), "one\tApple\t12\tx\ty\r\n");
        const CliRun result = run(home, { QStringLiteral("build-hotkey"), file, QStringLiteral("--class"), pluClass });
        QCOMPARE(result.code, code);
        if (code != 0) {
            QVERIFY(!result.err.isEmpty());
            QVERIFY(!QFile::exists(home.file(QStringLiteral("Hotkey.hex"))));
            return;
        }
        QVERIFY2(result.out.endsWith(home.file(QStringLiteral("Hotkey.hex")) + QLatin1Char('\n')), qPrintable(result.out));
        const QByteArray image = home.read(QStringLiteral("Hotkey.hex"));
        // For example, the no-limit class expects 3 records, 783 bytes.
        QCOMPARE(image.size(), records * 261);
        // In every successful row, bytes 3 to 5 must equal 00 00 12.
        QCOMPARE(image.mid(3, 3), QByteArray::fromHex("000012"));
        // tempRdKey.Key must exist exactly when the input was a PLU text file.
        QCOMPARE(QFile::exists(home.file(QStringLiteral("tempRdKey.Key"))), file.endsWith(QLatin1String(".TXP")));
    }

    // build-fonts draws the fonts of the range that do not exist and names the face each got.
    void buildFonts()
    {
        TempHome home;
        // The first run draws fonts 3 and 4. The second run asks for font 4 again and must report
        // it as kept, since its file now exists.
        CliRun result = run(home, { QStringLiteral("build-fonts"), QStringLiteral("--from"), QStringLiteral("3"), QStringLiteral("--to=4") });
        QCOMPARE(result.err, QString());
        QCOMPARE(result.code, 0);
        QVERIFY2(result.out.startsWith(QStringLiteral("3 12x24.fnt 12288 written, face ")), qPrintable(result.out));
        QVERIFY(result.out.contains(QStringLiteral("\n4 8H16.fnt 4096 written, face ")));
        // 256 * 48 = 12288, the same size the output line prints for font 3.
        QCOMPARE(home.read(QStringLiteral("12x24.fnt")).size(), 256 * 48);
        result = run(home, { QStringLiteral("build-fonts"), QStringLiteral("--from"), QStringLiteral("4"), QStringLiteral("--to"), QStringLiteral("4") });
        QCOMPARE(result.out, QStringLiteral("4 8H16.fnt 4096 kept\n"));
    }

    void buildFontsFailures_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("error");
        // Every row here must exit 2 and leave 8x16.fnt unwritten.
        QTest::newRow("font 9") << QStringList { QStringLiteral("--from"), QStringLiteral("9") } << QStringLiteral("--from");
        QTest::newRow("not a number") << QStringList { QStringLiteral("--to"), QStringLiteral("x") } << QStringLiteral("--to");
        QTest::newRow("no value") << QStringList { QStringLiteral("--to") } << QStringLiteral("--to");
        QTest::newRow("stray argument") << QStringList { QStringLiteral("8x16.fnt") } << QStringLiteral("usage");
    }
    void buildFontsFailures()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, error);
        TempHome home;
        const CliRun result = run(home, QStringList { QStringLiteral("build-fonts") } + arguments);
        QCOMPARE(result.code, 2);
        QVERIFY2(result.err.contains(error), qPrintable(result.err));
        QVERIFY(!QFile::exists(home.file(QStringLiteral("8x16.fnt"))));
    }

    // build-lfzk takes the whole list, or 1500 characters for a 1024-PLU scale; lfzk-code prints
    // the reference numbers.
    void lfzk()
    {
        TempHome home;
        // Without LFZK.DAT there is nothing to draw: a failed build, not an empty LFZK.FNT.
        CliRun empty = run(home, { QStringLiteral("build-lfzk") });
        QCOMPARE(empty.code, 1);
        QVERIFY2(empty.err.contains(home.file(QStringLiteral("LFZK.FNT"))) && empty.err.contains(QStringLiteral("LFZK.DAT")),
                 qPrintable(empty.err));
        QCOMPARE(empty.out, QString());
        QVERIFY(!QFile::exists(home.file(QStringLiteral("LFZK.FNT"))));
        QByteArray list;
        // The list holds 17 lead bytes (0xB0..0xC0) times 94 trail bytes (0xA1..0xFE), so 1598
        // two-byte entries.
        for (int first = 0xB0; first < 0xC1; ++first) {
            for (int second = 0xA1; second <= 0xFE; ++second) {
                list += static_cast<char>(first);
                list += static_cast<char>(second);
            }
        }
        home.write(QStringLiteral("LFZK.DAT"), list);
        CliRun result = run(home, { QStringLiteral("build-lfzk") });
        QCOMPARE(result.err, QString());
        // The whole list gives 1598 * 72 + 16 = 115072 bytes; the 1024 class gives 1500 * 72 + 16
        // = 108016.
        QCOMPARE(result.out, QStringLiteral("LFZK.FNT %1\n").arg(17 * 94 * 72 + 16));
        result = run(home, { QStringLiteral("build-lfzk"), QStringLiteral("--class"), QStringLiteral("1024") });
        QCOMPARE(result.out, QStringLiteral("LFZK.FNT %1\n").arg(1500 * 72 + 16));
        result = run(home, { QStringLiteral("lfzk-code"), QStringLiteral("啊x阿猫") });
        QCOMPARE(result.code, 0);
        QCOMPARE(result.out, QStringLiteral("啊0000\n阿0001\n猫????\n"));
        // With no text, lfzk-code is a usage error.
        QCOMPARE(run(home, { QStringLiteral("lfzk-code") }).code, 2);
    }

    void buildLabel_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("output");
        // Each row gives the options, the exit code, the exact stdout and the first four bytes of
        // the written file.
        QTest::addColumn<QByteArray>("firstRecord");
        QTest::newRow("D0") << QStringList { QStringLiteral("--slot"), QStringLiteral("6") } << 0 << QStringLiteral("LABELD0.USR 1044\n") << QByteArray("\x09\xFB\x00\x06", 4);
        QTest::newRow("D1 on a new LS scale") << QStringList { QStringLiteral("--slot=7"), QStringLiteral("--kind"), QStringLiteral("LS"), QStringLiteral("--firmware"), QStringLiteral("5472") }
                                              << 0 << QStringLiteral("LABELD1.USR 1044\n") << QByteArray("\x90\x01\x00\x07", 4);
        QTest::newRow("56-byte rows") << QStringList { QStringLiteral("--slot"), QStringLiteral("6"), QStringLiteral("--label-flag"), QStringLiteral("1") } << 0
                                      << QStringLiteral("LABELD0.USR 783\n") << QByteArray("\x09\xFB\x00\x06", 4);
        QTest::newRow("no slot") << QStringList() << 2 << QString() << QByteArray();
        QTest::newRow("slot 5") << QStringList { QStringLiteral("--slot"), QStringLiteral("5") } << 2 << QString() << QByteArray();
        QTest::newRow("bad firmware") << QStringList { QStringLiteral("--slot"), QStringLiteral("6"), QStringLiteral("--firmware"), QStringLiteral("-1") } << 2 << QString() << QByteArray();
    }
    void buildLabel()
    {
        QFETCH(QStringList, options);
        QFETCH(int, code);
        QFETCH(QString, output);
        QFETCH(QByteArray, firstRecord);
        TempHome home;
        // Form A, 64 x 8: 8 rows of 72 bytes (3 blocks) or of 56 bytes (2 blocks).
        QByteArray header(504, '\0');
        header[2] = 64;
        header[4] = 8;
        home.write(QStringLiteral("shop.scr"), "AL" + header + QByteArray(8, '\0') + QByteArray(64, '\xAA'));
        const CliRun result = run(home, QStringList { QStringLiteral("build-label"), home.file(QStringLiteral("shop.scr")) } + options);
        QCOMPARE(result.code, code);
        QCOMPARE(result.out, output);
        // The file name is the first word of the output, e.g. "LABELD0.USR 1044" gives
        // LABELD0.USR.
        if (code == 0)
            QCOMPARE(home.read(output.section(QLatin1Char(' '), 0, 0)).left(4), firstRecord);
    }

    void buildLabelFailures()
    {
        TempHome home;
        // A missing .SCR file is a usage error that names the file.
        CliRun result = run(home, { QStringLiteral("build-label"), home.file(QStringLiteral("none.SCR")), QStringLiteral("--slot"), QStringLiteral("6") });
        QCOMPARE(result.code, 2);
        QVERIFY2(result.err.contains(QStringLiteral("none.SCR")), qPrintable(result.err));
        QByteArray header(504, '\0');
        header[2] = 64;
        header[4] = static_cast<char>(0xFF); // 65535 rows
        header[5] = static_cast<char>(0xFF);
        home.write(QStringLiteral("tall.SCR"), "AL" + header + QByteArray(8, '\0'));
        result = run(home, { QStringLiteral("build-label"), home.file(QStringLiteral("tall.SCR")), QStringLiteral("--slot"), QStringLiteral("6") });
        QCOMPARE(result.code, 1);
        // A form too tall to build exits 1, names the file and the size 64 x 65535, and writes no
        // LABELD0.USR.
        QVERIFY2(result.err.contains(QStringLiteral("tall.SCR: ")) && result.err.contains(QStringLiteral("64 x 65535")), qPrintable(result.err));
        QVERIFY(!QFile::exists(home.file(QStringLiteral("LABELD0.USR"))));
    }
};

// QTEST_MAIN supplies main, and the .moc include is needed because the Q_OBJECT class is declared
// in this .cpp file.
QTEST_MAIN(TestBuildCommands)
#include "tst_buildcommands.moc"
