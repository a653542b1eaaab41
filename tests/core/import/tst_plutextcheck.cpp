/*
 * Tests CheckPluText, which reads a foreign PLU text file under a set of ImportSettings and
 * reports the first value it refuses as an ImportResult carrying the line, message key, field,
 * text and bounds. The TempHome FHome gives the class a scratch directory, and checkLines writes
 * the lines to foreign.txt there before checking that path, so each check overwrites the previous
 * file. initTestCase must load the system settings first, because the message texts come from
 * them. Most tests vary one field of a line that otherwise passes and compare the refusal against
 * a table of keys and bounds.
 */
#include "TempHome.h"

#include "config/SystemSettings.h"
#include "import/ImportSettings.h"
#include "import/PluTextCheck.h"

#include <QTest>

Q_DECLARE_METATYPE(ImportField)

namespace {

// A comma file with every checked field enabled at positions 1..10:
// hotkey, name, LFCode, code, barcode type, unit price, unit, department, tare, shelf time, tolerance.
ImportSettings everyField()
{
    // Field i is enabled at position i + 1, so the enum order of ImportField matches the column
    // order of goodLine; the third value is the fixed-width length, left 0 here.
    ImportSettings s;
    for (int i = 0; i < ImportSettings::FieldCount; ++i)
        s.fields[i] = { true, i + 1, 0 };
    return s;
}

QByteArray goodLine()
{
    // Each value sits inside the range checked below (hotkey 7, LFCode 1001, code 88, barcode type
    // 7, price 3.50, department 21, tare 0.125, shelf time 5, tolerance 2), so any refusal comes
    // from the one field a test replaces.
    return "7,Apple,1001,88,7,3.50,kg,21,0.125,5,2";
}

// goodLine with the field at position (1-based) replaced.
QByteArray lineWith(int position, const QByteArray& text)
{
    // Splitting on ',' and joining again keeps the other ten fields untouched; an empty text
    // leaves an empty field, for example lineWith(3, "") gives "7,Apple,,88,7,...".
    QByteArrayList fields = goodLine().split(',');
    fields[position - 1] = text;
    return fields.join(',');
}

} // namespace

// The checks a foreign PLU file passes before it is converted: which value of which field in
// which line is refused first, with what message and bounds.
class TestPluTextCheck : public QObject
{
    Q_OBJECT
private:
    // Shared by every slot; foreign.txt is rewritten by each check, so no test depends on an
    // earlier one's file.
    TempHome FHome;

    // lfCodeMax defaults to the stored bound, which the data rows below expect as 999999; a caller
    // passes another bound to check as the settings dialog would.
    ImportResult checkLines(const QByteArrayList& lines, const ImportSettings& settings, int lfCodeMax = ImportSettings::StoredLfCodeMax)
    {
        // Every line, the last included, ends in CRLF, so the file has no unterminated final line.
        FHome.write("foreign.txt", lines.join("\r\n") + "\r\n");
        return CheckPluText(FHome.file("foreign.txt"), settings, lfCodeMax);
    }

private slots:
    void initTestCase()
    {
        // English message texts.
        LoadSystemSettings(FHome.path());
    }

    // Each row replaces one field of the third line of four; key is the expected message key and
    // bounds the range that message quotes.
    void valuesOfEachField_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("key"); // empty: the line passes
        QTest::addColumn<QStringList>("bounds");

