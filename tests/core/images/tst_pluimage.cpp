/*
 * Drives PLU text through each stage of the image build and checks the bytes at every step.
 * TxpLine::parse turns one tab, comma or fixed-width line into a TPlu. PluFile::convertText writes
 * those records plus three 256-byte information blocks to a .PLU file beside the text.
 * PluImageBuilder or PluImage::build then packs 64-byte PluSlot entries, four to a 261-byte
 * PLU.USR record. The anonymous helpers make settings rooted in a TempHome, a baseline apple
 * record and slot views into an image, and each test makes its own TempHome so no files pass
 * between tests. Failing input is expected to throw ImageBuildError carrying the file, the line
 * and the offending value or key.
 */
#include "images/DataText.h"
#include "images/ImageBuildError.h"
#include "images/ImageFile.h"
#include "images/ImageSettings.h"
#include "images/ImageTarget.h"
#include "images/PluFile.h"
#include "images/PluImage.h"
#include "images/PluImageBuilder.h"
#include "images/PluSlot.h"
#include "images/TxpLine.h"

#include "config/FileRead.h"
#include "config/TextRules.h"

#include "TempHome.h"
#include "TestImageSettings.h"
#include "TestPaths.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>

namespace {

// English settings rooted at the temp home, with isShowDisDecPoint off. nameAreaVariants shows
// that turning it on gives the tail of the name area over to rebate bytes.
ImageSettings settingsFor(const TempHome& home)
{
    ImageSettings s = englishImageSettings(home.path());
    s.isShowDisDecPoint = false;
    return s;
}

// A default target that differs only in PLU class, which decides how many PLUs fit and which
// addresses records get (see addressesByPluClass).
ImageTarget targetOf(PluClass pluClass)
{
    ImageTarget t;
    t.pluClass = pluClass;
    return t;
}

// The fixed-width form: every column at its width, one separator character between columns.
QByteArray fixedWidthLine(const QList<QByteArray>& values)
{
    // There is one width for each of the 19 values in txpFormsGiveEqualRecords_data. leftJustified
    // pads but does not cut, so a value longer than its width shifts every later column. For
    // example "12" becomes "12" plus two spaces, followed by the one-space separator.
    static const int widths[] = { 4, 36, 6, 10, 2, 8, 1, 2, 6, 3, 1, 6, 2, 3, 3, 10, 3, 3, 2 };
    QByteArray line;
    for (int i = 0; i < values.size(); ++i)
        line += values[i].leftJustified(widths[i], ' ') + (i + 1 < values.size() ? " " : "");
    return line;
}

// A record starts with three header bytes (the command byte and a little-endian address, as
// addressesByPluClass probes), then four slots. With 261-byte records and 64-byte slots, record 1
// slot 2 starts at 261 + 3 + 128 = 392.
QByteArray slotOf(const QByteArray& image, int record, int slot)
{
    return image.mid(record * ImageFile::RecordSize + 3 + slot * PluSlot::Size, PluSlot::Size);
}

// Writes one record into a zero-filled slot, so bytes the writer leaves alone stay 0 and whole
// ranges can be compared directly.
QByteArray slotFor(const TPlu& plu, const ImageSettings& settings, const ImageTarget& target = {})
{
    QByteArray slot(PluSlot::Size, '\0');
    PluSlot::write(slot.data(), plu, settings, target, {});
    return slot;
}

// The baseline record that most slot tests change one field of. Under default settings its item
// code 123 packs into the five bytes 00 00 00 01 23 at slot offset 59, as nameAreaVariants
// expects.
TPlu apple()
{
    TPlu p;
    p.name = "Apple";
    p.lfCode = 1;
    p.itemCode = "123";
    p.barcodeType = 7;
    p.unitPrice = 1250;
    p.weightUnit = 4;
    p.department = 21;
    return p;
}

// Gives the record count expected from text whose lines can't be predicted, counting each line
// from DataText::splitLines that is not empty after TextRules trimming.
int nonBlankLines(const QByteArray& text)
{
    int count = 0;
    for (const QByteArray& line : DataText::splitLines(text))
        count += TextRules::trimmed(line).isEmpty() ? 0 : 1;
    return count;
}

// Copies of apple with lfCode numbered 1 to count, so the size tests get distinct records.
QList<TPlu> numberedPlus(int count)
{
    QList<TPlu> plus;
    for (int i = 0; i < count; ++i) {
        TPlu p = apple();
        p.lfCode = i + 1;
        plus.append(p);
    }
    return plus;
}

} // namespace

