#include "images/PluUpdateBuild.h"
#include "images/RareCharacters.h"

#include "TempHome.h"
#include "TestImageSettings.h"

#include <QFileInfo>
#include <QTest>

// The PLU update pass of a Chinese installation: the user font goes on from what the scale holds,
// and in China the other-font list goes on from OtherFnt.txt.
class TestPluUpdateBuild : public QObject
{
    Q_OBJECT
private slots:
    void theFontListsGoOn()
    {
        TempHome home;
        ImageSettings settings = chineseImageSettings(home.path());
        settings.dbcsFaceName = "WenQuanYi Zen Hei";
        home.write("OtherFnt.txt", "\x81\x41\r\n");
        TPlu plu;
        plu.lfCode = 5;
        plu.name = QByteArray("\x81\x50\xD6\xD0", 4); // a character outside GB2312, then one inside
        UserFontOnScale onScale;
        onScale.characters = { 0xB0A1 };
        onScale.lastBlockBytes = QByteArray(72, 'Q');
        ImageTarget target;
        target.pluClass = PluClass::Plu5120;

        const QMap<QString, QByteArray> images = PluUpdateBuild::build({ plu }, settings, target, {}, onScale);
        QCOMPARE(images.value(QStringLiteral("PLU.USR")).size(), 261);
        // The scale's character first, then the two of the name.
        QCOMPARE(images.value(QStringLiteral("USER.IDX")), QByteArray("\xB0\xA1\x81\x50\xD6\xD0", 6));
        QCOMPARE(images.value(QStringLiteral("USER.FNT")).left(72), QByteArray(72, 'Q'));
        QCOMPARE(images.value(QStringLiteral("USER.FNT")).size(), 3 * 72);
        QCOMPARE(RareCharacters::fromListFile(images.value(QStringLiteral("OtherFnt.txt"))),
                 (QByteArrayList { QByteArray("\x81\x41"), QByteArray("\x81\x50") }));
        QCOMPARE(images.value(QStringLiteral("Other.Hex")), QByteArray("\x81\x41\x00\x00\x81\x50\x00\x68", 8));
        QCOMPARE(images.value(QStringLiteral("Other.FNT")).size(), 2 * RareCharacters::GlyphBytes);

        // With Other.FNT there, it is kept; a name without a new rare character adds no list.
        home.write("Other.FNT", "kept");
        QVERIFY(!PluUpdateBuild::build({ plu }, settings, target, {}, onScale).contains(QStringLiteral("Other.FNT")));
        home.write("OtherFnt.txt", "\x81\x41\r\n\x81\x50\r\n");
        QVERIFY(!PluUpdateBuild::build({ plu }, settings, target, {}, onScale).contains(QStringLiteral("OtherFnt.txt")));
    }
};

QTEST_MAIN(TestPluUpdateBuild)
#include "tst_pluupdatebuild.moc"
