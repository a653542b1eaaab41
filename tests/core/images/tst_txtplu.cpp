/*
 * Checks the text PLU import. TPLUInfo parses one comma-separated line into a TPlu, mapping price,
 * label number, by-count and barcode flag to scale fields and picking the department, and it wraps
 * message text by byte width without splitting a double-byte character. PluFile::convertText runs
 * the same parse over a whole file with a rebate list and writes both the PLU file and an
 * eight-line-per-PLU message file. Each test uses English settings in a TempHome.
 */
#include "images/DataText.h"
#include "images/ImageSettings.h"
#include "images/ImageTarget.h"
#include "images/PluFile.h"
#include "images/TCRfPLU.h"
#include "images/TPLUInfo.h"
#include "images/TRebatefile.h"

#include "TempHome.h"
#include "TestImageSettings.h"

#include <QTest>

namespace {

ImageSettings settingsFor(const TempHome& home)
{
    return englishImageSettings(home.path());
}

// LFCode, item code, -, price, -, -, label number, shelf time, -, -, by count, barcode flag, -, name,
// -, -, -, five message texts.
QByteArray txtLine(const QByteArray& lfCode, const QByteArray& price, const QByteArray& label, const QByteArray& byCount,
                   const QByteArray& flag, const QByteArrayList& messages = {})
{
    // Seventeen fixed fields, then any message texts appended as further fields; unset fields stay
    // empty.
    QByteArrayList f(17);
    f[0] = lfCode;
    // An eleven-digit item code, of which the parsed PLU keeps the first ten.
    f[1] = "12345678901";
    f[3] = price;
    f[6] = label;
    f[7] = "5";
    f[10] = byCount;
    f[11] = flag;
    f[13] = "Name " + lfCode;
    return (f + messages).join(',');
}

} // namespace

