/*
 * For each of 300 seeds, gives every function key of one scale's section a random text suited to
 * its kind and writes a random custom barcode to [Set BarCode], all in one committed batch. It
 * then builds a 261-byte packet from that section and feeds the packet's 256-byte middle back
 * through UpLoadFunction. The test passes only if [Default] holds each written text unchanged, the
 * [Set BarCode] keys read back as written, and every element Id decoded from the block equals the
 * one built. Because each row seeds its own QRandomGenerator, a failing row can be rerun from its
 * seed alone.
 */
#include "FunctionTestHome.h"

#include "config/IniFile.h"
#include "function/FunctionKeys.h"

#include <QMap>
#include <QRandomGenerator>
#include <QTest>

namespace {

using FunctionKeys::Kind;

// Each seed from 1 to kSeeds becomes its own data row.
constexpr int kSeeds = 300;
const QByteArray kScaleSection = "10.0.0.5";

// bounded(low, high + 1) makes both ends inclusive, so number(-9, 246) yields any value from -9 to
// 246.
QByteArray randomText(const FunctionKeys::Key& key, QRandomGenerator& random)
{
    const auto number = [&random](int low, int high) { return QByteArray::number(random.bounded(low, high + 1)); };
    switch (key.kind) {
    case Kind::Integer:
    case Kind::DecimalPosition:
    case Kind::AdAdjust:
        return number(0, 255);
    case Kind::PlusNine:
        return number(-9, 246);
    case Kind::Flag:
    case Kind::TareLock:
    case Kind::OptionBit:
        return number(0, 1);
    case Kind::Password:
        // Always four digits: a draw of 7 gives "0007", one of 1234 gives "1234".
        return QByteArray::number(random.bounded(10000)).rightJustified(4, '0');
    case Kind::WeightUnits:
        return number(0, 8191);
    case Kind::AdValue:
        return number(0, 65535);
    case Kind::ServerIp:
        // A first part of two digits or more: dotted texts of seven characters are no address.
        return number(10, 255) + '.' + number(0, 255) + '.' + number(0, 255) + '.' + number(0, 255);
    case Kind::LowNibble:
    case Kind::HighNibble:
        return number(0, 15);
    case Kind::LabelType: {
        // bounded(11) yields indexes 0 to 10, one for each of the eleven texts, the empty one
        // included.
        static const char* const kTexts[] = { "", "A0", "A1", "B0", "B1", "C0", "C1", "D0", "D1", "E0", "E1" };
        return kTexts[random.bounded(11)];
    }
    }
    // Returned for any kind the switch does not name: an empty text.
    return {};
}

// Elements a scale can tell apart when reading back, with the Lengths the editor allows.
struct ElementChoice {
    int id;
    // Both bounds are inclusive: { 15, 10, 10 } always takes 10 digits, { 18, 0, 0 } takes none.
    int minLength;
    int maxLength;
};

const ElementChoice kElements[] = {
    { 1, 1, 6 }, { 2, 2, 3 }, { 3, 1, 10 }, { 4, 1, 7 }, { 5, 1, 7 }, { 6, 0, 9 }, { 7, 0, 1 }, { 8, 1, 6 },
    { 9, 1, 2 }, { 10, 0, 9 }, { 11, 1, 1 }, { 12, 1, 5 }, { 15, 10, 10 }, { 16, 8, 8 }, { 17, 7, 7 },
    { 18, 0, 0 }, { 20, 0, 0 }, { 21, 0, 0 }, { 22, 0, 0 }, { 26, 0, 0 }, { 33, 0, 0 }, { 41, 0, 0 },
    { 42, 0, 5 }, { 43, 0, 0 },
};

// [Set BarCode] of a random custom barcode of at most 26 digits: "BarCode<i>" then "BarCodeValue<i>".
QList<std::pair<QByteArray, QByteArray>> randomBarcode(QRandomGenerator& random, const BarcodeElementTable& table)
{
    QList<std::pair<QByteArray, QByteArray>> keys;
    // Only the first 0 to 6 slots can hold an element; every later slot is written as "NULL" with
    // length 0.
    const int count = random.bounded(7);
    int digits = 0;
    for (int i = 0; i < TCustomBarcode::Size; ++i) {
        QByteArray name = "NULL";
        int length = 0;
        // An element and a length are drawn for every slot, used or not, so each slot consumes the
        // same two draws.
        const ElementChoice& choice = kElements[random.bounded(int(std::size(kElements)))];
        const int chosenLength = random.bounded(choice.minLength, choice.maxLength + 1);
        // A slot that would pass 26 digits stays "NULL": with 20 digits used, a length of 7 gives
        // 27 and is skipped, yet a later slot of length 6 or less can still fit.
        if (i < count && digits + chosenLength <= 26) {
            name = table.byId(choice.id).Name;
            length = chosenLength;
            digits += length;
            // Element 1 carries a suffix "__0" to "__3".
            if (choice.id == 1)
                name += "__" + QByteArray::number(random.bounded(4));
        }
        // Appended for every slot, so the list always has TCustomBarcode::Size pairs, which the
        // test indexes directly.
        keys.append({ name, QByteArray::number(length) });
    }
    return keys;
}

} // namespace

