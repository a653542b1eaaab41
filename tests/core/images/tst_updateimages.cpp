/*
 * Checks the update images and the TXP merge. UpdateImages::pluUpdate packs PLUs into records at
 * address zero in file order, and priceUpdate packs LFCode and price pairs, 36 per record, with a
 * class limit. UpdateFile parses update text, keeping an empty slot for each blank or bad line and
 * reporting problems by file and line. TxpMerge matches updates to a main TXP file by a key of
 * LFCode and, for some barcode types, four code digits, then replaces or appends, reports
 * progress, and throws ImageBuildError on an unreadable main file.
 */
#include "images/Bcd.h"
#include "images/ImageBuildError.h"
#include "images/ImageFile.h"
#include "images/ImageSettings.h"
#include "images/ImageTarget.h"
#include "images/PluSlot.h"
#include "images/TxpLine.h"
#include "images/TxpMerge.h"
#include "images/UpdateFile.h"
#include "images/UpdateImages.h"

#include "TempHome.h"
#include "TestImageSettings.h"

#include <QFile>
#include <QTest>

namespace {

TPlu pluOf(qint32 lfCode, qint32 price, const QByteArray& name = "Apple", qint32 barcodeType = 7, const QByteArray& code = "1234567")
{
    TPlu plu;
    plu.lfCode = lfCode;
    plu.unitPrice = price;
    plu.name = name;
    plu.barcodeType = barcodeType;
    plu.itemCode = code;
    // Weight unit 4 matches what TxpLine reads for a weighed PLU.
    plu.weightUnit = 4;
    return plu;
}

QByteArray txp(const QList<TPlu>& plus)
{
    QByteArray text;
    for (const TPlu& plu : plus)
        text += TxpLine::format(plu) + "\r\n";
    return text;
}

quint16 le16(const QByteArray& bytes, qsizetype at)
{
    // Reads two bytes as a little-endian value, as the record address and checksum are stored.
    return static_cast<quint16>(static_cast<quint8>(bytes[at]) | static_cast<quint8>(bytes[at + 1]) << 8);
}

} // namespace

class TestUpdateImages : public QObject
{
    Q_OBJECT

private slots:
    void pluUpdateRecordsAreAllAtAddressZero();
    void emptyAndGarbageLinesKeepTheirSlotEmpty();
    void priceUpdateRecords_data();
    void priceUpdateRecords();
    void mergeKey_data();
    void mergeKey();
    void priceMergeChangesOnlyThePrice();
    void wholeMergeReplacesAndAppends();
    void unreadableMainFileIsLeftAsItIs();
};

void TestUpdateImages::pluUpdateRecordsAreAllAtAddressZero()
{
    const TempHome home;
    const ImageSettings settings = englishImageSettings(home.path());
    QList<TPlu> plus;
    for (int i = 1; i <= 6; ++i)
        plus.append(pluOf(100 + i, 250 * i));
    // Four PLU slots fit in a record, so six PLUs need two records and the second holds only the
    // fifth and sixth.
    const QByteArray image = UpdateImages::pluUpdate(plus, settings, ImageTarget(), {});
    QCOMPARE(image.size(), 2 * ImageFile::RecordSize);
    for (int r = 0; r < 2; ++r) {
        const QByteArray record = image.mid(r * ImageFile::RecordSize, ImageFile::RecordSize);
        QCOMPARE(quint8(record[0]), quint8(11));
        QCOMPARE(le16(record, 1), quint16(0));
    }
    // The PLUs keep the file's order: the fifth opens the second record, whose last two slots are empty.
    const QByteArray second = image.mid(ImageFile::RecordSize + 3, ImageFile::DataSize);
    // Each slot carries its LFCode as three BCD bytes at offset 36.
    QCOMPARE(second.mid(36, 3), Bcd::encode(105, 3));
    QCOMPARE(second.mid(PluSlot::Size + 36, 3), Bcd::encode(106, 3));
    QCOMPARE(second.mid(2 * PluSlot::Size), QByteArray(2 * PluSlot::Size, '\0'));
}

