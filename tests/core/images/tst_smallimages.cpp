/*
 * Checks the small scale images and the rare-character font pack. SmallImages builds the
 * account-clearing and weight-unit images as one record of a 3-byte header, 256 data bytes and a
 * 2-byte sum. RareCharacters collects the GBK characters outside GB2312 from PLU names in
 * first-seen order and lays out their hex index. The last test runs PluImageBuilder to show when
 * OtherFnt.txt, Other.Hex and Other.FNT are written or kept.
 */
#include "images/ImageSettings.h"
#include "images/ImageTarget.h"
#include "images/LfzkList.h"
#include "images/PluFile.h"
#include "images/PluImageBuilder.h"
#include "images/RareCharacters.h"
#include "images/SmallImages.h"

#include "config/CodePage.h"

#include "TempHome.h"
#include "TestImageSettings.h"

#include <QFile>
#include <QTest>

namespace {

ImageSettings chineseSettings(const TempHome& home)
{
    ImageSettings s = chineseImageSettings(home.path());
    s.isShowDisDecPoint = false;
    return s;
}

// Three GBK characters outside GB2312 (first bytes 0x81..0xA0 or second bytes below 0xA1).
const QByteArray kRare1("\x81\x40", 2);
const QByteArray kRare2("\x88\x80", 2);
const QByteArray kRare3("\xB0\x50", 2);

} // namespace

class TestSmallImages : public QObject
{
    Q_OBJECT
private slots:
    void clearAccounts()
    {
        const QByteArray image = SmallImages::clearAccounts();
        // The trailer is the byte sum of header and data stored low byte first: 0x0E + 0x07 with
        // all-zero data gives 0x15.
        QCOMPARE(image, QByteArray("\x0E\x07\x00", 3) + QByteArray(256, '\0') + QByteArray("\x15\x00", 2));
    }

    void units_data()
    {
        QTest::addColumn<bool>("fullCode");
        QTest::addColumn<int>("pluClass");
        QTest::addColumn<QByteArray>("slot0");
        // In unit texts an LFZK character becomes its scale code, which differs between 5120 and
        // 1024, and a character outside the list becomes two spaces; no user glyph is made.
        QTest::newRow("LFZK code on 5120, others two spaces") << false << int(PluClass::Plu5120) << QByteArray("\xA0\x05  kg", 6);
        QTest::newRow("LFZK code on 1024") << false << int(PluClass::Plu1024) << QByteArray("\xA7\x21  kg", 6);
        QTest::newRow("LFZK code on no limit") << false << int(PluClass::NoLimit) << QByteArray("\xA0\x05  kg", 6);
        QTest::newRow("full code unchanged") << true << int(PluClass::Plu5120) << CodePage::textToGbk(u"了猫kg");
    }
    void units()
    {
        QFETCH(bool, fullCode);
        QFETCH(int, pluClass);
        QFETCH(QByteArray, slot0);
        TempHome home;
        ImageSettings s = chineseSettings(home);
        s.fullCode = fullCode;
        s.userWeightUnits[0] = CodePage::textToGbk(u"了猫kg");
        s.userWeightUnits[3] = "ABCDEFGHIJKLMNOPQRST";
        s.userWeightUnits[8] = "last own";
        s.userWeightUnits[12] = "ABCDEFGHIJKLMNOPQRST";
        s.userWeightUnits[24] = CodePage::textToGbk(u"元");
        ImageTarget t;
        t.pluClass = PluClass(pluClass);
        const QByteArray image = SmallImages::units(s, t, fixtureLfzkList());
        // 261 bytes is one record: 3 header bytes, 256 data bytes and a 2-byte trailer.
        QCOMPARE(image.size(), 261);
        QCOMPARE(image.left(3), QByteArray("\x0A\xF8\x00", 3));
        const QByteArray data = image.mid(3, 256);
        // Units 0 to 8 take 14 bytes each, padded with zero bytes and cut past 14, so unit 3 keeps
        // only its first 14 letters and unit 8 starts at byte 112.
        QCOMPARE(data.left(14), slot0.leftJustified(14, '\0'));
        QCOMPARE(data.mid(42, 14), QByteArray("ABCDEFGHIJKLMN"));
        QCOMPARE(data.mid(112, 14), QByteArray("last own").leftJustified(14, '\0'));
        QCOMPARE(data.mid(126, 2), QByteArray("\x02\x00", 2));
        // From byte 128 the units take 8 bytes each, so unit 12 starts at 128 + 3 * 8 and unit 24
        // at 248.
        QCOMPARE(data.mid(128 + 3 * 8, 8), QByteArray("ABCDEFGH"));
        QCOMPARE(data.mid(248, 8), (fullCode ? CodePage::textToGbk(u"元") : QByteArray("  ")).leftJustified(8, '\0'));
    }