class TestFunctionRoundTrip : public QObject
{
    Q_OBJECT
private slots:
    // The keys of a scale's section, built into FUNCTION.USR and read back from its block,
    // come back unchanged in [Default] and [Set BarCode].
    void keysSurviveTheBlock_data()
    {
        QTest::addColumn<quint32>("seed");
        for (quint32 seed = 1; seed <= kSeeds; ++seed)
            QTest::newRow(qPrintable(QString::number(seed))) << seed;
    }
    void keysSurviveTheBlock()
    {
        QFETCH(quint32, seed);
        QRandomGenerator random(seed);
        FunctionTestHome home;
        IniFile& ini = *home.settings.SettingsFile;

        QMap<QByteArray, QByteArray> values;
        // Keyed by name, so the values are written and checked in name order, one per distinct key
        // name.
        for (const FunctionKeys::Key& key : FunctionKeys::all())
            values.insert(key.name, randomText(key, random));
        const BarcodeElementTable table = BarcodeElementTable::fromSettings(home.settings);
        const auto barcodeKeys = randomBarcode(random, table);
        ini.beginBatch();
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            ini.writeString(kScaleSection, it.key(), it.value());
        for (int i = 0; i < TCustomBarcode::Size; ++i) {
            ini.writeString("Set BarCode", "BarCode" + QByteArray::number(i + 1), barcodeKeys[i].first);
            ini.writeString("Set BarCode", "BarCodeValue" + QByteArray::number(i + 1), barcodeKeys[i].second);
        }
        QVERIFY(ini.commitBatch());

        // The barcode passed to build is parsed back from the ini file, not taken from
        // barcodeKeys.
        const TCustomBarcode barcode = TCustomBarcode::fromIni(ini, "Set BarCode", table);
        const QByteArray packet = home.build(kScaleSection, false, barcode);
        // mid(3, 256) below drops the three leading bytes and the two trailing ones.
        QCOMPARE(packet.size(), 261);
        TCustomBarcode readBack;
        QString error;
        QVERIFY2(UpLoadFunction(home.settings, packet.mid(3, 256), &readBack, &error), qPrintable(error));

        // The texts were written only to the scale's section, so finding them in [Default] shows
        // they came through the block.
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            QCOMPARE(ini.readString("Default", it.key()), it.value());
        for (int i = 0; i < TCustomBarcode::Size; ++i) {
            QCOMPARE(ini.readString("Set BarCode", "BarCode" + QByteArray::number(i + 1)), barcodeKeys[i].first);
            QCOMPARE(ini.readString("Set BarCode", "BarCodeValue" + QByteArray::number(i + 1)), barcodeKeys[i].second);
            QCOMPARE(readBack.Elements[i].Id, barcode.Elements[i].Id);
        }
    }
};

QTEST_GUILESS_MAIN(TestFunctionRoundTrip)
#include "tst_functionroundtrip.moc"