void TestUpdateImages::emptyAndGarbageLinesKeepTheirSlotEmpty()
{
    const TempHome home;
    const ImageSettings settings = englishImageSettings(home.path());
    const QByteArray text = TxpLine::format(pluOf(7, 100)) + "\r\n\r\nnot a plu line at all\r\n" + TxpLine::format(pluOf(8, 200)) + "\r\n";
    const UpdateFile::Content content = UpdateFile::parse(text, QStringLiteral("U.TXU"), settings);
    QCOMPARE(content.plus.size(), 4);
    QCOMPARE(content.plus[1], TPlu());
    QCOMPARE(content.plus[2], TPlu());
    QCOMPARE(content.problems.size(), 1);
    QVERIFY2(content.problems[0].startsWith(QLatin1String("U.TXU:3:")), qPrintable(content.problems[0]));
    QVERIFY(content.problems[0].contains(QLatin1String("not a plu line at all")));
    QCOMPARE(content.named().size(), 2);

    // The lines beyond the 65,536 read are named once.
    const UpdateFile::Content longFile = UpdateFile::parse(QByteArray(UpdateFile::MaxLines + 2, '\n'), QStringLiteral("L.TXU"), settings);
    QCOMPARE(longFile.plus.size(), UpdateFile::MaxLines);
    QCOMPARE(longFile.problems.size(), 1);
    QVERIFY2(longFile.problems[0].startsWith(QLatin1String("L.TXU:65537:")), qPrintable(longFile.problems[0]));

    const QByteArray image = UpdateImages::pluUpdate(content.plus, settings, ImageTarget(), {});
    QCOMPARE(image.size(), ImageFile::RecordSize);
    QCOMPARE(image.mid(3 + PluSlot::Size, 2 * PluSlot::Size), QByteArray(2 * PluSlot::Size, '\0'));
    // The empty slots 1 and 2 stay zero and PLU 8 lands in slot 3.
    QCOMPARE(image.mid(3 + 3 * PluSlot::Size + 36, 3), Bcd::encode(8, 3));
}

void TestUpdateImages::priceUpdateRecords_data()
{
    QTest::addColumn<int>("prices");
    QTest::addColumn<PluClass>("pluClass");
    QTest::addColumn<int>("records");
    QTest::addColumn<int>("entriesInLast");

    QTest::newRow("one") << 1 << PluClass::Plu5120 << 1 << 1;
    QTest::newRow("36 fill one record") << 36 << PluClass::Plu5120 << 1 << 36;
    QTest::newRow("37 take a second with one entry") << 37 << PluClass::Plu5120 << 2 << 1;
    // A 1024 scale takes only the first 1024 prices: 1024 = 28 * 36 + 16 gives 29 records with 16
    // entries in the last; with no limit 1100 = 30 * 36 + 20 gives 31 and 20.
    QTest::newRow("a 1024 scale takes 1024") << 1100 << PluClass::Plu1024 << 29 << 16;
    QTest::newRow("others take all") << 1100 << PluClass::NoLimit << 31 << 20;
}

void TestUpdateImages::priceUpdateRecords()
{
    QFETCH(int, prices);
    QFETCH(PluClass, pluClass);
    QFETCH(int, records);
    QFETCH(int, entriesInLast);
    const TempHome home;
    const ImageSettings settings = englishImageSettings(home.path());
    QList<TPlu> plus;
    for (int i = 1; i <= prices; ++i) {
        plus.append(pluOf(i, 1000 + i));
        if (i == 3)
            plus.append(TPlu()); // an empty line is skipped
    }
    ImageTarget target;
    target.pluClass = pluClass;
    const QByteArray image = UpdateImages::priceUpdate(plus, settings, target);
    QCOMPARE(image.size(), records * ImageFile::RecordSize);
    const QByteArray last = image.right(ImageFile::RecordSize);
    QCOMPARE(quint8(last[0]), quint8(14));
    // The price records use command 14 and address 6.
    QCOMPARE(le16(last, 1), quint16(6));
    const QByteArray entries = last.mid(3, 36 * 7);
    // For 37 prices this is (2 - 1) * 36 + 1 = 37.
    const int lastLfCode = (records - 1) * 36 + entriesInLast;
    // Each entry is 7 bytes: the LFCode in three BCD bytes and the price in four.
    QCOMPARE(entries.mid((entriesInLast - 1) * 7, 3), Bcd::encode(lastLfCode, 3));
    QCOMPARE(entries.mid((entriesInLast - 1) * 7 + 3, 4), Bcd::encode(1000 + lastLfCode, 4));
    QCOMPARE(last.mid(3 + entriesInLast * 7, ImageFile::DataSize - entriesInLast * 7), QByteArray(ImageFile::DataSize - entriesInLast * 7, '\0'));
    // The checksum covers the command, the address and the data.
    quint32 sum = 0;
    for (int i = 0; i < 259; ++i)
        sum += quint8(last[i]);
    QCOMPARE(le16(last, 259), quint16(sum & 0xFFFF));
}

void TestUpdateImages::mergeKey_data()
{
    QTest::addColumn<int>("barcodeType");
    QTest::addColumn<QByteArray>("code");
    QTest::addColumn<QByteArray>("key");

    // The key is the LFCode in six digits followed by four code digits for types 36 to 38: the
    // last four of the code, a short code padded with zeros, and zeros when the code is not a
    // number; other types take four x characters so only the LFCode matches.
    QTest::newRow("type 37 takes the last four digits") << 37 << QByteArray("2100420042") << QByteArray("0000420042");
    QTest::newRow("type 36") << 36 << QByteArray("77") << QByteArray("0000420077");
    QTest::newRow("type 38, code not a number") << 38 << QByteArray("12ab") << QByteArray("0000420000");
    QTest::newRow("type 7 by LFCode alone") << 7 << QByteArray("2100420042") << QByteArray("000042xxxx");
}

