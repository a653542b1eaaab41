/*
 * Checks SaleRecord::decode, which turns one 128-byte sale record from a scale into a TNewAccount.
 * It covers the Standard, Kestrel and Singapore layouts and the AccountDecoding options for PLU
 * length, price decimals, name width and Chinese name codes. Each test starts from appleRecord()
 * and overwrites single fields through SaleRecordBytes' chained byte() and at() calls, so each
 * expectation isolates one offset. The rest cover SaleRecord::isTaken, which decides per layout
 * whether a decoded record counts, layoutFor, which maps a country and a flag to a layout, and
 * isBlank for empty slots.
 */
#include "SaleRecordBytes.h"

#include "sales/AccountTime.h"
#include "sales/SaleRecord.h"

#include "TestImageSettings.h"

#include <QTest>

// Lets AccountLayout serve as a column type in the data-driven tests.
Q_DECLARE_METATYPE(AccountLayout)

namespace {

// Converts a calendar time to the double that decode stores in saletime and OnlineTime; the
// dereference relies on encode accepting the date, which every call here gives it.
double at(int year, int month, int day, int hour, int minute, int second = 0)
{
    return *AccountTime::encode({ year, month, day, hour, minute, second });
}

// The defaults decode as a Standard-layout scale with default options, the case most tests check.
TNewAccount decoded(const SaleRecordBytes& record, AccountLayout layout = AccountLayout::Standard, AccountDecoding decoding = {})
{
    return SaleRecord::decode(record.bytes, layout, decoding);
}

} // namespace

class TestSaleRecord : public QObject
{
    Q_OBJECT
private slots:
    void standardRecord()
    {
        const TNewAccount a = decoded(appleRecord());
        QCOMPARE(a.user, 123);
        QCOMPARE(a.lfcode, 1234);
        QCOMPARE(a.UnitPrice, 12.5);
        QCOMPARE(a.TotalPrice, 31.25);
        QCOMPARE(a.WeightUnit, 4);
        QCOMPARE(a.Clerk, 3);
        QCOMPARE(a.Weight, 2.5);
        QCOMPARE(a.saletime, at(2024, 3, 15, 14, 35));
        QCOMPARE(a.rebate, 5);
        QCOMPARE(a.OnlineTime, at(2024, 3, 15, 14, 36));
        QCOMPARE(a.quantity, 1);
        QCOMPARE(a.PluName, QByteArray("Apple"));
        // Pack weight and serial number are only filled by the Kestrel layout, so a Standard
        // record leaves them zero.
        QCOMPARE(a.PackWeight, 0.0);
        QCOMPARE(a.SerialNum, 0);
    }

    // The unit byte: unit in the low nibble (13 and above read as kg), clerk in the high one (15
    // reads as 0); the weight's divisor follows the unit.
    void unitClerkAndWeight_data()
    {
        QTest::addColumn<int>("unitByte");
        QTest::addColumn<int>("rawWeight");
        QTest::addColumn<int>("unit");
        QTest::addColumn<int>("clerk");
        QTest::addColumn<double>("weight");
        // 0x14 splits into unit 4 in the low nibble and clerk 1 in the high one; kg divides the
        // raw weight by 1000, so 1234 becomes 1.234.
        QTest::newRow("kg, clerk 1") << 0x14 << 1234 << 4 << 1 << 1.234;
        QTest::newRow("0xF4: kg, clerk 0") << 0xF4 << 500 << 4 << 0 << 0.5;
        QTest::newRow("unit 13 reads as kg") << 0x2D << 1500 << 4 << 2 << 1.5;
        QTest::newRow("unit 15 reads as kg") << 0x0F << 20 << 4 << 0 << 0.02;
        QTest::newRow("50g counts as it is") << 0x00 << 7 << 0 << 0 << 7.0;
        QTest::newRow("10g: times 10") << 0x02 << 12 << 2 << 0 << 120.0;
        QTest::newRow("100g: times 100") << 0x03 << 12 << 3 << 0 << 1200.0;
        QTest::newRow("oz: tenths") << 0x05 << 125 << 5 << 0 << 12.5;
        // 65535, the largest 16-bit raw weight, decodes to 65.535.
        QTest::newRow("lb: thousandths") << 0x06 << 65535 << 6 << 0 << 65.535;
        QTest::newRow("pcs(g): thousandths") << 0x09 << 3000 << 9 << 0 << 3.0;
        // 0x1C splits into unit 12 and clerk 1.
        QTest::newRow("pcs(lb): thousandths") << 0x1C << 2000 << 12 << 1 << 2.0;
    }
    void unitClerkAndWeight()
    {
        QFETCH(int, unitByte);
        QFETCH(int, rawWeight);
        SaleRecordBytes r = appleRecord();
        // The raw weight is big-endian in a sale record: high byte at 16, low byte at 17.
        r.byte(15, static_cast<quint8>(unitByte)).byte(16, static_cast<quint8>(rawWeight >> 8)).byte(17, static_cast<quint8>(rawWeight & 0xFF));
        const TNewAccount a = decoded(r);
        QTEST(a.WeightUnit, "unit");
        QTEST(a.Clerk, "clerk");
        QTEST(a.Weight, "weight");
    }