    void collectOnlyRareCharacters()
    {
        RareCharacters rare;
        TPlu plu;
        // 中 is in GB2312 and is skipped; the second kRare1 is a duplicate and adds nothing.
        plu.name = CodePage::textToGbk(u"中") + kRare1 + "A" + kRare1;
        rare.collect(plu);
        QCOMPARE(rare.characters(), QByteArrayList { kRare1 });
        plu.name = QByteArray(35, 'x') + kRare2; // the pair starts in byte 36 and is still scanned
        rare.collect(plu);
        // One more byte of padding moves the pair to start in byte 37, past the scanned part of
        // the name.
        plu.name = QByteArray(36, 'x') + kRare3;
        rare.collect(plu);
        QCOMPARE(rare.characters(), (QByteArrayList { kRare1, kRare2 }));
    }

    void otherHexSteps_data()
    {
        QTest::addColumn<int>("fontType");
        QTest::addColumn<QByteArray>("hex");
        // Each character is followed by its glyph offset in two bytes, high byte first: type 3
        // steps by 0x68, so the third sits at 2 * 104 = 0xD0, and type 4 steps by 0x90, so the
        // third sits at 2 * 144 = 0x120.
        QTest::newRow("font type 3") << 3 << kRare1 + QByteArray("\x00\x00", 2) + kRare2 + QByteArray("\x00\x68", 2) + kRare3 + QByteArray("\x00\xD0", 2);
        QTest::newRow("font type 4") << 4 << kRare1 + QByteArray("\x00\x00", 2) + kRare2 + QByteArray("\x00\x90", 2) + kRare3 + QByteArray("\x01\x20", 2);
    }
    void otherHexSteps()
    {
        QFETCH(int, fontType);
        RareCharacters rare;
        rare.setCharacters({ kRare1, kRare2, kRare3 });
        ImageTarget t;
        t.fontType = fontType;
        QTEST(rare.hexFile(t), "hex");
    }

    void pluPassBuildsTheOtherFontPack()
    {
        TempHome home;
        TPlu plu;
        plu.lfCode = 1;
        plu.name = kRare1 + CodePage::textToGbk(u"中") + kRare2;
        TPlu second = plu;
        second.name = kRare3 + kRare1;
        home.write(QStringLiteral("shop.PLU"), PluFile::encode({ plu, second }, {}));
        ImageTarget t;
        t.fontType = 3;
        QVERIFY(PluImageBuilder(chineseSettings(home), t).build(home.file(QStringLiteral("shop.PLU"))));
        // The second PLU adds only kRare3, since kRare1 is already listed; three entries of four
        // bytes make Other.Hex 12 bytes, and font type 3 gives 104 bytes per glyph.
        QCOMPARE(home.read(QStringLiteral("OtherFnt.txt")), kRare1 + "\r\n" + kRare2 + "\r\n" + kRare3 + "\r\n");
        QCOMPARE(home.read(QStringLiteral("Other.Hex")).size(), 12);
        const QByteArray font = home.read(QStringLiteral("Other.FNT"));
        QCOMPARE(font.size(), 3 * 104);
        QVERIFY(font.left(72).count('\0') < 72);

        home.write(QStringLiteral("Other.FNT"), "kept");
        QVERIFY(PluImageBuilder(chineseSettings(home), t).build(home.file(QStringLiteral("shop.PLU"))));
        // An Other.FNT already in the home is left as it is by a later build.
        QCOMPARE(home.read(QStringLiteral("Other.FNT")), QByteArray("kept"));

        ImageSettings taiwan = chineseSettings(home);
        taiwan.area = "TAIWAN";
        QFile::remove(home.file(QStringLiteral("OtherFnt.txt")));
        // Under the TAIWAN area no rare-character list is written.
        QVERIFY(PluImageBuilder(taiwan, t).build(home.file(QStringLiteral("shop.PLU"))));
        QVERIFY(!QFile::exists(home.file(QStringLiteral("OtherFnt.txt"))));
    }
};

QTEST_MAIN(TestSmallImages)
#include "tst_smallimages.moc"
