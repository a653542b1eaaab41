/*
 * Checks the ExtendedBarcodes functions for the table of extended barcode formats numbered from
 * FirstNumber. Tests cover which typed keys a format accepts and how checkFormat and changeKind
 * normalise a format and report a Problem by message key and values. They also cover how checkSave
 * reports a record that does not fit its kind and how completed fills the table to Count records.
 * Complete tables then go through BuildExtendedElements to elements, encodeBlocks to 256-byte
 * blocks and imageRecords to scale packets, while regenerated rebuilds formats from those
 * elements.
 */
#include "config/CodePage.h"
#include "function/ExtendedBarcodes.h"
#include "link/ScalePacket.h"

#include <QTest>

using namespace ExtendedBarcodes;

namespace {

// Fields are in the order number, kind, format, offset; kind defaults to 13 and offset to 0, the
// same as the filler that completed adds.
ExtendedBarcodeRecord record(int number, const QByteArray& format, int kind = 13, int offset = 0)
{
    return { number, kind, format, offset };
}

// The six element bytes of barcode number (101..110) in the two blocks of records.
QByteArray encodedBytes(const QList<ExtendedBarcodeRecord>& records, int number)
{
    const BarcodeElementTable table = BarcodeElementTable::builtIn();
    // Runs the whole path on a completed table, so one record is checked in its place among the
    // others.
    const auto blocks = encodeBlocks(BuildExtendedElements(completed(records), table), table);
    // k picks the block and the place within it. With the layout in blocksAndImageRecords, number
    // 103 gives k 2, block 0 and byte 12, and 106 gives block 1 and byte 0.
    const int k = number - FirstNumber;
    return blocks[k / BarcodesPerBlock].mid(FieldsPerBarcode * (k % BarcodesPerBlock), FieldsPerBarcode);
}

QString weightName()
{
    // The weight label that the length error names as its first value.
    return QStringLiteral(u"数(重)量");
}

} // namespace

// Registered so both can serve as QTest columns; an empty optional stands for a refused key.
Q_DECLARE_METATYPE(std::optional<char>)
Q_DECLARE_METATYPE(ExtendedBarcodeRecord)

class TestExtendedBarcodes : public QObject
{
    Q_OBJECT
private slots:
    // Selects a code page once, before any row runs, so every row sees the same character set.
    void initTestCase() { CodePage::select({}, false); }

