/*
 * Tests turning foreign PLU lines into PLU records and ".TXP" files: DelimitedLine::split cuts a
 * line into pieces, PluLineConverter turns one line into either a TPlu or an ImportFailure, and
 * TxpLine formats the record and parses it back. ConvertPluText and convertPluTextTo read a whole
 * file and write the converted lines, ExtractChangedLines compares a file with the previous copy
 * and writes only the lines that differ, and ImportReadMe writes the instructions file.
 * initTestCase loads the system settings into the class's TempHome first; the changed-lines and
 * read-me tests use a TempHome of their own so each starts from an empty directory.
 */
#include "TempHome.h"

#include "config/CodePage.h"
#include "config/SystemSettings.h"
#include "images/DataText.h"
#include "images/ImageSettings.h"
#include "images/TxpLine.h"
#include "import/ChangedLines.h"
#include "import/DelimitedLine.h"
#include "import/ImportReadMe.h"
#include "import/ImportSettings.h"
#include "import/PluTextConvert.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

#include <functional>

namespace {

using Tweak = std::function<void(ImportSettings&)>;

// The default settings of a new installation with a TAB separator and "KG" for Kg.
ImportSettings tabSettings()
{
    // The unit text at index 4 becomes "KG"; the converter matches a line's unit regardless of
    // case, so "kg" yields weight unit 4, as the Apple line expects.
    ImportSettings s;
    s.separatorChoice = ImportSettings::Tab;
    s.unitTexts[4] = "KG";
    return s;
}

} // namespace

// Declared so that a settings change can travel as a column of test data.
Q_DECLARE_METATYPE(Tweak)

// Foreign PLU lines turned into PLU records and ".TXP" files: splitting, each field's reading,
// the unit price rule, the weight unit, and the files written.
class TestPluTextConvert : public QObject
{
    Q_OBJECT
private:
    TempHome FHome;

    static TPlu recordOf(const QByteArray& line, const ImportSettings& settings)
    {
        PluLineConverter converter(settings);
        PluLineConverter::Outcome outcome = converter.convert(line, 1);
        if (const ImportFailure* failure = std::get_if<ImportFailure>(&outcome))
            qWarning("line failed: %s", failure->key.constData());
        return std::get<TPlu>(outcome);
    }

private slots:
    void initTestCase()
    {
        LoadSystemSettings(FHome.path());
    }

