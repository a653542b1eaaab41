/*
 * Checks the CustomBarcodeEditing helpers that edit a custom barcode of TCustomBarcode::Size
 * positions, where each position is a TSetBarCode taken from the built-in BarcodeElementTable.
 * Rows build barcodes through barcodeOf, then compare the preview labels and digit count, and the
 * per-id Details that decide which editors apply. Further tests pin how chosen replaces a position
 * and how setLength, setCheckSum and setShift keep Length and Shift consistent. They also pin the
 * bytes that encode gives after a sequence of edits, and the id list an editor may offer with or
 * without constant II.
 */
#include "function/CustomBarcodeEditing.h"

#include <QTest>

using namespace CustomBarcodeEditing;

namespace {

// One position for barcodeOf: an element id plus the raw Length and Shift written over the table's
// defaults. Both default to 0, so {14} is a plain unused position.
struct Position {
    int id;
    int length = 0;
    int shift = 0;
};

// Builds a full barcode from a short list by copying the table element for each id and then
// overwriting Length and Shift. Rows therefore state raw values: 8 + 5 sets the check flag (bit 3)
// with a shown length of 5. Positions past the list get id 14, the id the details rows call NULL.
TCustomBarcode barcodeOf(const QList<Position>& positions)
{
    const BarcodeElementTable table = BarcodeElementTable::builtIn();
    TCustomBarcode barcode;
    for (int i = 0; i < TCustomBarcode::Size; ++i) {
        const Position p = i < positions.size() ? positions[i] : Position { 14 };
        barcode.Elements[i] = table.byId(p.id);
        // Length is a byte, so values above 255 would wrap; every row stays well inside that.
        barcode.Elements[i].Length = static_cast<quint8>(p.length);
        barcode.Elements[i].Shift = p.shift;
    }
    return barcode;
}

// End-label text handed to preview; expected label lists place it right after the last used
// position.
const QString kEnd = QStringLiteral("End");

} // namespace

// Registers TCustomBarcode so it can be a QTest data column and be read back by QFETCH.
Q_DECLARE_METATYPE(TCustomBarcode)

class TestCustomBarcodeEditing : public QObject
{
    Q_OBJECT
private slots:
    void preview_data()
    {
        QTest::addColumn<TCustomBarcode>("barcode");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<int>("digits");
        // Some expected labels end in exactly three spaces; QCOMPARE is exact, so preview must
        // produce them too.
        const QString three(3, QLatin1Char(' '));
        // Constant II with Length 2 counts one digit, so the total is 1 + 5 = 6.
        QTest::newRow("constant II of value 2, unit price of 5")
            << barcodeOf({ { 10, 2 }, { 5, 5 } })
            << QStringList { QStringLiteral(u"常数II[2](1)"), QStringLiteral(u"单价(5)") + three, kEnd } << 6;
        // 10 + 7 + 1 + 6 + 7 = 31 digits, over 26, so tooLong must hold; the weight with length 6
        // and no shift shows six X.
        QTest::newRow("31 digits") << barcodeOf({ { 3, 10 }, { 4, 7 }, { 7, 1 }, { 1, 6 }, { 5, 7 } })
                                   << QStringList { QStringLiteral(u"货号(10)") + three, QStringLiteral(u"总价(7)") + three,
                                                    QStringLiteral(u"条码校验和(1)") + three,
                                                    QStringLiteral(u"数(重)量(XXXXXX)") + three,
                                                    QStringLiteral(u"单价(7)") + three, kEnd }
                                   << 31;
        // Length 8 + 5 sets the check flag with five digits, and shift 2 puts the point two places
        // in (XXX.XX). Each [1] is a check digit, giving 5 + 1 + 4 + 1 = 11.
        QTest::newRow("weight with a shift and a check digit")
            << barcodeOf({ { 1, 8 + 5, 2 }, { 4, 8 + 4 } })
            << QStringList { QStringLiteral(u"数(重)量(XXX.XX)[1]"), QStringLiteral(u"总价(4)[1]"), kEnd } << 11;
        // All positions are used, so no end label appears; the date counts one digit though its
        // Length is 6, and the total of 29 is too long.
        QTest::newRow("constant, date, PT, fixed fields")
            << barcodeOf({ { 6, 5 }, { 13, 6 }, { 42, 3 }, { 15, 10 }, { 16, 8 }, { 17, 7 } })
            << QStringList { QStringLiteral(u"常数[25](2)"), QStringLiteral(u"日期(1)"), QStringLiteral("PT(3)"),
                             QStringLiteral("3103WWW.WWW(10)"), QStringLiteral("13YYMMDD(8)"), QStringLiteral("93IIIII(7)") }
            << 2 + 1 + 1 + 10 + 8 + 7;
        // The special character (id 18) adds no digit, so the count is 1 + 3 = 4.
        QTest::newRow("pricing mode, department, a special character")
            << barcodeOf({ { 11, 1 }, { 2, 3 }, { 18 } })
            << QStringList { QStringLiteral(u"计价方式(1)") + three, QStringLiteral(u"部门(3)") + three, QStringLiteral("#"), kEnd }
            << 4;
        // An all-NULL barcode shows only the end label, at the first position, and counts zero
        // digits.
        QTest::newRow("nothing") << barcodeOf({}) << QStringList { kEnd } << 0;
    }
    void preview()
    {
        QFETCH(TCustomBarcode, barcode);
        QFETCH(QStringList, labels);
        QFETCH(int, digits);
        const Preview shown = CustomBarcodeEditing::preview(barcode, kEnd);
        // Every position is compared; labels.value returns an empty string past the list, so
        // positions after the end label must be empty.
        for (int i = 0; i < TCustomBarcode::Size; ++i)
            QCOMPARE(shown.labels[i], labels.value(i));
        QCOMPARE(shown.digits, digits);
        // tooLong must agree with digits > 26 in every row.
        QCOMPARE(shown.tooLong(), digits > 26);
    }