    void pluNumber_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("lfcodeLen");
        QTest::addColumn<int>("lfcode");
        // With lfcodeLen 6 the three bytes at offset 3 are six BCD digits, so 12 34 56 reads as
        // 123456.
        QTest::newRow("BCD") << QByteArray("\x12\x34\x56") << 6 << 123456;
        // With lfcodeLen 7 the same bytes are one binary number: 0x0186A0 = 100000.
        QTest::newRow("LfcodeLen 7: binary") << QByteArray("\x01\x86\xA0") << 7 << 100000;
        // Read as BCD instead, the digits 0 1 8 6 A 0 give 018600, because the A nibble counts as
        // 0.
        QTest::newRow("LfcodeLen 6: nibble A counts as 0") << QByteArray("\x01\x86\xA0") << 6 << 18600;
        // Two leading 0xAA bytes switch to the binary reading even at lfcodeLen 6.
        QTest::newRow("AA AA: binary") << QByteArray("\xAA\xAA\x01") << 6 << 0xAAAA01;
        QTest::newRow("garbage BCD") << QByteArray("\xFF\xFF\xFF") << 6 << 0;
    }
    void pluNumber()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, lfcodeLen);
        AccountDecoding decoding;
        decoding.lfcodeLen = lfcodeLen;
        QTEST(decoded(appleRecord().at(3, bytes), AccountLayout::Standard, decoding).lfcode, "lfcode");
    }

    void money_data()
    {
        QTest::addColumn<QByteArray>("unitPrice");
        QTest::addColumn<QByteArray>("totalPrice");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<double>("unit");
        QTest::addColumn<double>("total");
        // Unit price is four BCD bytes at offset 6 and total five at offset 10; 1250 divided by 10
        // to the power priceDecimals gives 12.5, 125 or 1250.
        QTest::newRow("2 decimals") << QByteArray("\x00\x00\x12\x50", 4) << QByteArray("\x00\x00\x00\x31\x25", 5) << 2 << 12.5 << 31.25;
        QTest::newRow("1 decimal") << QByteArray("\x00\x00\x12\x50", 4) << QByteArray("\x00\x00\x00\x31\x25", 5) << 1 << 125.0 << 312.5;
        QTest::newRow("no decimals") << QByteArray("\x00\x00\x12\x50", 4) << QByteArray("\x00\x00\x00\x31\x25", 5) << 0 << 1250.0 << 3125.0;
        // 1F A5 reads digit by digit as 1 0 0 5, so 1005 at two decimals is 10.05; the all-0xFF
        // total reads as zero.
        QTest::newRow("nibbles above 9 count as 0") << QByteArray("\x00\x00\x1F\xA5", 4) << QByteArray("\xFF\xFF\xFF\xFF\xFF", 5) << 2 << 10.05 << 0.0;
        // 9999999999 is beyond the 32-bit range, so this row fails if the digits are summed in a
        // 32-bit integer.
        QTest::newRow("ten digits do not wrap") << QByteArray("\x99\x99\x99\x99", 4) << QByteArray("\x99\x99\x99\x99\x99", 5) << 2 << 999999.99
                                                 << 99999999.99;
    }
    void money()
    {
        QFETCH(QByteArray, unitPrice);
        QFETCH(QByteArray, totalPrice);
        QFETCH(int, decimals);
        AccountDecoding decoding;
        decoding.priceDecimals = decimals;
        const TNewAccount a = decoded(appleRecord().at(6, unitPrice).at(10, totalPrice), AccountLayout::Standard, decoding);
        QTEST(a.UnitPrice, "unit");
        QTEST(a.TotalPrice, "total");
    }

    // Month, day, hour, minute, (seconds,) year: an impossible combination is the value 0.
    void dates_data()
    {
        QTest::addColumn<AccountLayout>("layout");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("expected");
        const AccountLayout standard = AccountLayout::Standard;
        const AccountLayout kestrel = AccountLayout::Kestrel;
        // Six bytes from offset 18 (Standard) or 22 (Kestrel): BCD month, day, hour and minute, a
        // seconds byte, then the BCD year within the century.
        QTest::newRow("valid") << standard << QByteArray("\x12\x31\x23\x59\x00\x99", 6) << QByteArray("2099-12-31 23:59:00");
        // Standard records take seconds as 0, so 0x3B in the fifth byte changes nothing.
        QTest::newRow("standard ignores byte 5") << standard << QByteArray("\x01\x02\x03\x04\x3B\x25", 6) << QByteArray("2025-01-02 03:04:00");
        QTest::newRow("leap day") << standard << QByteArray("\x02\x29\x00\x00\x00\x24", 6) << QByteArray("2024-02-29 00:00:00");
        // 2023 has no 29 February, so the date is rejected.
        QTest::newRow("no leap day") << standard << QByteArray("\x02\x29\x00\x00\x00\x23", 6) << QByteArray();
        QTest::newRow("month 13") << standard << QByteArray("\x13\x01\x00\x00\x00\x23", 6) << QByteArray();
        QTest::newRow("hour 24") << standard << QByteArray("\x01\x01\x24\x00\x00\x23", 6) << QByteArray();
        QTest::newRow("all 0xFF") << standard << QByteArray("\xFF\xFF\xFF\xFF\xFF\xFF", 6) << QByteArray();
        QTest::newRow("all zero") << standard << QByteArray(6, '\0') << QByteArray();
        // The Kestrel seconds byte is binary, not BCD: 0x3B is 59.
        QTest::newRow("seconds") << kestrel << QByteArray("\x01\x02\x03\x04\x3B\x25", 6) << QByteArray("2025-01-02 03:04:59");
        // 0xC5 masked with 0x3F leaves 5.
        QTest::newRow("seconds take the low 6 bits") << kestrel << QByteArray("\x01\x02\x03\x04\xC5\x25", 6) << QByteArray("2025-01-02 03:04:05");
        // 0x3C is 60, outside 0 to 59, so the whole date is rejected.
        QTest::newRow("second 60") << kestrel << QByteArray("\x01\x02\x03\x04\x3C\x25", 6) << QByteArray();
    }
    void dates()
    {
        QFETCH(AccountLayout, layout);
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, expected);
        const TNewAccount a = decoded(appleRecord().at(layout == AccountLayout::Standard ? 18 : 22, bytes), layout);
        // An empty expectation stands for a rejected date, which decode leaves as 0.0.
        if (expected.isEmpty())
            QCOMPARE(a.saletime, 0.0);
        else
            QCOMPARE(AccountTime::formatDatabase(a.saletime), expected);
    }

    void names_data()
    {
        QTest::addColumn<QByteArray>("field");
        QTest::addColumn<int>("nameWidth");
        QTest::addColumn<QByteArray>("expected");
        // The name field starts at offset 32 and holds at most 36 bytes.
        QTest::newRow("trailing spaces of the 36 bytes go") << QByteArray("Apple").leftJustified(36, ' ') << 36 << QByteArray("Apple");
        QTest::newRow("inner spaces stay") << QByteArray("Red  apple ").leftJustified(36, ' ') << 36 << QByteArray("Red  apple");
        QTest::newRow("no terminator: all 36 bytes") << QByteArray(36, 'x') << 36 << QByteArray(36, 'x');
        // The zero byte ends the name, so the bytes after it are dropped.
        QTest::newRow("ends at the first zero") << QByteArray("Pear\0junk", 9) << 36 << QByteArray("Pear");
        QTest::newRow("narrow scale: only its width") << QByteArray("Lemon juice") << 5 << QByteArray("Lemon");
        // A nameWidth above 36 is capped at 36.
        QTest::newRow("width above 36 reads 36") << QByteArray(40, 'y') << 40 << QByteArray(36, 'y');
        // Bytes past 36 are not read even though the field written is 40 long.
        QTest::newRow("name bytes beyond 36 are not part of it") << QByteArray(36, 'z') + "tail" << 36 << QByteArray(36, 'z');
    }
    void names()
    {
        QFETCH(QByteArray, field);
        QFETCH(int, nameWidth);
        SaleRecordBytes r = appleRecord();
        // Zeroing bytes 32 to 127 first means the only name bytes are the field's, and any field
        // shorter than 96 bytes is followed by a zero.
        r.at(32, QByteArray(96, '\0')).at(32, field);
        AccountDecoding decoding;
        decoding.nameWidth = nameWidth;
        QTEST(decoded(r, AccountLayout::Standard, decoding).PluName, "expected");
    }

    // On a Chinese installation, byte pairs from 0xA0 on are scale codes: LFZK positions, user-font
    // positions, or GBK itself on scales that keep it.
    void chineseNames_data()
    {
        QTest::addColumn<int>("pluClass");
        QTest::addColumn<QByteArray>("languageCode");
        QTest::addColumn<QByteArray>("field");
        QTest::addColumn<QByteArray>("expected");
        // The LFZK list passed to ScaleCodeMap translates LFZK positions; fifth is the GBK pair
        // held at its index 5.
        const QList<quint16> lfzk = fixtureLfzkList();
        // Splits a 16-bit code into its high and low byte, high byte first.
        auto gbk = [](quint16 c) { return QByteArray(1, static_cast<char>(c >> 8)) + QByteArray(1, static_cast<char>(c & 0xFF)); };
        const QByteArray fifth = gbk(lfzk.at(5));
        // Under the 5120 class 0xA005 is LFZK index 5, while the plain A and B around it pass
        // through unchanged.
        QTest::newRow("5120: LFZK 0xA005") << int(PluClass::Plu5120) << QByteArray("CHINESE") << QByteArray("A\xA0\x05" "B") << "A" + fifth + "B";
        // The 1024 class numbers the same LFZK entry as 0xA721, so both rows expect the same pair.
        QTest::newRow("1024: LFZK 0xA721") << int(PluClass::Plu1024) << QByteArray("CHINESE") << QByteArray("\xA7\x21") << fifth;
        // User-font codes map onto the list passed to ScaleCodeMap, { 0xB0A1, 0xB0A2 }: 0xB347
        // under 5120 and 0xA001 under 1024 both give its second entry.
        QTest::newRow("5120: user font 0xB347") << int(PluClass::Plu5120) << QByteArray("CHINESE") << QByteArray("\xB3\x47") << QByteArray("\xB0\xA2");
        QTest::newRow("1024: user font 0xA001") << int(PluClass::Plu1024) << QByteArray("CHINESE") << QByteArray("\xA0\x01") << QByteArray("\xB0\xA2");
        // Only the lead byte 0xC0 is expected, untranslated.
        QTest::newRow("code of no character stays") << int(PluClass::Plu5120) << QByteArray("CHINESE") << QByteArray("\xC0\x00\xC1\x41", 4)
                                                    << QByteArray("\xC0");
        QTest::newRow("no limit: GBK as it is") << int(PluClass::NoLimit) << QByteArray("CHINESE") << QByteArray("\xA0\x05") << QByteArray("\xA0\x05");
        QTest::newRow("other language: bytes as they are") << int(PluClass::Plu5120) << QByteArray("ENGLISH") << QByteArray("\xA0\x05\xE9")
                                                           << QByteArray("\xA0\x05\xE9");
        // 0xA0 is the 36th and last byte read, so no second byte follows and it is kept as it is.
        QTest::newRow("lone lead byte at the end stays") << int(PluClass::Plu5120) << QByteArray("CHINESE") << QByteArray(35, 'a') + "\xA0"
                                                         << QByteArray(35, 'a') + "\xA0";
    }
    void chineseNames()
    {
        QFETCH(int, pluClass);
        QFETCH(QByteArray, languageCode);
        QFETCH(QByteArray, field);
        SaleRecordBytes r = appleRecord();
        r.at(32, QByteArray(96, '\0')).at(32, field);
        AccountDecoding decoding;
        // The test maps the language code to the chineseNames flag, which is true only for
        // CHINESE.
        decoding.chineseNames = languageCode == "CHINESE";
        decoding.codes = ScaleCodeMap(fixtureLfzkList(), { 0xB0A1, 0xB0A2 }, static_cast<PluClass>(pluClass), false);
        QTEST(decoded(r, AccountLayout::Standard, decoding).PluName, "expected");
    }

    void kestrelRecord()
    {
        SaleRecordBytes r = appleRecord();
        // 0xF6 gives unit 6 (lb), and the high nibble is not read as a clerk in this layout.
        r.byte(15, 0xF6) // clerk nibble unused, lb
            .at(16, QByteArray("\x04\xD2", 2)) // 1.234 lb
            .at(18, QByteArray("\x03\xE8", 2)) // pack 1.000
            .at(20, QByteArray("\x00\x32", 2)) // error 0.050
            .at(22, QByteArray("\x07\x04\x09\x30\x2A\x24", 6))
            .at(28, QByteArray("\x30\x39", 2));
        // From the fields set above: 0x04D2 = 1234 lb thousandths is 1.234, pack 0x03E8 = 1000 is
        // 1.0, error 0x32 = 50 is 0.05, binary seconds 0x2A = 42, serial 0x3039 = 12345.
        const TNewAccount a = decoded(r, AccountLayout::Kestrel);
        QCOMPARE(a.WeightUnit, 6);
        QCOMPARE(a.Weight, 1.234);
        QCOMPARE(a.PackWeight, 1.0);
        QCOMPARE(a.ErrorWeight, 0.05);
        QCOMPARE(AccountTime::formatDatabase(a.saletime), QByteArray("2024-07-04 09:30:42"));
        QCOMPARE(a.SerialNum, 12345);
        // Clerk, rebate, quantity and online time are not read in this layout and stay zero.
        QCOMPARE(a.Clerk, 0);
        QCOMPARE(a.rebate, 0);
        QCOMPARE(a.quantity, 0);
        QCOMPARE(a.OnlineTime, 0.0);
        QCOMPARE(a.PluName, QByteArray("Apple"));
    }

    void singaporeRecords_data()
    {
        QTest::addColumn<QByteArray>("plu");
        QTest::addColumn<int>("roundingByte");
        QTest::addColumn<double>("unitPrice");
        QTest::addColumn<int>("deptId");
        QTest::addColumn<double>("sgst");
        QTest::addColumn<double>("cgst");
        QTest::addColumn<double>("rounding");
        QTest::newRow("item") << QByteArray("\x00\x12\x34", 3) << 0x85 << 12.5 << 7 << 0.0 << 0.0 << 0.0;
        // PLU 99 00 00 marks a ticket total: its four bytes at 6 are read as binary SGST 0x0133 =
        // 3.07 and CGST 0x0096 = 1.50 instead of a unit price.
        QTest::newRow("total, rounding up") << QByteArray("\x99\x00\x00", 3) << 0x85 << 0.0 << 0 << 3.07 << 1.5 << 0.05;
        // 0x85 and 0x05 differ only in the top bit, which gives the rounding its sign in these
        // rows: 0.05 up, 0.05 down.
        QTest::newRow("total, rounding down") << QByteArray("\x99\x00\x00", 3) << 0x05 << 0.0 << 0 << 3.07 << 1.5 << -0.05;
        QTest::newRow("total, no rounding") << QByteArray("\x99\x00\x00", 3) << 0x00 << 0.0 << 0 << 3.07 << 1.5 << 0.0;
    }
    void singaporeRecords()
    {
        QFETCH(QByteArray, plu);
        QFETCH(int, roundingByte);
        SaleRecordBytes r = appleRecord();
        r.at(3, plu)
            .at(6, QByteArray("\x01\x33\x00\x96", 4)) // SGST 3.07, CGST 1.50 on a total
            .at(18, QByteArray("\x03\x15\x14\x35\x07\x24", 6))
            .at(25, QByteArray("\x00\x2A", 2))
            .byte(27, static_cast<quint8>(roundingByte))
            .byte(30, 7)
            .byte(31, 2);
        // Item rows get a BCD unit price of 12.50 back in place of the tax bytes.
        if (plu != QByteArray("\x99\x00\x00", 3))
            r.at(6, QByteArray("\x00\x00\x12\x50", 4));
        const TNewAccount a = decoded(r, AccountLayout::Singapore);
        QTEST(a.UnitPrice, "unitPrice");
        // Byte 30 is read as the department only on items; the total row expects 0.
        QTEST(a.DeptId, "deptId");
        QTEST(a.SGSTAmount, "sgst");
        QTEST(a.CGSTAmount, "cgst");
        QTEST(a.GstRounding, "rounding");
        // Serial 0x002A at 25, quantity from byte 31, and the binary seconds byte 7 in the date at
        // 18.
        QCOMPARE(a.SerialNum, 42);
        QCOMPARE(a.Clerk, 3);
        QCOMPARE(a.quantity, 2);
        QCOMPARE(a.rebate, 5);
        QCOMPARE(AccountTime::formatDatabase(a.saletime), QByteArray("2024-03-15 14:35:07"));
    }

    void takenRecords_data()
    {
        QTest::addColumn<AccountLayout>("layout");
        QTest::addColumn<QByteArray>("saletime");
        QTest::addColumn<QByteArray>("onlineTime");
        QTest::addColumn<bool>("taken");
        const QByteArray valid("\x03\x15\x14\x35\x00\x24", 6);
        const QByteArray invalid(6, '\0');
        // Standard takes a record when either its sale time at 18 or its online time at 25 is a
        // valid date.
        QTest::newRow("standard, both dates") << AccountLayout::Standard << valid << valid << true;
        QTest::newRow("standard, online time only") << AccountLayout::Standard << invalid << valid << true;
        QTest::newRow("standard, no date") << AccountLayout::Standard << invalid << invalid << false;
        // Kestrel needs the sale time at 22; no online time is set here.
        QTest::newRow("kestrel, sale time") << AccountLayout::Kestrel << valid << invalid << true;
        QTest::newRow("kestrel, no sale time") << AccountLayout::Kestrel << invalid << valid << false;
        // Singapore takes a record even with no valid date.
        QTest::newRow("singapore, no date") << AccountLayout::Singapore << invalid << invalid << true;
    }
    void takenRecords()
    {
        QFETCH(AccountLayout, layout);
        QFETCH(QByteArray, saletime);
        QFETCH(QByteArray, onlineTime);
        SaleRecordBytes r = appleRecord();
        r.at(layout == AccountLayout::Kestrel ? 22 : 18, saletime);
        if (layout == AccountLayout::Standard)
            r.at(25, onlineTime);
        QTEST(SaleRecord::isTaken(decoded(r, layout), layout), "taken");
    }

    void layouts()
    {
        // A country gets its own layout only with the flag true; any other country, or a false
        // flag, gives Standard.
        QCOMPARE(SaleRecord::layoutFor("KESTREL", true), AccountLayout::Kestrel);
        QCOMPARE(SaleRecord::layoutFor("SINGAPORE", true), AccountLayout::Singapore);
        QCOMPARE(SaleRecord::layoutFor("GREECE", true), AccountLayout::Standard);
        QCOMPARE(SaleRecord::layoutFor("SINGAPORE", false), AccountLayout::Standard);
    }

    void blankSlots()
    {
        // A slot is blank only when all 128 bytes are 0xFF or all are zero; one differing byte
        // makes it a record.
        QVERIFY(SaleRecord::isBlank(QByteArray(128, '\xFF')));
        QVERIFY(SaleRecord::isBlank(QByteArray(128, '\0')));
        QVERIFY(!SaleRecord::isBlank(QByteArray(127, '\xFF') + '\0'));
        QVERIFY(!SaleRecord::isBlank(appleRecord().bytes));
    }
};

QTEST_GUILESS_MAIN(TestSaleRecord)
#include "tst_salerecord.moc"
