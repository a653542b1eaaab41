/*
 * Checks how the simulated scale's PLU table takes in the records of full and partial PLU images,
 * for both PLU classes. `apply` walks an image record by record. It sends PLU-update and
 * price-update records to `PluTable`'s merge functions and writes every other record straight into
 * a page map. `PluTable::plus` then reads that map back as a table keyed by PLU number. The test
 * first loads a full image, then a PLU update, then a price update, all into the same map, so each
 * step sees the state the one before it left.
 */
#include "PluTable.h"

#include "images/Bcd.h"
#include "images/ImageSettings.h"
#include "images/ImageTarget.h"
#include "images/PluImage.h"
#include "images/TPlu.h"
#include "images/UpdateImages.h"

#include <QTest>

namespace {

// Builds a PLU with only the three fields the checks look at; every other field keeps the value a
// default `TPlu` has.
TPlu pluOf(qint32 lfCode, qint32 price, const QByteArray& name)
{
    TPlu plu;
    plu.lfCode = lfCode;
    plu.unitPrice = price;
    plu.name = name;
    return plu;
}

ImageSettings settings()
{
    ImageSettings s;
    s.languageCode = "ENGLISH";
    s.area = "ENGLISH";
    s.isShowDisDecPoint = false; // the whole name area holds the name
    return s;
}

// Writes the records of an image into memory as the scale takes them.
void apply(QMap<quint16, QByteArray>& memory, ScaleConfig::PluClass pluClass, const QByteArray& image)
{
    // Each record is 261 bytes: a command byte, a little-endian page address in bytes 1 and 2, and
    // 256 data bytes from byte 3. The last two bytes are not read. A tail shorter than a whole
    // record fails the loop test and is skipped.
    for (qsizetype at = 0; at + 261 <= image.size(); at += 261) {
        const auto command = static_cast<quint8>(image[at]);
        const auto address = static_cast<quint16>(static_cast<quint8>(image[at + 1]) | static_cast<quint8>(image[at + 2]) << 8);
        const QByteArray data = image.mid(at + 3, 256);
        // A PLU-update record merges only when its address is 0; at any other address it falls
        // through to a plain page write. A price-update record merges whatever its address.
        if (command == UpdateImages::PluUpdateCommand && address == 0)
            PluTable::applyPluUpdate(memory, pluClass, data);
        else if (command == UpdateImages::PriceUpdateCommand)
            PluTable::applyPriceUpdate(memory, pluClass, data);
        else
            memory.insert(address, data);
    }
}

// Takes the first 36 bytes of a PLU slot as its name area and drops the padding around the name.
QByteArray nameOf(const QByteArray& slot)
{
    return slot.left(36).trimmed();
}

} // namespace

class TestPluTable : public QObject
{
    Q_OBJECT

private slots:
    void updatesPlaceByPluNumber_data();
    void updatesPlaceByPluNumber();
};

void TestPluTable::updatesPlaceByPluNumber_data()
{
    // The simulator and the image builder each have their own PLU class type, so every row gives
    // both, and the two must name the same class.
    QTest::addColumn<ScaleConfig::PluClass>("simClass");
    QTest::addColumn<PluClass>("imageClass");
    QTest::newRow("1024") << ScaleConfig::PluClass::Plu1024 << PluClass::Plu1024;
    QTest::newRow("5120") << ScaleConfig::PluClass::Plu5120 << PluClass::Plu5120;
}

void TestPluTable::updatesPlaceByPluNumber()
{
    QFETCH(ScaleConfig::PluClass, simClass);
    QFETCH(PluClass, imageClass);
    ImageTarget target;
    target.pluClass = imageClass;
    QMap<quint16, QByteArray> memory;
    apply(memory, simClass, PluImage::build({ pluOf(1, 100, "Apple"), pluOf(2, 200, "Pear"), pluOf(3, 300, "Plum"), pluOf(4, 400, "Fig"), pluOf(5, 500, "Kiwi") },
                                            settings(), target, {}));

    // PLU 2 changes, PLU 9 is new; an empty slot between them changes nothing.
    apply(memory, simClass, UpdateImages::pluUpdate({ pluOf(2, 250, "Pear new"), TPlu(), pluOf(9, 900, "Lime") }, settings(), target, {}));
    // Rebuilt from the page map after each update, so the table always shows what the updates left
    // in memory.
    QMap<qint32, QByteArray> table = PluTable::plus(memory, simClass);
    QCOMPARE(table.keys(), (QList<qint32> { 1, 2, 3, 4, 5, 9 }));
    QCOMPARE(nameOf(table[2]), QByteArray("Pear new"));
    QCOMPARE(nameOf(table[9]), QByteArray("Lime"));
    QCOMPARE(nameOf(table[1]), QByteArray("Apple"));

    // A price update changes the prices of the PLUs it names and nothing else; PLU 77 is unknown.
    const QByteArray before3 = table[3];
    apply(memory, simClass, UpdateImages::priceUpdate({ pluOf(3, 333, "ignored"), pluOf(77, 1, "unknown") }, settings(), target));
    table = PluTable::plus(memory, simClass);
    // Still six PLUs: the price update added no entry for PLU 77, which was not in the table.
    QCOMPARE(table.size(), 6);
    QCOMPARE(table[3].mid(PluTable::PriceOffset, 4), Bcd::encode(333, 4));
    // The whole slot of PLU 3 must equal its old bytes with only the four BCD price bytes
    // replaced, so the name passed with the price update ("ignored") must not land anywhere.
    QByteArray expected3 = before3;
    expected3.replace(PluTable::PriceOffset, 4, Bcd::encode(333, 4));
    QCOMPARE(table[3], expected3);
    QCOMPARE(table[4].mid(PluTable::PriceOffset, 4), Bcd::encode(400, 4));
}

QTEST_GUILESS_MAIN(TestPluTable)
#include "tst_plutable.moc"