    void details_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("length");
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<QByteArray>("caption");
        QTest::addColumn<QByteArray>("hint");
        QTest::addColumn<bool>("checkSum");
        QTest::addColumn<bool>("shift");
        // Constants (ids 6 and 10) edit a value from 0 to 9 under the sValue caption instead of a
        // digit count. The checksum (id 7) ranges over 0..1 and carries its own hint.
        QTest::newRow("weight") << 1 << true << 1 << 6 << QByteArray("sLength") << QByteArray() << true << true;
        QTest::newRow("item code") << 3 << true << 1 << 10 << QByteArray("sLength") << QByteArray() << false << false;
        QTest::newRow("unit price") << 5 << true << 1 << 7 << QByteArray("sLength") << QByteArray() << true << false;
        QTest::newRow("constant") << 6 << true << 0 << 9 << QByteArray("sValue") << QByteArray() << false << false;
        QTest::newRow("checksum") << 7 << true << 0 << 1 << QByteArray("sLength") << QByteArray("sCheckSum") << false << false;
        QTest::newRow("constant II") << 10 << true << 0 << 9 << QByteArray("sValue") << QByteArray() << false << false;
        QTest::newRow("pricing mode") << 11 << false << 0 << 0 << QByteArray() << QByteArray() << false << false;
        QTest::newRow("date") << 13 << false << 0 << 0 << QByteArray() << QByteArray() << false << false;
        QTest::newRow("NULL") << 14 << false << 0 << 0 << QByteArray() << QByteArray() << false << false;
        QTest::newRow("13YYMMDD") << 16 << false << 0 << 0 << QByteArray() << QByteArray() << false << false;
        QTest::newRow("special character") << 33 << false << 0 << 0 << QByteArray() << QByteArray() << false << false;
        QTest::newRow("PT") << 42 << true << 1 << 5 << QByteArray("sLength") << QByteArray() << false << false;
        QTest::newRow("checksum 2") << 43 << false << 0 << 0 << QByteArray() << QByteArray() << false << false;
    }
    void details()
    {
        QFETCH(int, id);
        QFETCH(bool, length);
        QFETCH(int, minimum);
        QFETCH(int, maximum);
        QFETCH(QByteArray, caption);
        QFETCH(QByteArray, hint);
        QFETCH(bool, checkSum);
        QFETCH(bool, shift);
        const Details d = detailsOf(BarcodeElementTable::builtIn().byId(id));
        QCOMPARE(d.length, length);
        // Range and keys are compared only for elements with a length editor; for the others their
        // contents are left unchecked.
        if (length) {
            QCOMPARE(d.lengthMinimum, minimum);
            QCOMPARE(d.lengthMaximum, maximum);
            QCOMPARE(d.lengthCaptionKey, caption);
            QCOMPARE(d.lengthHintKey, hint);
        }
        QCOMPARE(d.checkSum, checkSum);
        QCOMPARE(d.shift, shift);
    }

    void choosing()
    {
        const BarcodeElementTable table = BarcodeElementTable::builtIn();
        // A different id yields that id's element with its starting Length: 1 for pricing and item
        // code, 10 for id 15, 0 for constant II. Choosing 14 gives a disabled element.
        const TSetBarCode none = table.byId(14);
        const TSetBarCode pricing = chosen(table, 11, none);
        QCOMPARE(pricing.Id, 11);
        QCOMPARE(int(pricing.Length), 1);
        QCOMPARE(int(chosen(table, 15, none).Length), 10);
        const TSetBarCode ended = chosen(table, 14, pricing);
        QCOMPARE(ended.Id, 14);
        QVERIFY(!ended.Enabled);
        const TSetBarCode item = chosen(table, 3, none);
        QCOMPARE(item.Id, 3);
        QCOMPARE(int(item.Length), 1);
        TSetBarCode edited = item;
        setLength(edited, 8, table);
        // Re-choosing the id already held keeps the edited element, so Length 8 survives;
        // switching to id 10 starts again from 0.
        QCOMPARE(int(chosen(table, 3, edited).Length), 8);
        QCOMPARE(int(chosen(table, 10, edited).Length), 0);
    }

    // The check flag is bit 3 of Length; the weight's Length never falls below its Shift.
    void detailChanges()
    {
        const BarcodeElementTable table = BarcodeElementTable::builtIn();
        // Length 5 with the check flag on gives 5 + 8 = 13, while shownLength strips the flag back
        // to 5.
        TSetBarCode price = chosen(table, 5, table.byId(14));
        setLength(price, 5, table);
        setCheckSum(price, true, table);
        QCOMPARE(int(price.Length), 13);
        QCOMPARE(shownLength(price), 5);
        QVERIFY(checkSumTicked(price));
        // 9 is above the unit price maximum of 7, so Length becomes 7 + 8 = 15 with the flag kept;
        // clearing the flag leaves 7.
        setLength(price, 9, table);
        QCOMPARE(int(price.Length), 15);
        setCheckSum(price, false, table);
        QCOMPARE(int(price.Length), 7);

        TSetBarCode weight = chosen(table, 1, table.byId(14));
        // Shift 3 above Length 2 lifts Length to 3; a later setLength 1 keeps 3, and asking for
        // shift 7 leaves Shift at 3.
        setLength(weight, 2, table);
        setShift(weight, 3, table);
        QCOMPARE(weight.Shift, 3);
        QCOMPARE(int(weight.Length), 3);
        setLength(weight, 1, table);
        QCOMPARE(int(weight.Length), 3);
        setShift(weight, 7, table);
        QCOMPARE(weight.Shift, 3);
        // After these edits the element is still a weight and still enabled.
        QVERIFY(weight.IsWeight);
        QVERIFY(weight.Enabled);

        // Department (id 2) takes neither a shift nor a check flag, so both setters leave Shift 0
        // and Length 1.
        TSetBarCode department = chosen(table, 2, table.byId(14));
        setShift(department, 2, table);
        setCheckSum(department, true, table);
        QCOMPARE(department.Shift, 0);
        QCOMPARE(int(department.Length), 1);
    }

    // Edited in the positions as an operator would, the barcode gives the bytes of the block.
    void editedBarcodeEncodes()
    {
        const BarcodeElementTable table = BarcodeElementTable::builtIn();
        TCustomBarcode barcode;
        const struct {
            int id;
            int length;
        } steps[] = { { 2, 2 }, { 3, 5 }, { 1, 5 }, { 7, 1 }, { 14, 0 }, { 14, 0 } };
        for (int i = 0; i < TCustomBarcode::Size; ++i) {
            TSetBarCode& element = barcode.Elements[i];
            // Each position starts as a default element and is replaced through chosen, as the
            // editor would do it.
            element = chosen(table, steps[i].id, element);
            // setLength runs only where the element has a length editor, so the id 14 steps never
            // apply their 0.
            if (detailsOf(element).length)
                setLength(element, steps[i].length, table);
        }
        // toHex(' ') separates the bytes with spaces for the comparison.
        QCOMPARE(barcode.encode(table).toHex(' '), QByteArray("42 55 05 91 00 00"));
    }

    void offered()
    {
        const BarcodeElementTable table = BarcodeElementTable::builtIn();
        // Offered ids run sorted from 1 to 43, with 18 included and 19 and 34 left out. Passing
        // false removes only constant II (10) and leaves the rest in the same order.
        const QList<int> ids = offeredIds(table, true);
        QCOMPARE(ids.first(), 1);
        QVERIFY(ids.contains(10));
        QVERIFY(ids.contains(18));
        QVERIFY(!ids.contains(19));
        QVERIFY(!ids.contains(34));
        QCOMPARE(ids.last(), 43);
        QVERIFY(std::is_sorted(ids.begin(), ids.end()));
        QList<int> withoutConstantII = ids;
        withoutConstantII.removeAll(10);
        QCOMPARE(offeredIds(table, false), withoutConstantII);
    }
};

// Runs the tests with a non-GUI application object.
QTEST_GUILESS_MAIN(TestCustomBarcodeEditing)
#include "tst_custombarcodeediting.moc"