    void splitting_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QByteArray>("delimiter");
        // pieces is what split must return; a trailing empty piece is dropped while leading and
        // inner empty pieces stay.
        QTest::addColumn<QByteArrayList>("pieces");
        QTest::newRow("three fields") << QByteArray("a,b,c") << QByteArray(",") << QByteArrayList { "a", "b", "c" };
        QTest::newRow("leading delimiter") << QByteArray(",a,b") << QByteArray(",") << QByteArrayList { "", "a", "b" };
        QTest::newRow("empty field inside") << QByteArray("a,,b") << QByteArray(",") << QByteArrayList { "a", "", "b" };
        QTest::newRow("trailing delimiter") << QByteArray("a,b,") << QByteArray(",") << QByteArrayList { "a", "b" };
        // An empty line gives no piece at all under a delimiter, but one empty piece when there is
        // no delimiter, as the last row shows.
        QTest::newRow("empty line") << QByteArray() << QByteArray(",") << QByteArrayList {};
        QTest::newRow("other delimiter") << QByteArray("a;b") << QByteArray(",") << QByteArrayList { "a;b" };
        // The delimiter is matched as the whole text "||", so the single '|' inside "b|c" stays,
        // and the trailing "||" leaves no piece.
        QTest::newRow("custom text") << QByteArray("a||b|c||") << QByteArray("||") << QByteArrayList { "a", "b|c" };
        // With no delimiter the whole line is one piece.
        QTest::newRow("no delimiter") << QByteArray("a,b c") << QByteArray() << QByteArrayList { "a,b c" };
        QTest::newRow("no delimiter, empty line") << QByteArray() << QByteArray() << QByteArrayList { "" };
    }

    void splitting()
    {
        QFETCH(QByteArray, line);
        QFETCH(QByteArray, delimiter);
        QFETCH(QByteArrayList, pieces);
        QCOMPARE(DelimitedLine::split(line, delimiter), pieces);
    }

    void theAppleLine()
    {
        // The hotkey 12 is not expected in the record because the hotkey is not enabled by
        // default; 3.50 times the default factor of 100 gives 350.
        const TPlu plu = recordOf("12\tApple\t1001\t88\t\t3.50\tkg", tabSettings());
        TPlu expected;
        expected.name = "Apple";
        expected.lfCode = 1001;
        expected.itemCode = "88";
        expected.unitPrice = 350;
        expected.weightUnit = 4;
        QCOMPARE(plu, expected);
    }

    void fieldsOfALine_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<Tweak>("tweak");
        QTest::addColumn<QByteArray>("txp"); // the ".TXP" line written

        const Tweak none = [](ImportSettings&) {};
        // 3.999 times 100 is 399.9, truncated to 399, not rounded.
        QTest::newRow("3.999 is truncated") << QByteArray("0\tA\t1\t2\t\t3.999\tkg") << none
                                            << QByteArray("0\tA\t1\t2\t0\t399\t4\t0\t 0.000\t0\t0\t 0.000\t0\t0\t0\t0\t0\t0.0000\t0");
        // A plain double product 0.29 * 100 lies just below 29 and would truncate to 28, so the
        // price must be converted without that loss.
        QTest::newRow("0.29 is 29, not 28") << QByteArray("0\tA\t1\t2\t\t0.29\tkg") << none
                                            << QByteArray("0\tA\t1\t2\t0\t29\t4\t0\t 0.000\t0\t0\t 0.000\t0\t0\t0\t0\t0\t0.0000\t0");
        // Truncation goes toward zero for a negative price as well, giving -399.
        QTest::newRow("a negative price") << QByteArray("0\tA\t1\t2\t\t-3.999\tkg") << none
                                          << QByteArray("0\tA\t1\t2\t0\t-399\t4\t0\t 0.000\t0\t0\t 0.000\t0\t0\t0\t0\t0\t0.0000\t0");
        // With multiplyBy100 off the factor is 1000: 1.2345 gives 1234.5, truncated to 1234.
        QTest::newRow("x1000") << QByteArray("0\tA\t1\t2\t\t1.2345\tkg")
                               << Tweak([](ImportSettings& s) { s.multiplyBy100 = false; })
                               << QByteArray("0\tA\t1\t2\t0\t1234\t4\t0\t 0.000\t0\t0\t 0.000\t0\t0\t0\t0\t0\t0.0000\t0");
        // With no factor the price text is taken as a whole number, so "350" stays 350.
        QTest::newRow("a price in cents") << QByteArray("0\tA\t1\t2\t\t350\tkg")
                                          << Tweak([](ImportSettings& s) { s.multiplyBy100 = s.multiplyBy1000 = false; })
                                          << QByteArray("0\tA\t1\t2\t0\t350\t4\t0\t 0.000\t0\t0\t 0.000\t0\t0\t0\t0\t0\t0.0000\t0");
        // Without a factor "3.50" is not a whole number and reads as 0, without a failure.
        QTest::newRow("a decimal price without a factor reads as 0")
            << QByteArray("0\tA\t1\t2\t\t3.50\tkg") << Tweak([](ImportSettings& s) { s.multiplyBy100 = s.multiplyBy1000 = false; })
            << QByteArray("0\tA\t1\t2\t0\t0\t4\t0\t 0.000\t0\t0\t 0.000\t0\t0\t0\t0\t0\t0.0000\t0");
        // With these fields enabled the hotkey 5, barcode type 17, department 21, tare 0.125 and
        // shelf time -3 reach their TXP columns; the tare column is written with three decimals
        // after a leading blank.
        QTest::newRow("the other fields") << QByteArray("5\tA\t1\t2\t17\t1\tkg\t21\t0.125\t-3\t0\t0\t4")
                                          << Tweak([](ImportSettings& s) {
                                                 for (ImportField f : { ImportField::HotKey, ImportField::BarCode, ImportField::Department,
                                                                        ImportField::Tare, ImportField::ShelfTime, ImportField::Tolerance })
                                                     s.field(f).enabled = true;
                                             })
                                          << QByteArray("5\tA\t1\t2\t17\t100\t4\t21\t 0.125\t-3\t0\t 0.000\t4\t0\t0\t0\t0\t0.0000\t0");
        // Text in number fields reads as 0 instead of failing; the barcode type 7 is also 0
        // because the barcode field is not enabled in this row.
        QTest::newRow("numbers that do not read give 0")
            << QByteArray("F5\tA\t1\t2\t7\t1\tkg\tdeli\theavy\tlong\t0\t0\tx")
            << Tweak([](ImportSettings& s) {
                   for (ImportField f : { ImportField::HotKey, ImportField::Department, ImportField::Tare, ImportField::ShelfTime, ImportField::Tolerance })
                       s.field(f).enabled = true;
               })
            << QByteArray("0\tA\t1\t2\t0\t100\t4\t0\t 0.000\t0\t0\t 0.000\t0\t0\t0\t0\t0\t0.0000\t0");
        // Both are trimmed; the name keeps its first 36 characters and the code its first 10.
        QTest::newRow("name and code are trimmed and cut")
            << QByteArray("0\t  A name of more than thirty-six characters  \t1\t 12345678901234 \t\t1\tkg") << none
            << QByteArray("0\tA name of more than thirty-six chara\t1\t1234567890\t0\t100\t4\t0\t 0.000\t0\t0\t 0.000\t0\t0\t0\t0\t0\t0.0000\t0");
        // " pcs(G) " is trimmed and matched regardless of case to unit 9; with that unit the two
        // weight columns are written as "     0", without decimals.
        QTest::newRow("the unit text is found whatever its case")
            << QByteArray("0\tA\t1\t2\t\t1\t pcs(G) ") << none
            << QByteArray("0\tA\t1\t2\t0\t100\t9\t0\t     0\t0\t0\t     0\t0\t0\t0\t0\t0\t0.0000\t0");
        // A unit text that matches no table entry falls back to unit 4.
        QTest::newRow("an unknown unit is Kg") << QByteArray("0\tA\t1\t2\t\t1\tcrate") << none
                                               << QByteArray("0\tA\t1\t2\t0\t100\t4\t0\t 0.000\t0\t0\t 0.000\t0\t0\t0\t0\t0\t0.0000\t0");
        // The line's unit is empty and table text 0 is cleared; they must not match, so the unit
        // stays 4 instead of becoming 0.
        QTest::newRow("an empty unit never matches an empty table text")
            << QByteArray("0\tA\t1\t2\t\t1\t\t21") << Tweak([](ImportSettings& s) { s.unitTexts[0].clear(); })
            << QByteArray("0\tA\t1\t2\t0\t100\t4\t0\t 0.000\t0\t0\t 0.000\t0\t0\t0\t0\t0\t0.0000\t0");
        // The fixed index 5 replaces the "kg" of the line, and the weight columns then show one
        // decimal, "   0.0".
        QTest::newRow("the fixed unit wins") << QByteArray("0\tA\t1\t2\t\t1\tkg")
                                             << Tweak([](ImportSettings& s) { s.fixedWeightUnit = true; s.fixedWeightUnitIndex = 5; })
                                             << QByteArray("0\tA\t1\t2\t0\t100\t5\t0\t   0.0\t0\t0\t   0.0\t0\t0\t0\t0\t0\t0.0000\t0");
        // With the unit field off, "oz" is never compared, and the unit is the fallback 4.
        QTest::newRow("unit texts are not read unless ticked") << QByteArray("0\tA\t1\t2\t\t1\toz")
                                                               << Tweak([](ImportSettings& s) { s.field(ImportField::WeightUnit).enabled = false; })
                                                               << QByteArray("0\tA\t1\t2\t0\t100\t4\t0\t 0.000\t0\t0\t 0.000\t0\t0\t0\t0\t0\t0.0000\t0");
        // A TAB inside a comma-separated name is turned into a blank, since a TAB would split the
        // ".TXP" line.
        QTest::newRow("a TAB inside a comma-separated name")
            << QByteArray("0,Red\tApple,1,2,,1,kg") << Tweak([](ImportSettings& s) { s.separatorChoice = ImportSettings::Comma; })
            << QByteArray("0\tRed Apple\t1\t2\t0\t100\t4\t0\t 0.000\t0\t0\t 0.000\t0\t0\t0\t0\t0\t0.0000\t0");
        // The leading ';' gives an empty first piece in the hotkey's place, so "Apple" and the
        // rest land at their usual positions 2 to 7.
        QTest::newRow("a leading delimiter shifts every field")
            << QByteArray(";Apple;1001;88;;3.50;kg") << Tweak([](ImportSettings& s) { s.separatorChoice = ImportSettings::Semicolon; })
            << QByteArray("0\tApple\t1001\t88\t0\t350\t4\t0\t 0.000\t0\t0\t 0.000\t0\t0\t0\t0\t0\t0.0000\t0");
        // Only three pieces exist: the code stays empty, the price 0 and the unit the fallback 4,
        // without a failure.
        QTest::newRow("a short line leaves the rest zero") << QByteArray("0\tA\t1") << none
                                                           << QByteArray("0\tA\t1\t\t0\t0\t4\t0\t 0.000\t0\t0\t 0.000\t0\t0\t0\t0\t0\t0.0000\t0");
        // Columns 1 to 6 hold LFCode 000123, 7 to 56 the padded name, of which 36 bytes are kept,
        // and 57 to 64 "    3.50", giving 123 and 350.
        QTest::newRow("fixed width, a name length of 50 keeps 36 bytes")
            << QByteArray("000123" + QByteArray("Fifty characters of article name, well beyond 36").leftJustified(50) + "    3.50")
            << Tweak([](ImportSettings& s) {
                   s.separatorChoice = ImportSettings::FixedWidth;
                   s.field(ImportField::LfCode) = { true, 1, 6 };
                   s.field(ImportField::PluName) = { true, 7, 50 };
                   s.field(ImportField::UnitPrice) = { true, 57, 8 };
                   s.field(ImportField::Code).enabled = false;
               })
            << QByteArray("0\tFifty characters of article name, we\t123\t\t0\t350\t4\t0\t 0.000\t0\t0\t 0.000\t0\t0\t0\t0\t0\t0.0000\t0");
        // In fixed width a non-numeric LFCode "00x123" reads as 0 instead of failing as a
        // delimited one does; the name field runs past the line's end and takes the "Apple" that
        // is there.
        QTest::newRow("fixed width, an LFCode that is not a number is 0")
            << QByteArray("00x123Apple")
            << Tweak([](ImportSettings& s) {
                   s.separatorChoice = ImportSettings::FixedWidth;
                   s.field(ImportField::LfCode) = { true, 1, 6 };
                   s.field(ImportField::PluName) = { true, 7, 10 };
               })
            << QByteArray("0\tApple\t0\t\t0\t0\t4\t0\t 0.000\t0\t0\t 0.000\t0\t0\t0\t0\t0\t0.0000\t0");
        // A length of 0 leaves the name empty, while the tare in columns 17 to 21 reads 0.125.
        QTest::newRow("fixed width, a field of length 0 is not taken")
            << QByteArray("000123Apple     0.125")
            << Tweak([](ImportSettings& s) {
                   s.separatorChoice = ImportSettings::FixedWidth;
                   s.field(ImportField::LfCode) = { true, 1, 6 };
                   s.field(ImportField::PluName) = { true, 7, 0 };
                   s.field(ImportField::Tare) = { true, 17, 5 };
               })
            << QByteArray("0\t\t123\t\t0\t0\t4\t0\t 0.125\t0\t0\t 0.000\t0\t0\t0\t0\t0\t0.0000\t0");
    }

    void fieldsOfALine()
    {
        QFETCH(QByteArray, line);
        QFETCH(Tweak, tweak);
        QFETCH(QByteArray, txp);
        ImportSettings settings = tabSettings();
        // Each row starts from the TAB defaults and changes only what its tweak sets.
        tweak(settings);
        const TPlu plu = recordOf(line, settings);
        QCOMPARE(TxpLine::format(plu), txp);
        // What the PLU files read back is the record itself.
        ImageSettings images;
        QCOMPARE(TxpLine::parse(txp, images, QStringLiteral("x.TXP"), 1), plu);
    }

    void delimitedLfCodeOrBarcodeTypeMustBeNumbers_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<int>("field");
        // A delimited LFCode that is not a number, or is empty, is refused, unlike fixed width,
        // where it reads as 0.
        QTest::newRow("lfcode") << QByteArray("0\tA\tx1\t2\t7\t1\tkg") << QByteArray("sLfCodeErrTips") << int(ImportField::LfCode);
        QTest::newRow("empty lfcode") << QByteArray("0\tA\t\t2\t7\t1\tkg") << QByteArray("sLfCodeErrTips") << int(ImportField::LfCode);
        QTest::newRow("barcode type") << QByteArray("0\tA\t1\t2\tEAN\t1\tkg") << QByteArray("sBarCodeErrTips") << int(ImportField::BarCode);
        // The line holds a zero byte, which is refused as not text with no field attached.
        QTest::newRow("not text") << QByteArray("0\tA\t1\0\t2", 10) << QByteArray("sImportNotText") << -1;
    }

    void delimitedLfCodeOrBarcodeTypeMustBeNumbers()
    {
        QFETCH(QByteArray, line);
        QFETCH(QByteArray, key);
        QFETCH(int, field);
        ImportSettings settings = tabSettings();
        // The barcode type is read, and so checked, only when its field is enabled.
        settings.field(ImportField::BarCode).enabled = true;
        PluLineConverter converter(settings);
        PluLineConverter::Outcome outcome = converter.convert(line, 12);
        const ImportFailure* failure = std::get_if<ImportFailure>(&outcome);
        QVERIFY(failure);
        QCOMPARE(failure->key, key);
        QCOMPARE(failure->line, 12);
        // Only field failures name a field; the not-text row, marked -1, must carry none.
        QCOMPARE(failure->field.has_value(), field >= 0);
        if (field >= 0)
            QCOMPARE(int(*failure->field), field);
    }

    void aFileIsWrittenOnlyWhenLinesWereConverted()
    {
        ImportSettings settings = tabSettings();
        // The output name below is taken relative to this work directory, which is why FHome.read
        // finds it.
        settings.workDirectory = FHome.path();
        // The blank line between the two lines is skipped, so two lines are counted, and "KG" in
        // the second line matches index 4 like "kg".
        FHome.write("foreign.txt", "12\tApple\t1001\t88\t\t3.50\tkg\n\n13\tPear\t1002\t89\t\t1.25\tKG\n");
        ImportResult result = ConvertPluText(FHome.file("foreign.txt"), QStringLiteral("updatefile.txm"), settings);
        QVERIFY(result.ok());
        QCOMPARE(result.lines, 2);
        QCOMPARE(FHome.read("updatefile.txm"),
                 QByteArray("0\tApple\t1001\t88\t0\t350\t4\t0\t 0.000\t0\t0\t 0.000\t0\t0\t0\t0\t0\t0.0000\t0\r\n"
                            "0\tPear\t1002\t89\t0\t125\t4\t0\t 0.000\t0\t0\t 0.000\t0\t0\t0\t0\t0\t0.0000\t0\r\n"));
        const QByteArray before = FHome.read("updatefile.txm");

        // A failing line, or no line at all, leaves the previous file as it was.
        FHome.write("foreign.txt", "12\tApple\t1001\t88\t\t3.50\tkg\n13\tPear\tP1002\t89\t\t1.25\tKG\n");
        result = ConvertPluText(FHome.file("foreign.txt"), QStringLiteral("updatefile.txm"), settings);
        QCOMPARE(result.status, ImportResult::Status::Failed);
        QCOMPARE(result.failure->line, 2);
        QCOMPARE(FHome.read("updatefile.txm"), before);
        // Only blank lines: the result is ok with zero lines, and the previous file must stay.
        FHome.write("foreign.txt", "\r\n  \r\n");
        result = ConvertPluText(FHome.file("foreign.txt"), QStringLiteral("updatefile.txm"), settings);
        QVERIFY(result.ok());
        QCOMPARE(result.lines, 0);
        QCOMPARE(FHome.read("updatefile.txm"), before);
        // No other file starting with the output name may be left behind, only the output itself.
        QCOMPARE(QDir(FHome.path()).entryList({ QStringLiteral("updatefile.txm*") }, QDir::Files),
                 QStringList { QStringLiteral("updatefile.txm") });
    }

    void aByteOrderMarkedFileIsConvertedInTheCodePage()
    {
        ImportSettings settings = tabSettings();
        const QString text = QStringLiteral("0\tÄpfel\t1001\t88\t\t3.50\tkg\r\n");
        // One copy with the UTF-16 little-endian mark, one with the UTF-8 mark; both must convert
        // to the same output.
        FHome.write("utf16.txt", QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2));
        FHome.write("utf8.txt", "\xEF\xBB\xBF" + text.toUtf8());
        for (const char* name : { "utf16.txt", "utf8.txt" }) {
            const QString out = FHome.file(QStringLiteral("out.TXP"));
            // convertPluTextTo takes the full output path instead of a name in the work directory.
            QVERIFY(convertPluTextTo(FHome.file(QString::fromLatin1(name)), out, settings).ok());
            // "Ä" must come out as the single byte 0xC4 of the code page the loaded settings
            // select.
            QVERIFY2(FHome.read("out.TXP").startsWith("0\t\xC4pfel\t1001\t"), name);
        }
    }

    void changedLines_data()
    {
        QTest::addColumn<QString>("newName");
        QTest::addColumn<QByteArray>("previous"); // "-": no previous file
        QTest::addColumn<QByteArray>("current");
        // changes is the exact content of ChangeFileName, with each changed line converted to a
        // ".TXP" line.
        QTest::addColumn<QByteArray>("changes"); // empty: no change file written

        const QByteArray a = "0\tApple\t1001\t88\t\t3.50\tkg\r\n";
        const QByteArray b = "0\tPear\t1002\t89\t\t1.25\tkg\r\n";
        const QByteArray c = "0\tPlum\t1003\t90\t\t2\tkg\r\n";
        const QByteArray txpB = "0\tPear\t1002\t89\t0\t125\t4\t0\t 0.000\t0\t0\t 0.000\t0\t0\t0\t0\t0\t0.0000\t0\r\n";
        const QByteArray txpC = "0\tPlum\t1003\t90\t0\t200\t4\t0\t 0.000\t0\t0\t 0.000\t0\t0\t0\t0\t0\t0.0000\t0\r\n";
        QTest::newRow("a changed and an added line") << QStringLiteral("watch.txt") << a + b << a + c + c << txpC + txpC;
        QTest::newRow("no previous file") << QStringLiteral("watch.txt") << QByteArray("-") << b + c << txpB + txpC;
        QTest::newRow("nothing changed") << QStringLiteral("watch.txt") << a + b << a + b << QByteArray();
        // Lines that disappear are no change, and no change file is written.
        QTest::newRow("a shorter file") << QStringLiteral("watch.txt") << a + b + c << a + b << QByteArray();
        // The previous a ends in LF and the current a in CRLF; only b counts as changed.
        QTest::newRow("other line ends are no change") << QStringLiteral("watch.txt") << QByteArray(a).replace("\r\n", "\n") << a + b << txpB;
        // With this extension the changed line b is copied as text, not converted.
        QTest::newRow("a PLU text file is taken as it is") << QStringLiteral("watch.Txu") << a << a + b << b;
    }

    void changedLines()
    {
        QFETCH(QString, newName);
        QFETCH(QByteArray, previous);
        QFETCH(QByteArray, current);
        QFETCH(QByteArray, changes);
        // A home of its own gives each row an empty directory, so no previous or change file from
        // another row remains.
        TempHome home;
        ImportSettings settings = tabSettings();
        settings.workDirectory = home.path();
        home.write(newName, current);
        if (previous != "-")
            home.write("autoplusv.txu", previous);
        const ImportResult result = ExtractChangedLines(home.file(newName), home.file("autoplusv.txu"), settings);
        QVERIFY(result.ok());
        // Each expected changed line ends in '\n', so counting them gives the number of lines
        // reported.
        QCOMPARE(result.lines, changes.count('\n'));
        QCOMPARE(QFileInfo::exists(home.file(ChangeFileName)), !changes.isEmpty());
        QCOMPARE(home.read(ChangeFileName), changes);
    }

    void instructionsAreWrittenOnceInTheLanguageOfTheInstallation()
    {
        TempHome home;
        QString error;
        // The instructions file is named after the suffix and its path is returned.
        const QString english = ImportReadMe::ensure(home.path(), "_en", &error);
        QCOMPARE(english, home.file("ImportReadMe_en.txt"));
        const QByteArrayList lines = DataText::splitLines(home.read("ImportReadMe_en.txt"));
        // Seventeen lines, the seventh of them blank, each ending in CRLF, as the check after the
        // last line shows.
        QCOMPARE(lines.size(), 17);
        QCOMPARE(lines.first(), QByteArray("This feature can be imported into different manufacturers of PLU, operating instructions are as follows"));
        QCOMPARE(lines[6], QByteArray());
        QCOMPARE(lines.last(), QByteArray("  d. Click \"OK\" to save"));
        QVERIFY(home.read("ImportReadMe_en.txt").endsWith("  d. Click \"OK\" to save\r\n"));

        ImportReadMe::ensure(home.path(), "_CN", &error);
        // The Chinese file is written in GBK, so its first line is decoded from GBK before being
        // compared.
        QCOMPARE(CodePage::gbkToText(DataText::splitLines(home.read("ImportReadMe_CN.txt")).first()),
                 QStringLiteral("本功能可以导入其他厂家的PLU，操作说明如下"));
        // The installation's own text is kept.
        home.write("ImportReadMe_de.txt", "Anleitung\r\n");
        QCOMPARE(ImportReadMe::ensure(home.path(), "_de", &error), home.file("ImportReadMe_de.txt"));
        QCOMPARE(home.read("ImportReadMe_de.txt"), QByteArray("Anleitung\r\n"));
    }
};

QTEST_GUILESS_MAIN(TestPluTextConvert)
#include "tst_plutextconvert.moc"