class TestTxtPlu : public QObject
{
    Q_OBJECT
private slots:
    void fieldsOfALine_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("parsed");
        QTest::addColumn<int>("price");
        QTest::addColumn<int>("labelType");
        QTest::addColumn<int>("weightUnit");
        QTest::addColumn<int>("barcodeType");
        // Prices are in whole cents: 12.34 gives 1234, 3 gives 300 and 0.1 gives 10, while 12.345
        // rejects the line.
        QTest::newRow("plain") << txtLine("7", "12.34", "1", "0", "0") << true << 1234 << 64 << 4 << 7;
        // Label 1 maps to 64, label 3 to 1, label 6 to 8, and label 9 stays 9; by count 1 gives
        // weight unit 9 where anything else gives 4, and with barcode flag 2 the barcode type is
        // 0x87 instead of 7.
        QTest::newRow("by count, barcode flag") << txtLine("7", "3", "3", "1", "2") << true << 300 << 1 << 9 << 0x87;
        QTest::newRow("label 6") << txtLine("7", "0.1", "6", "x", "0") << true << 10 << 8 << 4 << 7;
        QTest::newRow("label 9 as itself") << txtLine("7", "1", "9", "", "0") << true << 100 << 9 << 4 << 7;
        QTest::newRow("price not whole cents") << txtLine("7", "12.345", "1", "0", "0") << false << 0 << 0 << 0 << 0;
        QTest::newRow("non-numeric lfcode") << txtLine("A7", "1", "1", "0", "0") << false << 0 << 0 << 0 << 0;
        QTest::newRow("non-numeric label") << txtLine("7", "1", "one", "0", "0") << false << 0 << 0 << 0 << 0;
        QTest::newRow("too few fields") << QByteArray("7,1,,2") << false << 0 << 0 << 0 << 0;
    }
    void fieldsOfALine()
    {
        QFETCH(QByteArray, line);
        QFETCH(bool, parsed);
        TempHome home;
        const ImageSettings s = settingsFor(home);
        TRebatefile rebates;
        TPLUInfo info;
        // A line that fails leaves nothing to copy, so the row ends here.
        QCOMPARE(info.parse(line, 3, s, rebates), parsed);
        if (!parsed)
            return;
        TPlu p;
        info.copyTo(p);
        QCOMPARE(p.lfCode, 7);
        QCOMPARE(p.itemCode, QByteArray("1234567890"));
        QTEST(p.unitPrice, "price");
        QTEST(int(p.labelType), "labelType");
        QTEST(p.weightUnit, "weightUnit");
        QTEST(p.barcodeType, "barcodeType");
        // Under these settings every parsed line falls in department 21.
        QCOMPARE(p.department, 21);
        QCOMPARE(p.shelfTime, 5);
        QCOMPARE(p.name, QByteArray("Name 7"));
        QCOMPARE(p.messageNumber, 0); // no message text
    }

    void departmentUnderBarcodeType99()
    {
        TempHome home;
        ImageSettings s = settingsFor(home);
        // With barcode type 99 for all PLUs the department depends on the by-count field: 27 for a
        // weighed PLU and 25 for one sold by count.
        s.allPluBarcodeType = 99;
        TRebatefile rebates;
        TPLUInfo info;
        QVERIFY(info.parse(txtLine("7", "1", "1", "0", "0"), 1, s, rebates));
        QCOMPARE(info.plu().department, 27);
        QVERIFY(info.parse(txtLine("7", "1", "1", "1", "0"), 1, s, rebates));
        QCOMPARE(info.plu().department, 25);
    }

    void wrapping_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<QByteArrayList>("lines");
        QTest::newRow("fits") << QByteArray("abcd") << 4 << QByteArrayList { "abcd" };
        QTest::newRow("empty") << QByteArray() << 4 << QByteArrayList { "" };
        QTest::newRow("single bytes") << QByteArray("abcdefghij") << 4 << QByteArrayList { "abcd", "efgh", "ij" };
        // A lead byte above 0xA0 starts a two-byte character that is never split: with width 4
        // after abc it would need a fifth byte, so the line ends at three.
        QTest::newRow("double byte ends the line first") << QByteArray("abc\xD6\xD0xyz") << 4
                                                         << QByteArrayList { "abc", "\xD6\xD0xy", "z" };
        QTest::newRow("double byte fills exactly") << QByteArray("ab\xD6\xD0\xB9\xFA") << 4
                                                   << QByteArrayList { "ab\xD6\xD0", "\xB9\xFA" };
        // 0xA0 is not a lead byte, so each counts as one and width 2 splits three of them as two
        // and one.
        QTest::newRow("byte 160 counts single") << QByteArray("\xA0\xA0\xA0") << 2 << QByteArrayList { "\xA0\xA0", "\xA0" };
    }
    void wrapping()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, width);
        QTEST(TPLUInfo::wrap(text, width), "lines");
    }

    // The ".MSG" file: eight lines per PLU in file order; a line that does not parse keeps an empty
    // group so the messages after it still carry their PLU's number.
    void messageFileAndPluFile()
    {
        TempHome home;
        ImageSettings s = settingsFor(home);
        // Label 2 wraps its messages at 5 bytes, so Hello world becomes three lines.
        s.labelLineWidths.insert(2, 5);
        s.rebateFile = "rebate.txt";
        // Lines that do not read as an LFCode and a number are skipped.
        home.write(QStringLiteral("rebate.txt"), "7\t3\r\n8\t4\r\nbad line\r\n7\t5\r\nx\t1\r\n");
        const QByteArray text = txtLine("7", "1", "2", "0", "0", { "Hello world", "", "", "", "B" }) + "\r\n"
            + txtLine("X", "1", "1", "0", "0", { "lost" }) + "\r\n\r\n"
            + txtLine("9", "1", "1", "0", "0", { "", " " }) + "\r\n"
            + txtLine("10", "1", "1", "0", "0", { "one", "two", "three", "four", "five" }) + "\r\n";
        home.write(QStringLiteral("shop.TXT"), text);
        const QString plu = PluFile::convertText(home.file(QStringLiteral("shop.TXT")), s, {});

        const QByteArrayList msg = DataText::splitLines(home.read(QStringLiteral("shop.MSG")));
        QCOMPARE(msg.size(), 4 * 8);
        // Each message text takes its wrapped lines, an empty text takes one empty line, and the
        // group is padded to eight.
        QCOMPARE(msg.mid(0, 8), (QByteArrayList { "Hello", " worl", "d", "", "", "", "B", "" }));
        QCOMPARE(msg.mid(8, 8), QByteArrayList(8));
        // A text of one space is still written, yet the PLU gets message number 0.
        QCOMPARE(msg.mid(16, 8), (QByteArrayList { "", " ", "", "", "", "", "", "" }));
        QCOMPARE(msg.mid(24, 8), (QByteArrayList { "one", "two", "three", "four", "five", "", "", "" }));

        const PluFileContent content = PluFile::read(plu);
        QCOMPARE(content.plus.size(), 4);
        QCOMPARE(content.plus[0].messageNumber, 1);
        QCOMPARE(content.plus[0].rebate, 5.0); // the later rebate line wins
        QCOMPARE(content.plus[1], TPlu());
        QCOMPARE(content.plus[2].messageNumber, 0);
        QCOMPARE(content.plus[2].rebate, 0.0);
        // The message number is the group's position counted from 1, so the fourth group gives 4.
        QCOMPARE(content.plus[3].messageNumber, 4);
        QCOMPARE(content.plus[3].labelType, quint8(64));
    }
};

QTEST_MAIN(TestTxtPlu)
#include "tst_txtplu.moc"