    void typing_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<char>("key");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("showPT");
        QTest::addColumn<std::optional<char>>("inserted");
        const std::optional<char> refused;
        // Typed letters are upper-cased. A format holds at most one check digit C, three constants
        // and two special characters, and nothing is added once the text reaches the kind's
        // length.
        QTest::newRow("a letter is upper-cased") << QByteArray("21") << 'w' << 13 << false << std::optional<char>('W');
        QTest::newRow("a second check digit") << QByteArray("2WWC") << 'c' << 13 << false << refused;
        QTest::newRow("a fourth constant") << QByteArray("1W2W3") << '4' << 13 << false << refused;
        QTest::newRow("the third constant") << QByteArray("1W2W") << '3' << 13 << false << std::optional<char>('3');
        QTest::newRow("a third special character") << QByteArray("#W$") << '@' << 13 << false << refused;
        QTest::newRow("the euro sign as the second") << QByteArray("#W") << '\x80' << 13 << false << std::optional<char>('\x80');
        QTest::newRow("the text has the kind's length") << QByteArray("WWWWWWIIII") << 'C' << 10 << false << refused;
        // x is no format character, and T is accepted only when showPT is on.
        QTest::newRow("no format character") << QByteArray("2") << 'x' << 13 << false << refused;
        QTest::newRow("PT without the switch") << QByteArray("2") << 'T' << 13 << false << refused;
        QTest::newRow("PT with the switch") << QByteArray("2") << 't' << 13 << true << std::optional<char>('T');
    }
    void typing()
    {
        QFETCH(QByteArray, text);
        QFETCH(char, key);
        QFETCH(int, kind);
        QFETCH(bool, showPT);
        QFETCH(std::optional<char>, inserted);
        QCOMPARE(acceptKey(text, key, kind, showPT), inserted);
    }

    void check_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("showPT");
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QStringList>("values");
        const QStringList none;
        // An empty format marks the barcode as not in use and raises no problem.
        QTest::newRow("empty: not in use") << QByteArray() << 13 << false << QByteArray() << QByteArray() << none;
        QTest::newRow("upper-cased") << QByteArray("21iiiiipppppc") << 13 << false << QByteArray("21IIIIIPPPPPC") << QByteArray()
                                     << none;
        // Twelve characters for kind 13 are kept but report sBarcodeLenNotLess with the kind as
        // value. A longer text is instead cut to the kind's length without a problem.
        QTest::newRow("twelve characters for kind 13")
            << QByteArray("WWWWWPPPPPPC") << 13 << false << QByteArray("WWWWWPPPPPPC") << QByteArray("sBarcodeLenNotLess")
            << QStringList { QStringLiteral("13") };
        QTest::newRow("cut to the kind") << QByteArray("21IIIIIPPPPPC99") << 13 << false << QByteArray("21IIIIIPPPPPC")
                                         << QByteArray() << none;
        QTest::newRow("no format character") << QByteArray("21IIIIIPPPPPK") << 13 << false << QByteArray("21IIIIIPPPPPK")
                                             << QByteArray("sBarcodeFormatErr") << none;
        // Seven W exceed the weight maximum of 6; the problem names the weight and that maximum.
        QTest::newRow("weight of seven digits")
            << QByteArray("2WWWWWWWPPPPC") << 13 << false << QByteArray("2WWWWWWWPPPPC") << QByteArray("sBarcodeLenErr")
            << QStringList { weightName(), QStringLiteral("6") };
        // A field is a run of one letter, and each constant digit or special character stands
        // alone. So 2, DD, IIII, PPPP, U, C is six fields and passes, while adding # makes seven,
        // reported as 7 against 6.
        QTest::newRow("six fields") << QByteArray("2DDIIIIPPPPUC") << 13 << false << QByteArray("2DDIIIIPPPPUC") << QByteArray()
                                    << none;
        QTest::newRow("seven fields") << QByteArray("2DDIIIPPPP#UC") << 13 << false << QByteArray("2DDIIIPPPP#UC")
                                      << QByteArray("sBarcodeMaxFieldsMore")
                                      << QStringList { QStringLiteral("7"), QStringLiteral("6") };
        // Digits never join: 1, 2, 3, DDD, IIII, UU and C are seven fields.
        QTest::newRow("every digit is a field") << QByteArray("123DDDIIIIUUC") << 13 << false << QByteArray("123DDDIIIIUUC")
                                                << QByteArray("sBarcodeMaxFieldsMore")
                                                << QStringList { QStringLiteral("7"), QStringLiteral("6") };
        // The 2 splits the Ws into WWWW and WWW, giving five fields and no error.
        QTest::newRow("a letter after a constant starts a field of its own")
            << QByteArray("WWWW2WWWPPPPC") << 13 << false << QByteArray("WWWW2WWWPPPPC") << QByteArray() << none;
        QTest::newRow("PT without the switch") << QByteArray("2TTTTTIIIIIIC") << 13 << false << QByteArray("2TTTTTIIIIIIC")
                                               << QByteArray("sBarcodeFormatErr") << none;
        QTest::newRow("PT with the switch") << QByteArray("2TTTTTIIIIIIC") << 13 << true << QByteArray("2TTTTTIIIIIIC")
                                            << QByteArray() << none;
    }
    void check()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, kind);
        QFETCH(bool, showPT);
        QFETCH(QByteArray, format);
        QFETCH(QByteArray, key);
        QFETCH(QStringList, values);
        const FormatCheck result = checkFormat(text, kind, showPT, BarcodeElementTable::builtIn());
        QCOMPARE(result.format, format);
        // A problem is expected exactly when the row gives a key, and its values are compared only
        // then.
        QCOMPARE(result.problem.has_value(), !key.isEmpty());
        if (result.problem) {
            QCOMPARE(result.problem->key, key);
            QCOMPARE(result.problem->values, values);
        }
    }

    void changingTheKind()
    {
        // A shorter kind cuts the text to ten characters without a problem. A kind longer than the
        // 13-character text reports sBarcodeLenNotLess with the new kind, and an empty format
        // accepts any kind.
        const FormatCheck longer = changeKind("21IIIIIPPPPPC", 10);
        QVERIFY(!longer.problem);
        QCOMPARE(longer.format, QByteArray("21IIIIIPPP"));
        const FormatCheck shorter = changeKind("21IIIIIPPPPPC", 18);
        QCOMPARE(shorter.problem, (Problem { "sBarcodeLenNotLess", { QStringLiteral("18") } }));
        QVERIFY(!changeKind("", 26).problem);
    }

    void saving()
    {
        // completed puts record n at index n - FirstNumber; the spaces around 104's format do not
        // stop the save.
        QList<ExtendedBarcodeRecord> records = completed({ record(101, "21IIIIIPPPPPC"), record(104, " 2WWWWWIIIIIIC ") });
        QVERIFY(!checkSave(records));
        // Now both 103 (12 characters, kind 13) and 106 (11 characters, kind 10) misfit, yet the
        // problem names only 103 with its kind 13.
        records[2] = record(103, "WWWWWPPPPPPC");
        records[5] = record(106, "21IIIIIPPPP", 10);
        QCOMPARE(checkSave(records), (Problem { "sBarcodeLenNotEqual", { QStringLiteral("103"), QStringLiteral("13") } }));
    }

    void completedToTen_data()
    {
        QTest::addColumn<QList<int>>("numbers");
        QTest::newRow("an empty table") << QList<int> {};
        QTest::newRow("five records") << QList<int> { 101, 102, 103, 104, 105 };
        QTest::newRow("a gap") << QList<int> { 101, 102, 103, 107 };
        // Order does not matter and numbers outside the range are dropped: 120 vanishes, while 110
        // and 101 land at their own indexes.
        QTest::newRow("out of order, with a stray number") << QList<int> { 110, 120, 101 };
    }
    void completedToTen()
    {
        QFETCH(QList<int>, numbers);
        QList<ExtendedBarcodeRecord> records;
        for (int number : numbers)
            records.append(record(number, QByteArray::number(number) + "IIIIIIIIIC", 13, 1));
        const QList<ExtendedBarcodeRecord> table = completed(records);
        QCOMPARE(table.size(), Count);
        // Index k holds FirstNumber + k; given numbers keep their record unchanged, and the rest
        // get an empty format with kind 13 and offset 0.
        for (int k = 0; k < Count; ++k) {
            const int number = FirstNumber + k;
            QCOMPARE(table[k].BarcordNo, number);
            if (numbers.contains(number)) {
                QCOMPARE(table[k], record(number, QByteArray::number(number) + "IIIIIIIIIC", 13, 1));
            } else {
                QCOMPARE(table[k], record(number, {}));
            }
        }
    }

    void elements()
    {
        // Record 101 supplies the first FieldsPerBarcode elements; 102's thirteen zeros yield
        // none.
        const QList<ExtendedBarcodeRecord> records = completed({ record(101, "20LLLLLWWWWWC", 13, 2), record(102, "0000000000000") });
        const Elements elements = BuildExtendedElements(records, BarcodeElementTable::builtIn());
        const struct {
            int id;
            int length;
        } expected[] = { { 10, 2 }, { 10, 0 }, { 8, 5 }, { 1, 5 }, { 0, 0 }, { 0, 0 } };
        for (int j = 0; j < FieldsPerBarcode; ++j) {
            QCOMPARE(elements[j].Id, expected[j].id);
            QCOMPARE(int(elements[j].Length), expected[j].length);
        }
        // The record's offset becomes the weight's Shift.
        QCOMPARE(elements[3].Shift, 2);
        // Every slot after the first barcode, including those for the unused 102, stays at id 0.
        for (int j = FieldsPerBarcode; j < ElementCount; ++j)
            QCOMPARE(elements[j].Id, 0);
    }

    void encoding_data()
    {
        QTest::addColumn<ExtendedBarcodeRecord>("barcode");
        QTest::addColumn<QByteArray>("bytes");
        // Each value is the six element bytes of that one record, in hex, read from its place in
        // the blocks.
        QTest::newRow("constants, item code, total price") << record(101, "21IIIIIPPPPPC") << QByteArray("c2c155650000");
        QTest::newRow("fresh-food code and weight with a shift") << record(102, "20LLLLLWWWWWC", 13, 2)
                                                                  << QByteArray("c2c0a5250000");
        // An all-zero format encodes as all-zero bytes.
        QTest::newRow("thirteen zeros are not in use") << record(103, "0000000000000") << QByteArray("000000000000");
        QTest::newRow("the check digit is kept outside the 13th place of kind 13")
            << record(104, "22DDIIIIIIIICPPPPP", 18) << QByteArray("c2c242589165");
        QTest::newRow("special characters") << record(105, "#DDD@IIC", 8) << QByteArray("18432f529100");
        QTest::newRow("PT and checksum 2") << record(106, "TTTJIIIII", 9) << QByteArray("4b4e55000000");
        // Two adjacent # stay separate fields rather than one run.
        QTest::newRow("a repeated special character is two fields") << record(107, "##IIIIIIIIII", 12)
                                                                     << QByteArray("18185a000000");
        QTest::newRow("a letter after a constant is a field of its own") << record(108, "WWWW2WWWPPPPC")
                                                                         << QByteArray("04c203640000");
        QTest::newRow("unit price, discount, department, item code") << record(110, "UUUUURRDDIII", 12)
                                                                     << QByteArray("75b242530000");
        // A format stored in lower case gives the same bytes as its upper-case form in the earlier
        // 104 row.
        QTest::newRow("a format stored in lower case reads as the check reads it")
            << record(104, "22ddiiiiiiiicppppp", 18) << QByteArray("c2c242589165");
    }
    void encoding()
    {
        QFETCH(ExtendedBarcodeRecord, barcode);
        QFETCH(QByteArray, bytes);
        QCOMPARE(encodedBytes({ barcode }, barcode.BarcordNo).toHex(), bytes);
    }

    // 101..105 fill the first block at 0, 6, ... 24; 106..110 the second; the rest stays 0.
    void blocksAndImageRecords()
    {
        const BarcodeElementTable table = BarcodeElementTable::builtIn();
        // Only 103 and 106 are set: 103 repeats 101's format from the encoding rows, and 106
        // repeats 102's without its offset.
        const auto records = completed({ record(103, "21IIIIIPPPPPC"), record(106, "20LLLLLWWWWWC") });
        const auto blocks = encodeBlocks(BuildExtendedElements(records, table), table);
        // Each block is 256 bytes, and every place no record fills stays 0.
        QByteArray first(256, '\0');
        // 103's bytes equal the first four of 101's encoding. 106's differ from 102's only in the
        // fourth byte, the only difference between the records being the offset of 2.
        first.replace(12, 4, QByteArray::fromHex("c2c15565"));
        QByteArray second(256, '\0');
        second.replace(0, 4, QByteArray::fromHex("c2c0a505"));
        QCOMPARE(blocks[0].toHex(), first.toHex());
        QCOMPARE(blocks[1].toHex(), second.toHex());

        // Each block becomes one packet: command 90 at address 0 and command 91 at address 256.
        // Each carries a matching checksum and the block as its data.
        const QByteArray image = imageRecords(blocks);
        QCOMPARE(image.size(), 2 * ScalePacket::Size);
        const QByteArray packet1 = image.left(ScalePacket::Size);
        const QByteArray packet2 = image.mid(ScalePacket::Size);
        QCOMPARE(ScalePacket::command(packet1), quint8(90));
        QCOMPARE(ScalePacket::address(packet1), quint16(0));
        QCOMPARE(ScalePacket::command(packet2), quint8(91));
        QCOMPARE(ScalePacket::address(packet2), quint16(256));
        QVERIFY(ScalePacket::checksumMatches(reinterpret_cast<const quint8*>(packet1.constData())));
        QVERIFY(ScalePacket::checksumMatches(reinterpret_cast<const quint8*>(packet2.constData())));
        QCOMPARE(packet1.mid(ScalePacket::DataOffset, ScalePacket::DataSize), blocks[0]);
        QCOMPARE(packet2.mid(ScalePacket::DataOffset, ScalePacket::DataSize), blocks[1]);
    }

    // "TEST": the formats written again from their elements.
    void regeneratedFormats()
    {
        const auto records = completed({ record(101, "20LLLLLWWWWWC", 13, 2), record(102, "0000000000000", 13, 1),
                                         record(103, "22DDIIIIIIIICPPPPP", 18), record(104, "#DDD@IIC", 8),
                                         record(105, "WWWWWW", 26) });
        // regenerated writes each format again from the elements built out of it.
        const auto table = regenerated(records, BarcodeElementTable::builtIn());
        // The C in the 13th place of kind 13 gave no element, so it is dropped, while the offset
        // stays.
        QCOMPARE(table[0], record(101, "20LLLLLWWWWW", 13, 2));
        // Thirteen zeros come back as an empty format that keeps offset 1.
        QCOMPARE(table[1], record(102, "", 13, 1));
        // In kind 18 the C sits inside the format and is kept, as is the kind.
        QCOMPARE(table[2], record(103, "22DDIIIIIIIICPPPPP", 18));
        // Kinds 8 and 26 come back as 13 while their formats stay; the absent 106 gets an empty
        // format with kind 13.
        QCOMPARE(table[3], record(104, "#DDD@IIC", 13));
        QCOMPARE(table[4], record(105, "WWWWWW", 13));
        QCOMPARE(table[5], record(106, "", 13));
    }
};

// Runs the tests with a non-GUI application object.
QTEST_GUILESS_MAIN(TestExtendedBarcodes)
#include "tst_extendedbarcodes.moc"