void TestUpdateImages::mergeKey()
{
    QFETCH(int, barcodeType);
    QFETCH(QByteArray, code);
    QFETCH(QByteArray, key);
    QCOMPARE(TxpMerge::mergeKey(pluOf(42, 0, "X", barcodeType, code)), key);
}

void TestUpdateImages::priceMergeChangesOnlyThePrice()
{
    const TempHome home;
    const ImageSettings settings = englishImageSettings(home.path());
    TPlu pork = pluOf(42, 1500, "Pork", 37, "2100420042");
    pork.department = 3;
    pork.tare = 0.05;
    const TPlu porkOtherCut = pluOf(42, 1600, "Pork belly", 37, "2100420043");
    const TPlu beef = pluOf(43, 2500, "Beef");
    // The two pork lines share LFCode 42 but differ in their last four code digits, so they have
    // different keys.
    home.write(QStringLiteral("SHOP.TXP"), txp({ pork, porkOtherCut, beef }));

    // The update names PLU 42 with code ...0042 and PLU 43 by LFCode, with other names that must
    // not reach the main file, an LFCode 0 line that is ignored, and a new PLU that is appended.
    const QList<TPlu> updates { pluOf(42, 1999, "Changed", 37, "9900000042"), pluOf(43, 2999, "Changed", 7, "0"),
                                pluOf(0, 5, "Nothing"), pluOf(44, 700, "Lamb") };
    QList<std::pair<int, int>> progress;
    const TxpMerge::Result result = TxpMerge::merge(home.file(QStringLiteral("SHOP.TXP")), updates, {}, TxpMerge::Mode::Price, settings,
                                                    [&](int done, int total) { progress.append({ done, total }); });
    QCOMPARE(result.replaced, 2);
    QCOMPARE(result.appended, 1);
    QCOMPARE(progress, (QList<std::pair<int, int>> { { 4, 4 } }));

    const UpdateFile::Content merged = UpdateFile::read(home.file(QStringLiteral("SHOP.TXP")), settings);
    QCOMPARE(merged.plus.size(), 4);
    // Putting the old price back must give exactly the parsed original pork line, so nothing but
    // the price changed.
    TPlu expectedPork = merged.plus[0];
    QCOMPARE(expectedPork.unitPrice, 1999);
    expectedPork.unitPrice = pork.unitPrice;
    QCOMPARE(expectedPork, TxpLine::parse(TxpLine::format(pork), settings, {}, 1));
    // The other pork cut keeps its price since its key ends in 0043.
    QCOMPARE(merged.plus[1].unitPrice, 1600);
    QCOMPARE(merged.plus[2].name, QByteArray("Beef"));
    QCOMPARE(merged.plus[2].unitPrice, 2999);
    QCOMPARE(merged.plus[3].name, QByteArray("Lamb"));
}

void TestUpdateImages::wholeMergeReplacesAndAppends()
{
    const TempHome home;
    const ImageSettings settings = englishImageSettings(home.path());
    const QString main = home.file(QStringLiteral("NEW.TXP"));
    // A main file that is not there starts empty.
    QList<TPlu> updates;
    for (int i = 1; i <= 12; ++i)
        updates.append(pluOf(i, i));
    QList<int> steps;
    TxpMerge::merge(main, updates, {}, TxpMerge::Mode::Whole, settings, [&](int done, int) { steps.append(done); });
    // Progress comes after every ten updates and once more at the end.
    QCOMPARE(steps, (QList<int> { 10, 12 }));
    TPlu renamed = pluOf(5, 55, "Renamed");
    const TxpMerge::Result result = TxpMerge::merge(main, { renamed }, {}, TxpMerge::Mode::Whole, settings);
    // In whole mode the update with LFCode 5 replaces the stored line, so the count stays at 12
    // and the name and price both change.
    QCOMPARE(result.replaced, 1);
    const UpdateFile::Content merged = UpdateFile::read(main, settings);
    QCOMPARE(merged.plus.size(), 12);
    QCOMPARE(merged.plus[4].name, QByteArray("Renamed"));
    QCOMPARE(merged.plus[4].unitPrice, 55);
}

void TestUpdateImages::unreadableMainFileIsLeftAsItIs()
{
    const TempHome home;
    const ImageSettings settings = englishImageSettings(home.path());
    // A NUL byte: not text of the code page.
    const QByteArray garbled = txp({ pluOf(1, 100) }) + QByteArray("\0\0garbled", 9);
    home.write(QStringLiteral("SHOP.TXP"), garbled);
    try {
        TxpMerge::merge(home.file(QStringLiteral("SHOP.TXP")), { pluOf(1, 200) }, {}, TxpMerge::Mode::Price, settings);
        QFAIL("the merge took an unreadable main file");
    } catch (const ImageBuildError& error) {
        // The error must name the main file, and the file keeps its bytes.
        QVERIFY2(error.message().contains(QLatin1String("SHOP.TXP")), qPrintable(error.message()));
    }
    QCOMPARE(home.read(QStringLiteral("SHOP.TXP")), garbled);
}

QTEST_GUILESS_MAIN(TestUpdateImages)
#include "tst_updateimages.moc"