// QTEST_MAIN runs each private slot in turn. A slot named X_data fills the rows that QFETCH and
// QTEST read in slot X, which then runs once per row.
class TestPluImage : public QObject
{
    Q_OBJECT
private slots:
    // The same 19 values joined three ways must parse to one record, and only the fixed-width row
    // loses the leading zeros of item code 0042. The last row surrounds fields with spaces and
    // writes the unit as lower-case c, to show trimming and case-insensitive unit letters.
    void txpFormsGiveEqualRecords_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QByteArray>("itemCode");
        const QList<QByteArray> values = { "12", "Apple", "123456", "0042", "7", "1250", "C", "21", "0.125",
                                           "-5", "1", "2.5", "3", "4", "261", "99", "300", "2.5", "17" };
        QTest::newRow("tab") << values.join('\t') << QByteArray("0042");
        QTest::newRow("comma") << values.join(',') << QByteArray("0042");
        QTest::newRow("fixed width loses leading zeros") << fixedWidthLine(values) << QByteArray("42");
        QTest::newRow("tab with blanks") << QByteArray("12\tApple\t 123456 \t0042\t7\t1250\tc\t21\t 0.125\t-5\t1\t2.5\t3\t4\t261\t99\t300\t2.5\t17")
                                         << QByteArray("0042");
    }
    void txpFormsGiveEqualRecords()
    {
        QFETCH(QByteArray, line);
        QFETCH(QByteArray, itemCode);
        TempHome home;
        // The file name and line number are what an ImageBuildError reports when a field is
        // refused (see txpOptionalColumns).
        const TPlu p = TxpLine::parse(line, settingsFor(home), QStringLiteral("x.TXP"), 1);
        QCOMPARE(p.hotkey, 12);
        QCOMPARE(p.name, QByteArray("Apple"));
        QCOMPARE(p.lfCode, 123456);
        QCOMPARE(p.itemCode, itemCode);
        QCOMPARE(p.barcodeType, 7);
        QCOMPARE(p.unitPrice, 1250);
        // The unit letter C (or c) reads as 12. A letter the parser does not know gives 0, as the
        // "unit beyond the table" row shows.
        QCOMPARE(p.weightUnit, 12);
        QCOMPARE(p.department, 21);
        QCOMPARE(p.tare, 0.125);
        QCOMPARE(p.shelfTime, -5);
        QCOMPARE(p.packageType, 1);
        QCOMPARE(p.packageWeight, 2.5);
        QCOMPARE(p.tolerance, 3);
        QCOMPARE(p.messageNumber, 4);
        // Byte fields wrap modulo 256: 261 is 0x105 and 300 is 0x12C, which leaves 5 and 0x2C =
        // 44.
        QCOMPARE(p.secondMessageNumber, quint8(5)); // 261, low byte kept
        QCOMPARE(p.extraNumber, 99);
        QCOMPARE(p.labelType, quint8(44)); // 300, low byte kept
        QCOMPARE(p.rebate, 2.5);
        QCOMPARE(p.unitFlags, quint8(17));
    }

    // Edge cases of a single line. Missing trailing fields read as empty, and a field with any
    // non-digit reads as 0 rather than failing. A line with neither tab nor comma is taken as
    // fixed width, so "   1 Apple" ends before the lfCode column.
    void txpOddFields_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<int>("lfCode");
        QTest::addColumn<int>("weightUnit");
        QTest::addColumn<double>("tare");
        QTest::addColumn<QByteArray>("name");
        QTest::newRow("short tab line pads with empty fields") << QByteArray("1\tA\t77") << 77 << 0 << 0.0 << QByteArray("A");
        QTest::newRow("non-numbers read as 0") << QByteArray("x\tA\t7z\t\t\t\tQ\t\tabc") << 0 << 0 << 0.0 << QByteArray("A");
        QTest::newRow("unit beyond the table") << QByteArray("1\tA\t5\t\t\t\tD\t\t1.5") << 5 << 0 << 1.5 << QByteArray("A");
        // Fifty Ns in the name column are cut to the 36-byte name width.
        QTest::newRow("name cut to 36") << (QByteArray("1\t") + QByteArray(50, 'N') + "\t3") << 3 << 0 << 0.0 << QByteArray(36, 'N');
        // A comma-separated line. The unit column "4" is taken as the number 4, and +1.25e-1
        // parses as 0.125, so signs and exponents are accepted.
        QTest::newRow("exponent and sign") << QByteArray("1,A,4,,,,4,,+1.25e-1") << 4 << 4 << 0.125 << QByteArray("A");
        QTest::newRow("short fixed-width line") << QByteArray("   1 Apple") << 0 << 0 << 0.0 << QByteArray("Apple");
    }
    void txpOddFields()
    {
        QFETCH(QByteArray, line);
        TempHome home;
        const TPlu p = TxpLine::parse(line, settingsFor(home), QStringLiteral("x.TXP"), 1);
        QTEST(p.lfCode, "lfCode");
        QTEST(p.weightUnit, "weightUnit");
        QTEST(p.tare, "tare");
        QTEST(p.name, "name");
    }

    // Columns 21, 23 and 24 (zero-based) are read only when their settings flags are on. With the
    // flags off, the same line leaves recommendedDays and icePercentage at 0.
    void txpOptionalColumns()
    {
        TempHome home;
        ImageSettings s = settingsFor(home);
        // Twenty-five empty entries, so join gives 24 tabs and every optional column exists even
        // where it is blank.
        QByteArrayList fields(25);
        fields[0] = "1";
        fields[1] = "A";
        fields[2] = "2";
        // The leading space is trimmed before " 30" is read as 30.
        fields[21] = " 30";
        fields[23] = "12.5";
        fields[24] = "0.75";
        const QByteArray line = fields.join('\t');
        TPlu p = TxpLine::parse(line, s, QStringLiteral("x.TXP"), 1);
        QCOMPARE(p.recommendedDays, 0);
        QCOMPARE(p.icePercentage, 0.0);
        // All three flags are set at once: recommended days, ice, and the second-rebate column in
        // field 24.
        s.isShowRecomdays = s.isShowIce = s.isShowDisDecPoint = true;
        p = TxpLine::parse(line, s, QStringLiteral("x.TXP"), 1);
        QCOMPARE(p.recommendedDays, 30);
        QCOMPARE(p.icePercentage, 12.5);
        QCOMPARE(p.secondRebate, 0.75);

        try {
            // A non-number in an ordinary column reads as 0, but a bad recommended-days value
            // throws. The error carries the file name and line number given to parse, and the raw
            // field.
            fields[21] = "3x";
            TxpLine::parse(fields.join('\t'), s, QStringLiteral("shop.TXP"), 9);
            QFAIL("a recommended-days column that is not an integer must stop the conversion");
        } catch (const ImageBuildError& e) {
            QCOMPARE(e.file(), QStringLiteral("shop.TXP"));
            QCOMPARE(e.line(), qint64(9));
            QCOMPARE(e.value(), QByteArray("3x"));
        }
    }

    // format writes the 19 tab-separated columns that parse reads back. Hotkey is 0, the unit is
    // the number 5 rather than a letter, tare and package weight are right-aligned in six
    // characters, and rebate has four decimals, so 1.25 becomes 1.2500. Comparing the parsed
    // record with p checks that no field is lost.
    void txpWriterReadsBack()
    {
        TempHome home;
        TPlu p = apple();
        p.weightUnit = 5;
        p.tare = 1.5;
        p.packageWeight = 0.5;
        p.rebate = 1.25;
        p.messageNumber = 3;
        p.labelType = 64;
        p.unitFlags = 2;
        const QByteArray line = TxpLine::format(p);
        QCOMPARE(line, QByteArray("0\tApple\t1\t123\t7\t1250\t5\t21\t   1.5\t0\t0\t   0.5\t0\t3\t0\t0\t64\t1.2500\t2"));
        QCOMPARE(TxpLine::parse(line, settingsFor(home), QStringLiteral("x.TXP"), 1), p);
    }

    void fivePlusGiveTwoRecords()
    {
        TempHome home;
        // convertText reads the fixture from the temp home, writes five.PLU beside it and returns
        // that path.
        QFile::copy(QStringLiteral(TESSRA_TEST_DATA_DIR "/images/five.TXP"), home.file(QStringLiteral("five.TXP")));
        const ImageSettings s = settingsFor(home);
        const ImageTarget t = targetOf(PluClass::Plu1024);
        const QString pluPath = PluFile::convertText(home.file(QStringLiteral("five.TXP")), s, t);
        QCOMPARE(pluPath, home.file(QStringLiteral("five.PLU")));
        const QByteArray plu = home.read(QStringLiteral("five.PLU"));
        // An 8-byte header, five 160-byte records and three 256-byte information blocks: 8 + 800 +
        // 768 = 1576.
        QCOMPARE(plu.size(), 8 + 5 * 160 + 3 * 256);
        // The header starts with PL and 0xFB; pluFileVersionAndDamage shows that another value in
        // byte 2 is refused. Its last two bytes are 5, 0 here, with five records.
        QCOMPARE(plu.left(8), QByteArray("PL\xFB\x00\x00\x00\x05\x00", 8));

        // build reads five.PLU and writes PLU.USR into the temp home. Five PLUs at four per record
        // need two records.
        QVERIFY(PluImageBuilder(s, t).build(pluPath));
        const QByteArray image = home.read(QStringLiteral("PLU.USR"));
        QCOMPARE(image.size(), 2 * ImageFile::RecordSize);
        // Record header: command 1, then address 0x0200 = 512 with the low byte first. The second
        // record's address is 513.
        QCOMPARE(image.left(3), QByteArray("\x01\x00\x02", 3));
        QCOMPARE(image.mid(261, 3), QByteArray("\x01\x01\x02", 3));
        // Bytes 259 and 260 of each record hold the sum of its first 259 bytes (header plus four
        // slots) as 16 bits, low byte first. Bits above 16 are dropped.
        for (int r = 0; r < 2; ++r) {
            unsigned sum = 0;
            for (int i = 0; i < 259; ++i)
                sum += static_cast<unsigned char>(image[r * 261 + i]);
            QCOMPARE(static_cast<unsigned char>(image[r * 261 + 259]), static_cast<unsigned char>(sum & 0xFF));
            QCOMPARE(static_cast<unsigned char>(image[r * 261 + 260]), static_cast<unsigned char>(sum >> 8));
        }
        // Only the fifth PLU goes into the second record, so its other three slots stay zero.
        for (int s = 1; s < 4; ++s)
            QCOMPARE(slotOf(image, 1, s), QByteArray(64, '\0'));
        // slotFields proves these slot offsets: lfCode 36, rebate 40, price 43, shelf time 48,
        // message 50, package weight 52, package type 55, tare 56 and item code 59. Here lfCode is
        // 1, price is 1250 in BCD, shelf time -5 is 05 80 and tare 0.125 is 00 01 25.
        const QByteArray first = slotOf(image, 0, 0);
        QCOMPARE(first.left(36), QByteArray("Apple").leftJustified(36, ' '));
        QCOMPARE(first.mid(36), QByteArray("\x00\x00\x01" "\x40" "\x00" "\x21" "\x07" "\x00\x00\x12\x50" "\x04" "\x05\x80"
                                            "\x01\x00" "\x00\x00\x00" "\x42" "\x00\x01\x25" "\x00\x00\x00\x01\x23", 28));
        // Item code 1234567 as five BCD bytes.
        QCOMPARE(slotOf(image, 0, 1).mid(59), QByteArray("\x00\x01\x23\x45\x67", 5));
        QCOMPARE(slotOf(image, 0, 2).left(4), QByteArray("Plum"));
        // lfCode 123456 fits in six BCD digits.
        QCOMPARE(slotOf(image, 1, 0).mid(36, 3), QByteArray("\x12\x34\x56", 3));
        QCOMPARE(slotOf(image, 1, 0).at(47), char(0x09));
        QCOMPARE(slotOf(image, 1, 0).mid(56, 3), QByteArray("\x00\x00\x02", 3)); // 1.5 g rounds to even
    }

    // Each probe triple is a record index, a command byte and an address. Plu1024 caps 2000 PLUs
    // at 1024, giving 256 records at addresses 512 to 767. Plu5120 continues past record 255 at
    // address 1024, so record 499 has 1024 + 243 = 1267, and 6000 PLUs cap at 5120, giving 1280
    // records that end at address 2047. NoLimit starts at address 0 with command 11 for record 0
    // and caps 70000 PLUs at 65536, giving 16384 records.
    void addressesByPluClass_data()
    {
        QTest::addColumn<int>("pluClass");
        QTest::addColumn<int>("plus");
        QTest::addColumn<int>("records");
        QTest::addColumn<QList<int>>("probe"); // record index, command, address, ...
        QTest::newRow("1024 takes the first 1024") << int(PluClass::Plu1024) << 2000 << 256 << QList<int> { 0, 1, 512, 255, 1, 767 };
        QTest::newRow("5120 switches to the Ext base") << int(PluClass::Plu5120) << 2000 << 500
                                                       << QList<int> { 0, 1, 512, 255, 1, 767, 256, 1, 1024, 499, 1, 1267 };
        QTest::newRow("5120 takes the first 5120") << int(PluClass::Plu5120) << 6000 << 1280 << QList<int> { 1279, 1, 2047 };
        QTest::newRow("no limit from address 0") << int(PluClass::NoLimit) << 70000 << 16384
                                                 << QList<int> { 0, 11, 0, 1, 1, 1, 16383, 1, 16383 };
    }
    void addressesByPluClass()
    {
        QFETCH(int, pluClass);
        QFETCH(int, plus);
        QFETCH(int, records);
        QFETCH(QList<int>, probe);
        TempHome home;
        // The in-memory builder, so no PLU file or PLU.USR is involved.
        const QByteArray image = PluImage::build(numberedPlus(plus), settingsFor(home), targetOf(PluClass(pluClass)), {});
        QCOMPARE(image.size(), qsizetype(records) * ImageFile::RecordSize);
        for (int i = 0; i < probe.size(); i += 3) {
            const qsizetype at = qsizetype(probe[i]) * ImageFile::RecordSize;
            QCOMPARE(int(static_cast<unsigned char>(image[at])), probe[i + 1]);
            // The address is two bytes, low byte first.
            QCOMPARE(int(static_cast<unsigned char>(image[at + 1])) + 256 * int(static_cast<unsigned char>(image[at + 2])), probe[i + 2]);
        }
    }

    // Each row sets one field of apple and checks the bytes at that field's slot offset. lfCode is
    // BCD while it fits in lfcodeLen 6 digits and binary otherwise: 1234567 = 0x12D687, and
    // lfcodeLen 7 turns 123456 into 0x01E240. Price keeps the last eight BCD digits, so 1234567890
    // gives 34567890. Shelf time and message number are 16-bit little-endian, so 300 = 0x012C,
    // while -5 is 05 80. Tare in kg turns 0.125 into 125 in BCD.
    void slotFields_data()
    {
        QTest::addColumn<QByteArray>("field"); // which PLU field to set
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("lfcodeLen");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("lfcode 123456 as BCD") << QByteArray("lfCode") << 123456.0 << 6 << 36 << QByteArray("\x12\x34\x56", 3);
        QTest::newRow("lfcode 1234567 as binary") << QByteArray("lfCode") << 1234567.0 << 6 << 36 << QByteArray("\x12\xD6\x87", 3);
        QTest::newRow("lfcode length 7 makes it binary") << QByteArray("lfCode") << 123456.0 << 7 << 36 << QByteArray("\x01\xE2\x40", 3);
        QTest::newRow("price 1250") << QByteArray("unitPrice") << 1250.0 << 6 << 43 << QByteArray("\x00\x00\x12\x50", 4);
        QTest::newRow("price keeps 8 digits") << QByteArray("unitPrice") << 1234567890.0 << 6 << 43 << QByteArray("\x34\x56\x78\x90", 4);
        QTest::newRow("shelf time -5") << QByteArray("shelfTime") << -5.0 << 6 << 48 << QByteArray("\x05\x80", 2);
        QTest::newRow("shelf time 300") << QByteArray("shelfTime") << 300.0 << 6 << 48 << QByteArray("\x2C\x01", 2);
        QTest::newRow("tare 0.125 kg") << QByteArray("tare") << 0.125 << 6 << 56 << QByteArray("\x00\x01\x25", 3);
        // Tare in grams rounds halves to even: 2.5 gives 2 and 3.5 gives 4.
        QTest::newRow("tare 2.5 g ties to even") << QByteArray("tareGrams") << 2.5 << 6 << 56 << QByteArray("\x00\x00\x02", 3);
        QTest::newRow("tare 3.5 g ties to even") << QByteArray("tareGrams") << 3.5 << 6 << 56 << QByteArray("\x00\x00\x04", 3);
        // 2.5 kg becomes 2500 in BCD, 00 25 00.
        QTest::newRow("package weight 2.5 kg") << QByteArray("packageWeight") << 2.5 << 6 << 52 << QByteArray("\x00\x25\x00", 3);
        // Package type goes into the high bits of byte 55: 1 gives 0x40, 3 gives 0xC0, 4 gives
        // 0x20 and 5 gives 0xA0.
        QTest::newRow("package type 1") << QByteArray("packageType") << 1.0 << 6 << 55 << QByteArray("\x40", 1);
        QTest::newRow("package type 3") << QByteArray("packageType") << 3.0 << 6 << 55 << QByteArray("\xC0", 1);
        QTest::newRow("package type 4") << QByteArray("packageType") << 4.0 << 6 << 55 << QByteArray("\x20", 1);
        QTest::newRow("package type 5") << QByteArray("packageType") << 5.0 << 6 << 55 << QByteArray("\xA0", 1);
        // The rebate is rounded rather than truncated, so 2.9999999999 gives 3. A negative rebate
        // is stored as a signed byte: -2.5 gives 0xFE = -2.
        QTest::newRow("rebate integer part") << QByteArray("rebate") << 2.9999999999 << 6 << 40 << QByteArray("\x03", 1);
        QTest::newRow("negative rebate") << QByteArray("rebate") << -2.5 << 6 << 40 << QByteArray("\xFE", 1);
        QTest::newRow("message number high byte") << QByteArray("messageNumber") << 300.0 << 6 << 50 << QByteArray("\x2C\x01", 2);
    }
    void slotFields()
    {
        QFETCH(QByteArray, field);
        QFETCH(double, value);
        QFETCH(int, lfcodeLen);
        QFETCH(int, offset);
        QFETCH(QByteArray, expected);
        TempHome home;
        ImageSettings s = settingsFor(home);
        // lfcodeLen is the only setting the rows vary; every field a row does not name keeps
        // apple's value.
        s.lfcodeLen = lfcodeLen;
        TPlu p = apple();
        if (field == "lfCode") p.lfCode = int(value);
        if (field == "unitPrice") p.unitPrice = int(value);
        if (field == "shelfTime") p.shelfTime = int(value);
        if (field == "tare") p.tare = value;
        // Switching apple's unit 4 to 1 is what makes these rows read the tare in grams.
        if (field == "tareGrams") {
            p.weightUnit = 1;
            p.tare = value;
        }
        if (field == "packageWeight") p.packageWeight = value;
        if (field == "packageType") p.packageType = int(value);
        if (field == "rebate") p.rebate = value;
        if (field == "messageNumber") p.messageNumber = int(value);
        QCOMPARE(slotFor(p, s).mid(offset, expected.size()), expected);
    }

    void iceTareAndSecondMessage()
    {
        TempHome home;
        ImageSettings s = settingsFor(home);
        TPlu p = apple();
        p.tare = 0.125;
        p.icePercentage = 2.5; // round(25) × 16384 = 409600
        p.messageNumber = 0x1234;
        p.secondMessageNumber = 9;
        // With isShowIce on, the tare bytes stop holding BCD 00 01 25 and hold the binary sum
        // 409725 = 0x06407D. With useMessage2 on, the message field keeps only the low byte 0x34
        // of 0x1234, and the second message 9 takes the other byte.
        s.isShowIce = true;
        s.useMessage2 = true;
        const QByteArray slot = slotFor(p, s);
        QCOMPARE(slot.mid(56, 3), QByteArray("\x7D\x40\x06", 3)); // 125 + 409600, little-endian
        QCOMPARE(slot.mid(50, 2), QByteArray("\x34\x09", 2));
    }

    // Checks the 36-byte name area and the item code bytes at 59 under each layout. Under SRI
    // LANKA the ten-character item code is split: its first five characters end the name area
    // after 30 name bytes, and its last five, 6789A, sit at 59. Recommended days take the last two
    // bytes of the name area and the second-rebate setting takes the last five. A name width of 24
    // leaves 30 name bytes, then 0xFF and zeros.
    void nameAreaVariants_data()
    {
        QTest::addColumn<QByteArray>("languageCode");
        QTest::addColumn<bool>("recommendedDays");
        QTest::addColumn<bool>("disDecPoint");
        QTest::addColumn<int>("nameWidth");
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("area");
        QTest::addColumn<QByteArray>("itemCodeBytes");
        const QByteArray name36 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
        QTest::newRow("sri lanka") << QByteArray("SRI LANKA") << true << true << 36 << QByteArray("Tea")
                                   << QByteArray("Tea").leftJustified(30, ' ') + "12345\x01" << QByteArray("6789A");
        QTest::newRow("recommended days") << QByteArray("ENGLISH") << true << true << 36 << name36
                                          << name36.left(34) + "\xA1\x2C" << QByteArray("\x00\x00\x00\x01\x23", 5);
        QTest::newRow("second rebate value") << QByteArray("ENGLISH") << false << true << 36 << name36
                                             << name36.left(31) + QByteArray("\x88\x13\x00\x13\x88", 5) << QByteArray("\x00\x00\x00\x01\x23", 5);
        QTest::newRow("width 36") << QByteArray("ENGLISH") << false << false << 36 << name36 << name36
                                  << QByteArray("\x00\x00\x00\x01\x23", 5);
        QTest::newRow("other width") << QByteArray("ENGLISH") << false << false << 24 << name36
                                     << name36.left(30) + QByteArray("\xFF\x00\x00\x00\x00\x00", 6) << QByteArray("\x00\x00\x00\x01\x23", 5);
        // An empty name under SRI LANKA gives 36 NUL bytes rather than spaces, and the item code
        // tail still goes to 59.
        QTest::newRow("empty name under sri lanka") << QByteArray("SRI LANKA") << false << false << 36 << QByteArray()
                                                    << QByteArray(36, '\0') << QByteArray("6789A");
    }
    void nameAreaVariants()
    {
        QFETCH(QByteArray, languageCode);
        QFETCH(bool, recommendedDays);
        QFETCH(bool, disDecPoint);
        QFETCH(int, nameWidth);
        QFETCH(QByteArray, name);
        TempHome home;
        ImageSettings s = settingsFor(home);
        s.languageCode = languageCode;
        s.isShowRecomdays = recommendedDays;
        s.isShowDisDecPoint = disDecPoint;
        ImageTarget t;
        t.nameWidth = nameWidth;
        TPlu p = apple();
        p.name = name;
        // These values are set for every row, so a row shows them only when its settings give them
        // room in the name area.
        p.recommendedDays = 300;
        p.secondRebate = 0.5;
        p.rebate = 1.5;
        // Only SRI LANKA rows get a ten-character item code; the others keep apple's 123.
        if (languageCode == "SRI LANKA")
            p.itemCode = "123456789A";
        const QByteArray slot = slotFor(p, s, t);
        QTEST(slot.left(36), "area");
        QTEST(slot.mid(59), "itemCodeBytes");
    }

    // A PLU file with another version byte is refused by returning false, while a damaged one
    // throws ImageBuildError. Neither case replaces an existing PLU.USR.
    void pluFileVersionAndDamage()
    {
        TempHome home;
        const ImageSettings s = settingsFor(home);
        const ImageTarget t;
        QByteArray good = PluFile::encode(numberedPlus(5), {});
        home.write(QStringLiteral("good.PLU"), good);

        QByteArray otherVersion = good;
        // Byte 2 holds 0xFB in a file that encode writes.
        otherVersion[2] = char(250);
        home.write(QStringLiteral("v250.PLU"), otherVersion);
        QVERIFY(!PluImageBuilder(s, t).build(home.file(QStringLiteral("v250.PLU"))));
        // This is checked before the good build, so a PLU.USR here could only have come from the
        // refused file.
        QVERIFY(!QFile::exists(home.file(QStringLiteral("PLU.USR"))));

        QVERIFY(PluImageBuilder(s, t).build(home.file(QStringLiteral("good.PLU"))));
        const QByteArray before = home.read(QStringLiteral("PLU.USR"));
        QCOMPARE(before.size(), 2 * 261);

        // The cases: cut 17 bytes into the third record (8 + 320 + 17), one byte short of the last
        // information block, the wrong magic, empty, and a six-byte header whose count FFFF runs
        // past the end.
        const QList<std::pair<const char*, QByteArray>> damaged = {
            { "cut in a record", good.left(8 + 2 * 160 + 17) },
            { "cut in the information blocks", good.left(good.size() - 1) },
            { "not a PLU file", "XX" + good.mid(2) },
            { "empty", QByteArray() },
            { "message count beyond the end", QByteArray("PL\xFB\x00\xFF\xFF", 6) },
        };
        for (const auto& [what, bytes] : damaged) {
            home.write(QStringLiteral("bad.PLU"), bytes);
            QVERIFY_THROWS_EXCEPTION(ImageBuildError, PluImageBuilder(s, t).build(home.file(QStringLiteral("bad.PLU"))));
            // The image built from the good file must survive each failed build byte for byte.
            QVERIFY2(home.read(QStringLiteral("PLU.USR")) == before, what);
        }
    }

    void infoBlocks_data()
    {
        QTest::addColumn<QByteArray>("languageCode");
        QTest::addColumn<QByteArray>("kind");
        QTest::addColumn<int>("lines");
        QTest::addColumn<QByteArrayList>("blocks");
        QTest::newRow("three lines") << QByteArray("ENGLISH") << QByteArray("LP") << 3
                                     << QByteArrayList { "", "L1", "L2\r\nL3" };
        QTest::newRow("two lines") << QByteArray("CHINESE") << QByteArray("LS") << 2 << QByteArrayList { "", "L1", "L2" };
        QTest::newRow("brazil LP by eight") << QByteArray("BRAZIL") << QByteArray("LP") << 17
                                            << QByteArrayList { "L1\r\nL2\r\nL3\r\nL4\r\nL5\r\nL6\r\nL7\r\nL8",
                                                                "L9\r\nL10\r\nL11\r\nL12\r\nL13\r\nL14\r\nL15\r\nL16", "" };
        QTest::newRow("australia LS as usual") << QByteArray("AUSTRALIA") << QByteArray("LS") << 1 << QByteArrayList { "", "L1", "" };
    }
    void infoBlocks()
    {
        QFETCH(QByteArray, languageCode);
        QFETCH(QByteArray, kind);
        QFETCH(int, lines);
        QFETCH(QByteArrayList, blocks);
        TempHome home;
        ImageSettings s = settingsFor(home);
        s.languageCode = languageCode;
        ImageTarget t;
        t.scaleKind = kind;
        QByteArray info;
        for (int i = 1; i <= lines; ++i)
            info += "L" + QByteArray::number(i) + "\r\n";
        home.write(QStringLiteral("shop.info"), info);
        home.write(QStringLiteral("shop.TXP"), "1\tA\t1\r\n");
        // home.read takes a name within the temp home, so only the file name of the returned path
        // is passed.
        const QByteArray plu = home.read(QFileInfo(PluFile::convertText(home.file(QStringLiteral("shop.TXP")), s, t)).fileName());
        for (int k = 0; k < 3; ++k)
            QCOMPARE(plu.mid(8 + 160 + 256 * k, 256), blocks[k].leftJustified(256, '\0'));
    }

    void textFilesThatStopTheConversion()
    {
        TempHome home;
        const ImageSettings s = settingsFor(home);
        QByteArray many;
        for (int i = 1; i <= 70000; ++i)
            many += QByteArray::number(i % 10) + "\tA\t" + QByteArray::number(i) + "\n";
        home.write(QStringLiteral("many.TXP"), many);
        try {
            PluFile::convertText(home.file(QStringLiteral("many.TXP")), s, {});
            QFAIL("65536 PLUs do not fit a PLU file");
        } catch (const ImageBuildError& e) {
            QCOMPARE(e.line(), qint64(65536));
            QVERIFY(e.message().startsWith(home.file(QStringLiteral("many.TXP")) + QStringLiteral(":65536: ")));
        }
        QVERIFY(!QFile::exists(home.file(QStringLiteral("many.PLU"))));
    }

    // Text that is not a sensible PLU list still converts without throwing. Both lines around the
    // 1 MB field become records, and junk bytes give one record per non-blank line. Empty or
    // all-blank text gives no records.
    void junkTextGivesRecordsNotCrashes_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("records");
        QTest::newRow("1 MB line") << (QByteArray("1\t") + QByteArray(1 << 20, 'x') + "\t5\n2\tB\t6") << 2;
        QByteArray junk;
        // Bytes 1 to 255: a NUL byte refuses the file (see textThatIsNotTextIsRefused).
        for (int i = 0; i < 4096; ++i)
            junk += char(1 + (i * 7919) % 255);
        // The byte values step by 7919 modulo 255, plus 1, so they stay within 1 to 255 and never
        // hit NUL. The expected count is the number of non-blank lines.
        QTest::newRow("binary junk") << junk << nonBlankLines(junk);
        QTest::newRow("empty") << QByteArray() << 0;
        QTest::newRow("only blank lines") << QByteArray("\r\n \t\r\n\n\r") << 0;
    }
    void junkTextGivesRecordsNotCrashes()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, records);
        TempHome home;
        const ImageSettings s = settingsFor(home);
        home.write(QStringLiteral("junk.TXP"), text);
        const QString plu = PluFile::convertText(home.file(QStringLiteral("junk.TXP")), s, {});
        const PluFileContent content = PluFile::read(plu);
        QCOMPARE(content.plus.size(), qsizetype(records));
        // Building succeeds even when there are no records.
        QVERIFY(PluImageBuilder(s, {}).build(plu));
        // Four PLUs per record, rounded up, at 261 bytes each: 2 PLUs give one record, and none
        // give an empty PLU.USR.
        QCOMPARE(home.read(QStringLiteral("PLU.USR")).size(), qsizetype((records + 3) / 4) * 261);
    }

    // A PLU text holding a NUL byte is no text: it is refused with its line, and said to be
    // UTF-16 when it looks like UTF-16 saved without its byte-order mark.
    void textThatIsNotTextIsRefused_data()
    {
        // key names the reason for refusal, and line is where it was found.
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<int>("line");
        // The explicit length 19 keeps the embedded NUL and the text after it; the plain char*
        // constructor would stop at the NUL.
        QTest::newRow("NUL in the third line") << QByteArray("1\tA\t5\n2\tB\t6\n3\tC\0\t7\n", 19) << QByteArray(FileRead::NulByteKey) << 3;
        QByteArray utf16;
        // Each ASCII byte is followed by a zero byte, which is UTF-16LE with no FF FE mark in
        // front.
        for (const char c : QByteArray("1\tApple\t5\r\n"))
            utf16 += QByteArray(1, c) + '\0';
        QTest::newRow("UTF-16 without its mark") << utf16 << QByteArray(FileRead::Utf16WithoutMarkKey) << 1;
    }
    void textThatIsNotTextIsRefused()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, key);
        QFETCH(int, line);
        TempHome home;
        home.write(QStringLiteral("bad.TXP"), text);
        try {
            PluFile::convertText(home.file(QStringLiteral("bad.TXP")), settingsFor(home), {});
            QFAIL("a file that is no text was converted");
        } catch (const ImageBuildError& error) {
            QCOMPARE(error.key(), key);
            QCOMPARE(error.line(), qint64(line));
            QCOMPARE(error.file(), home.file(QStringLiteral("bad.TXP")));
        }
        // A refused text leaves no PLU file.
        QVERIFY(!QFile::exists(home.file(QStringLiteral("bad.PLU"))));
    }

    // The same PLU text saved as UTF-16 with its byte-order mark gives the same PLU file.
    void utf16WithItsMarkIsDecoded()
    {
        TempHome home;
        const QByteArray text = "1\tApple\t5\t1250\r\n2\tPear\t6\t990\r\n";
        // FF FE is the UTF-16 little-endian byte-order mark; the loop then adds each ASCII byte
        // followed by a zero byte.
        QByteArray utf16("\xFF\xFE", 2);
        for (const char c : text)
            utf16 += QByteArray(1, c) + '\0';
        home.write(QStringLiteral("plain.TXP"), text);
        home.write(QStringLiteral("wide.TXP"), utf16);
        const ImageSettings s = settingsFor(home);
        const QByteArray plain = home.read(QFileInfo(PluFile::convertText(home.file(QStringLiteral("plain.TXP")), s, {})).fileName());
        const QByteArray wide = home.read(QFileInfo(PluFile::convertText(home.file(QStringLiteral("wide.TXP")), s, {})).fileName());
        QCOMPARE(PluFile::read(home.file(QStringLiteral("wide.PLU"))).plus.size(), qsizetype(2));
        // Decoding must yield the same two records and the same bytes as the plain file.
        QCOMPARE(wide, plain);
    }
};

// QTEST_MAIN supplies main(). The .moc include is needed because the Q_OBJECT class is declared in
// this .cpp.
QTEST_MAIN(TestPluImage)
#include "tst_pluimage.moc"