        // The LFCode bounds under the default maximum, shared by the three LFCode rows that fail.
        const QStringList lfCode { "0", "999999" };
        QTest::newRow("hotkey negative") << 1 << QByteArray("-1") << QByteArray("shotkeyErrTips") << QStringList { "0", "65536" };
        QTest::newRow("hotkey not a number") << 1 << QByteArray("F1") << QByteArray("shotkeyErrTips") << QStringList { "0", "65536" };
        QTest::newRow("lfcode at its bound") << 3 << QByteArray("999999") << QByteArray() << QStringList();
        QTest::newRow("lfcode above") << 3 << QByteArray("1000000") << QByteArray("sLfCodeErrTips") << lfCode;
        QTest::newRow("lfcode negative") << 3 << QByteArray("-5") << QByteArray("sLfCodeErrTips") << lfCode;
        QTest::newRow("lfcode empty") << 3 << QByteArray() << QByteArray("sLfCodeErrTips") << lfCode;
        // A code of blanks is accepted rather than refused as empty.
        QTest::newRow("code empty counts as 0") << 4 << QByteArray("  ") << QByteArray() << QStringList();
        // Ten digits pass even though 9999999999 does not fit in 32 bits; only the length of the
        // code is limited, as the next row shows with its bound of "10".
        QTest::newRow("code of ten digits beyond 32 bits") << 4 << QByteArray("9999999999") << QByteArray() << QStringList();
        QTest::newRow("code of eleven digits") << 4 << QByteArray("12345678901") << QByteArray("sCodeLengthErrTips") << QStringList { "10" };
        QTest::newRow("code with letters") << 4 << QByteArray("12A") << QByteArray("sCodeErrTips") << QStringList();
        QTest::newRow("barcode type 99") << 5 << QByteArray("99") << QByteArray() << QStringList();
        QTest::newRow("barcode type 100") << 5 << QByteArray("100") << QByteArray("sBarCodeErrTips") << QStringList { "0", "99" };
        QTest::newRow("price at the bound") << 6 << QByteArray("999999.99") << QByteArray() << QStringList();
        QTest::newRow("price above the bound") << 6 << QByteArray("999999.991") << QByteArray("sUnitPriceErrTips") << QStringList { "0", "999999.99" };
        QTest::newRow("price negative") << 6 << QByteArray("-0.01") << QByteArray("sUnitPriceErrTips") << QStringList { "0", "999999.99" };
        QTest::newRow("price with a comma") << 6 << QByteArray("3;50") << QByteArray("sUnitPriceErrTips") << QStringList { "0", "999999.99" };
        QTest::newRow("any unit text") << 7 << QByteArray("crate") << QByteArray() << QStringList();
        QTest::newRow("department 100") << 8 << QByteArray("100") << QByteArray("sDepartmentErrTips") << QStringList { "0", "99" };
        QTest::newRow("tare 15") << 9 << QByteArray("15") << QByteArray() << QStringList();
        QTest::newRow("tare 15.001") << 9 << QByteArray("15.001") << QByteArray("sTareErrTips") << QStringList { "0", "15" };
        // Shelf time is the one range that goes below zero, -9999 to 9999, and both ends are
        // included.
        QTest::newRow("shelf time -9999") << 10 << QByteArray("-9999") << QByteArray() << QStringList();
        QTest::newRow("shelf time 9999") << 10 << QByteArray("9999") << QByteArray() << QStringList();
        QTest::newRow("shelf time 10000") << 10 << QByteArray("10000") << QByteArray("sShleftimeErrTips") << QStringList { "-9999", "9999" };
        QTest::newRow("shelf time -10000") << 10 << QByteArray("-10000") << QByteArray("sShleftimeErrTips") << QStringList { "-9999", "9999" };
        QTest::newRow("tolerance 20") << 11 << QByteArray("20") << QByteArray() << QStringList();
        QTest::newRow("tolerance 21") << 11 << QByteArray("21") << QByteArray("sToleranceErrTips") << QStringList { "0", "20" };
    }

    void valuesOfEachField()
    {
        QFETCH(int, position);
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, key);
        QFETCH(QStringList, bounds);

        const ImportResult result = checkLines({ goodLine(), goodLine(), lineWith(position, text), goodLine() }, everyField());
        // An empty key marks a row whose value is accepted; then all four lines must be counted.
        if (key.isEmpty()) {
            QVERIFY2(result.ok(), result.failure ? qPrintable(result.failure->message()) : "");
            QCOMPARE(result.lines, 4);
            return;
        }
        QCOMPARE(result.status, ImportResult::Status::Failed);
        QCOMPARE(result.failure->line, 3);
        QCOMPARE(result.failure->key, key);
        // everyField places field i at position i + 1, so the field reported for a 1-based
        // position is the enum value position - 1.
        QCOMPARE(result.failure->field, std::optional<ImportField>(static_cast<ImportField>(position - 1)));
        QCOMPARE(result.failure->bounds, bounds);
    }

    // Default settings with a TAB separator: six lines that pass, then a seventh whose LFCode
    // 2000000 exceeds the stored bound 999999; the empty fifth column is not refused under these
    // defaults.
    void anLfCodeOfTwoMillionInLineSeven()
    {
        ImportSettings s;
        s.separatorChoice = ImportSettings::Tab;
        QByteArrayList lines(6, "12\tApple\t1001\t88\t\t3.50\tkg");
        lines.append("12\tPear\t2000000\t88\t\t3.50\tkg");
        const ImportResult result = checkLines(lines, s);
        QVERIFY(result.failure);
        // The whole English message is compared, so the wording, the 1-based line number in
        // brackets and the quoted range are all fixed here.
        QCOMPARE(result.failure->message(),
                 QStringLiteral("The [7] line of the Lfcode[2000000] error, the value range should be 0 to 999999, "
                                "please confirm the location is wrong Or plu file is wrong?"));
        // The settings dialog bounds the LFCode by [PLU] "LfcodeLen" nines instead.
        s.lfcodeLen = 7;
        // With lfcodeLen 7 the bound is 9999999, so 2000000 passes when that bound is handed in as
        // lfCodeMax.
        QVERIFY(checkLines(lines, s, s.lfCodeLenBound()).ok());
    }

    // The first field in the table's order is told, whatever its place in the line.
    void theFirstFailureInOrderIsTold_data()
    {
        // line is a single line checked alone, key the first refusal expected and text the value
        // it quotes.
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("text");

        // Both the hotkey "x" and the tolerance 99 are wrong; the hotkey is reported because it
        // comes first in the field table.
        QTest::newRow("tolerance before hotkey in the line, hotkey first")
            << QByteArray("x,Apple,1001,88,7,3.50,kg,21,0.125,5,99") << QByteArray("shotkeyErrTips") << QByteArray("x");
        QTest::newRow("price before department") << QByteArray("7,Apple,1001,88,7,abc,kg,100,0.125,5,2")
                                                 << QByteArray("sUnitPriceErrTips") << QByteArray("abc");
        // Three fields leave the code at position 4 missing; that is reported before the later
        // missing fields, with an empty text.
        QTest::newRow("a short line misses the code first") << QByteArray("7,Apple,1001") << QByteArray("sNofindcode") << QByteArray();
        // With two fields the LFCode at position 3 is the first missing field, ahead of the code.
        QTest::newRow("a line of two misses the LFCode") << QByteArray("7,Apple") << QByteArray("sNofindLfcode") << QByteArray();
        QTest::newRow("a missing tolerance") << QByteArray("7,Apple,1001,88,7,3.50,kg,21,0.125,5") << QByteArray("sNofindTolerance") << QByteArray();
        // The leading comma makes the hotkey an empty piece, refused as a value with empty text,
        // not as missing.
        QTest::newRow("a leading comma gives an empty first field")
            << QByteArray(",7,Apple,1001,88,7,3.50,kg,21,0.125,5,2") << QByteArray("shotkeyErrTips") << QByteArray();
        // The empty piece after a trailing comma is dropped by the splitting, so the tolerance at
        // position 11 counts as missing rather than empty.
        QTest::newRow("a trailing comma gives no field") << QByteArray("7,Apple,1001,88,7,3.50,kg,21,0.125,5,") << QByteArray("sNofindTolerance") << QByteArray();
    }

    void theFirstFailureInOrderIsTold()
    {
        QFETCH(QByteArray, line);
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, text);
        const ImportResult result = checkLines({ line }, everyField());
        QVERIFY(result.failure);
        QCOMPARE(result.failure->key, key);
        QCOMPARE(result.failure->text, text);
        QCOMPARE(result.failure->line, 1);
    }

    void fieldsThatAreNotEnabledOrHaveNoPositionAreNotChecked()
    {
        ImportSettings s = everyField();
        // Ten fields, so the tolerance at position 11 is missing, and "x" stands in six numeric
        // fields.
        const QByteArray line = "x,Apple,1001,88,x,x,kg,x,x,x";
        // With everything enabled the line is refused, which proves the later pass comes from the
        // changes below.
        QVERIFY(!checkLines({ line }, s).ok());
        for (ImportField f : { ImportField::HotKey, ImportField::BarCode, ImportField::UnitPrice, ImportField::Department,
                               ImportField::Tare, ImportField::ShelfTime })
            s.field(f).enabled = false;
        // Position 0 turns the tolerance off even though it stays enabled.
        s.field(ImportField::Tolerance).position = 0;
        QVERIFY(checkLines({ line }, s).ok());
        // A hotkey beyond the end of the line is not asked for.
        s.field(ImportField::HotKey) = { true, 40, 0 };
        QVERIFY(checkLines({ line }, s).ok());
    }

    // digits is the total count of nines, decimals how many of them follow the point; 0 digits
    // falls back to 8, and 1 digit with 2 decimals still gives two decimal places, 0.09.
    void priceBoundFollowsTheDigitsAndTheDecimalPosition_data()
    {
        QTest::addColumn<int>("digits");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QByteArray>("bound");
        QTest::newRow("8 digits, 2 decimals") << 8 << 2 << QByteArray("999999.99");
        QTest::newRow("0 means 8 digits") << 0 << 2 << QByteArray("999999.99");
        QTest::newRow("no decimals") << 6 << 0 << QByteArray("999999");
        QTest::newRow("one decimal") << 5 << 1 << QByteArray("9999.9");
        QTest::newRow("fewer digits than decimals") << 1 << 2 << QByteArray("0.09");
    }

    void priceBoundFollowsTheDigitsAndTheDecimalPosition()
    {
        QFETCH(int, digits);
        QFETCH(int, decimals);
        QFETCH(QByteArray, bound);
        ImportSettings s = everyField();
        s.priceMaxDigits = digits;
        s.decimalPosition = decimals;
        QCOMPARE(s.priceBoundText(), bound);
        // The bound itself passes, and appending "1" gives a value just above it, for example
        // "999999.991" or "9999991" when there are no decimals.
        QVERIFY(checkLines({ lineWith(6, bound) }, s).ok());
        const ImportResult above = checkLines({ lineWith(6, bound + "1") }, s);
        QVERIFY(above.failure);
        // The refusal quotes 0 and the bound text as the range.
        QCOMPARE(above.failure->bounds, (QStringList { "0", QString::fromLatin1(bound) }));
    }

    // lfcodeLen nines form the bound; 0 falls back to six nines and anything above nine digits
    // stops at nine nines.
    void lfCodeBoundOfTheDialog_data()
    {
        QTest::addColumn<int>("lfcodeLen");
        QTest::addColumn<int>("bound");
        QTest::newRow("6") << 6 << 999999;
        QTest::newRow("7") << 7 << 9999999;
        QTest::newRow("0 takes the default") << 0 << 999999;
        QTest::newRow("beyond nine digits") << 12 << 999999999;
    }

    void lfCodeBoundOfTheDialog()
    {
        QFETCH(int, lfcodeLen);
        QFETCH(int, bound);
        ImportSettings s;
        s.lfcodeLen = lfcodeLen;
        QCOMPARE(s.lfCodeLenBound(), bound);
    }

    // Fixed width reads each field from a 1-based column and a length; here the name takes columns
    // 1 to 10, the LFCode 11 to 17 and the price 18 to 24.
    void fixedWidthLinesAreCheckedAtTheirColumns()
    {
        ImportSettings s;
        s.separatorChoice = ImportSettings::FixedWidth;
        for (ImportField f : { ImportField::Code, ImportField::WeightUnit })
            s.field(f).enabled = false;
        s.field(ImportField::PluName) = { true, 1, 10 };
        s.field(ImportField::LfCode) = { true, 11, 7 };
        s.field(ImportField::UnitPrice) = { true, 18, 7 };
        // A field without a length is not read, so not checked either.
        s.field(ImportField::Tare) = { true, 30, 0 };
        // "Apple" plus five blanks fills the name, "0001001" the LFCode and "   3.50" the price,
        // 24 characters in all.
        const QByteArray good = "Apple     0001001   3.50";
        QVERIFY(checkLines({ good, "Pear      0001002  12.00" }, s).ok());
        // The LFCode is read from its seven columns as 2000000 and refused like a delimited one,
        // with that text and field.
        const ImportResult big = checkLines({ good, "Plum      2000000  12.00" }, s);
        QVERIFY(big.failure);
        QCOMPARE(big.failure->key, QByteArray("sLfCodeErrTips"));
        QCOMPARE(big.failure->text, QByteArray("2000000"));
        QCOMPARE(big.failure->field, std::optional<ImportField>(ImportField::LfCode));
        // A comma inside the price columns is refused as a price.
        const ImportResult price = checkLines({ good, "Plum      0001003  12,00" }, s);
        QVERIFY(price.failure);
        QCOMPARE(price.failure->key, QByteArray("sUnitPriceErrTips"));
        const ImportResult shortLine = checkLines({ good, "Fig" }, s);
        QVERIFY(shortLine.failure);
        QCOMPARE(shortLine.failure->key, QByteArray("sNofindLfcode"));
        QCOMPARE(shortLine.failure->line, 2);
    }

    void blankLinesPassAndAMissingFileHasNothingToCheck()
    {
        // An empty line and a line of blanks between two good lines are not refused.
        QVERIFY(checkLines({ goodLine(), "", "   ", goodLine() }, everyField()).ok());
        // A file that does not exist is not an error: the result is ok with zero lines, unlike the
        // unreadable file further down.
        const ImportResult missing = CheckPluText(FHome.file("no such file.txt"), everyField());
        QVERIFY(missing.ok());
        QCOMPARE(missing.lines, 0);
    }

    // What other programs hand over is not always text in the code page.
    void bytesThatAreNotTextFailWithTheirLine_data()
    {
        // bytes is the whole file content, line the 1-based line the refusal must name.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("line");
        const QString text = QStringLiteral("7,Apple,1001,88,7,3.50,kg,21,0.125,5,2\r\n8,Pear,1002,89,7,4.50,kg,21,0.125,5,2\r\n");
        QByteArray utf16(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
        QTest::newRow("UTF-16 without a byte-order mark") << utf16 << qint64(1);
        QByteArray junk = goodLine() + "\r\n";
        for (int i = 0; i < 600; ++i)
            junk += char((i * 37 + 11) % 256);
        QTest::newRow("binary junk after a good line") << junk << qint64(2);
        // 3 << 20 is 3,145,728 'x' bytes on the third line, which is refused as that line.
        QTest::newRow("a line far too long")
            << goodLine() + "\n" + goodLine() + "\n" + QByteArray(3 << 20, 'x') << qint64(3);
    }

    void bytesThatAreNotTextFailWithTheirLine()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, line);
        FHome.write("foreign.txt", bytes);
        const ImportResult result = CheckPluText(FHome.file("foreign.txt"), everyField());
        QCOMPARE(result.status, ImportResult::Status::Failed);
        QCOMPARE(result.failure->line, line);
        // The message text itself must show the line number, not only the failure's line field.
        QVERIFY2(result.failure->message().contains(QString::number(line)), qPrintable(result.failure->message()));
    }

    void aByteOrderMarkDecidesTheEncoding()
    {
        const QString text = QStringLiteral("7,Äpfel,1001,88,7,3.50,kg,21,0.125,5,2\r\n8,Birnen,2000000,89,7,4.50,kg,21,0.125,5,2\r\n");
        // The FF FE mark selects little-endian UTF-16, the byte order of QString::utf16() on
        // little-endian machines, so the file is decoded and checked line by line.
        QByteArray utf16 = QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
        FHome.write("foreign.txt", utf16);
        const ImportResult result = CheckPluText(FHome.file("foreign.txt"), everyField());
        QVERIFY(result.failure);
        QCOMPARE(result.failure->line, 2);
        QCOMPARE(result.failure->text, QByteArray("2000000"));
    }

    void anUnreadableFileIsTold()
    {
        FHome.write("locked.txt", goodLine());
        // Keeping only write permission makes the file unreadable for an ordinary user.
        QFile::setPermissions(FHome.file("locked.txt"), QFile::WriteOwner);
        // A user who can still open it, such as root, cannot test this case, so the test is
        // skipped.
        if (QFile(FHome.file("locked.txt")).open(QIODevice::ReadOnly))
            QSKIP("the file stays readable (running as root)");
        const ImportResult result = CheckPluText(FHome.file("locked.txt"), everyField());
        // An unreadable file gets its own status and an error text, not a line failure and not the
        // empty pass of a missing file.
        QCOMPARE(result.status, ImportResult::Status::Unreadable);
        QVERIFY(!result.error.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestPluTextCheck)
#include "tst_plutextcheck.moc"
