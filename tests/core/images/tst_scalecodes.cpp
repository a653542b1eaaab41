/*
 * Checks how Chinese characters become scale codes: LfzkList parses the reference list, ScaleCodes
 * gives each GBK character an LFZK code or a new user-font code depending on the PLU class and the
 * full-code setting, and GlyphRenderer packs the user-font bitmaps. ScaleCodes keeps its own
 * state: codes already given, the growing USER.FNT bytes and the USER.IDX list. Each test builds a
 * fresh instance in a TempHome. The last test runs PluImageBuilder end to end and reads back the
 * files it writes.
 */
#include "images/GlyphRenderer.h"
#include "images/ImageFile.h"
#include "images/ImageSettings.h"
#include "images/ImageTarget.h"
#include "images/LfzkList.h"
#include "images/PluFile.h"
#include "images/PluImageBuilder.h"
#include "images/ScaleCodes.h"

#include "config/CodePage.h"

#include "TempHome.h"
#include "TestImageSettings.h"

#include <QTest>

namespace {

ImageSettings chineseSettings(const TempHome& home)
{
    // Starts from the shared Chinese test settings and switches off the decimal-point display; the
    // face name must be installed for the rendered glyphs to carry ink.
    ImageSettings s = chineseImageSettings(home.path());
    s.isShowDisDecPoint = false;
    s.dbcsFaceName = "WenQuanYi Zen Hei";
    return s;
}

ImageTarget targetOf(PluClass pluClass)
{
    ImageTarget t;
    t.pluClass = pluClass;
    return t;
}

quint16 gbk(const char16_t* text)
{
    // Takes the first two GBK bytes of the text as one big-endian code, so the text must be a
    // single double-byte character.
    const QByteArray bytes = CodePage::textToGbk(QStringView(text));
    return static_cast<quint16>(static_cast<unsigned char>(bytes[0]) * 256 + static_cast<unsigned char>(bytes[1]));
}

// The GB2312 level-1 characters from 0xB0A1 on, none of which is in the fixture list.
QList<quint16> gb2312Run(int count)
{
    QList<quint16> run;
    // Walks rows from first byte 0xB0 and second bytes 0xA1 to 0xFE, 94 per row, until count codes
    // are taken; count 95 ends at 0xB1A1.
    for (int first = 0xB0; run.size() < count; ++first) {
        for (int second = 0xA1; second <= 0xFE && run.size() < count; ++second)
            run.append(static_cast<quint16>(first * 256 + second));
    }
    return run;
}

} // namespace

class TestScaleCodes : public QObject
{
    Q_OBJECT
private slots:
    void lfzkListFromBytes()
    {
        // Only the two whole 0xB5C4 pairs survive; the line break, the letter A, the lone 0x80 and
        // the trailing single byte give no entry.
        QCOMPARE(LfzkList::parse(QByteArray("\xB5\xC4\r\nA\x80\xB5\xC4\xD2", 9)), (QList<quint16> { 0xB5C4, 0xB5C4 }));
        QCOMPARE(fixtureLfzkList().size(), 10);
        QCOMPARE(fixtureLfzkList()[5], gbk(u"了"));
    }

    void codes_data()
    {
        QTest::addColumn<int>("pluClass");
        QTest::addColumn<bool>("fullCode");
        QTest::addColumn<QString>("character");
        QTest::addColumn<int>("code");
        // On 5120 an LFZK entry's code is 0xA000 plus its index, so index 5 gives 0xA005.
        QTest::newRow("LFZK 5 on 5120") << int(PluClass::Plu5120) << false << QStringLiteral("了") << 0xA005;
        // On 1024 the LFZK codes start at 0xA71C, so index 5 gives 0xA71C + 5 = 0xA721 and index 0
        // gives 0xA71C.
        QTest::newRow("LFZK 5 on 1024") << int(PluClass::Plu1024) << false << QStringLiteral("了") << 0xA721;
        QTest::newRow("LFZK 0 on 1024") << int(PluClass::Plu1024) << false << QStringLiteral("的") << 0xA71C;
        QTest::newRow("no limit keeps GBK") << int(PluClass::NoLimit) << false << QStringLiteral("了") << int(gbk(u"了"));
        QTest::newRow("full code keeps GBK") << int(PluClass::Plu5120) << true << QStringLiteral("猫") << int(gbk(u"猫"));
        // A character outside the list takes the first user-font code, which is 0xB346 on 5120 and
        // 0xA000 on 1024.
        QTest::newRow("first user glyph on 5120") << int(PluClass::Plu5120) << false << QStringLiteral("猫") << 0xB346;
        QTest::newRow("first user glyph on 1024") << int(PluClass::Plu1024) << false << QStringLiteral("猫") << 0xA000;
    }
    void codes()
    {
        QFETCH(int, pluClass);
        QFETCH(bool, fullCode);
        QFETCH(QString, character);
        QFETCH(int, code);
        TempHome home;
        ImageSettings s = chineseSettings(home);
        s.fullCode = fullCode;
        ScaleCodes codes(fixtureLfzkList(), s, targetOf(PluClass(pluClass)));
        const quint16 c = gbk(reinterpret_cast<const char16_t*>(character.utf16()));
        QCOMPARE(int(codes.codeFor(c)), code);
        // characterFor must reverse codeFor for every row, including the codes left as GBK.
        QCOMPARE(codes.characterFor(quint16(code)), c);
        // Only a character that needed a user glyph leaves bytes in the user font.
        QCOMPARE(codes.userFont().isEmpty(), code != 0xB346 && code != 0xA000);
    }

    void sameUnknownCharacterOneGlyph()
    {
        TempHome home;
        ScaleCodes codes(fixtureLfzkList(), chineseSettings(home), targetOf(PluClass::Plu5120));
        // A second request for the same character reuses its code and adds no glyph, so the font
        // holds two 72-byte glyphs and the index lists the characters in the order they first
        // came.
        QCOMPARE(codes.codeFor(gbk(u"猫")), quint16(0xB346));
        QCOMPARE(codes.codeFor(gbk(u"狗")), quint16(0xB347));
        QCOMPARE(codes.codeFor(gbk(u"猫")), quint16(0xB346));
        QCOMPARE(codes.userFontFile().size(), 2 * 72);
        QCOMPARE(codes.userIndexFile(), CodePage::textToGbk(u"猫狗"));
        QCOMPARE(codes.characterFor(0xB347), gbk(u"狗"));
        // A code never handed out comes back unchanged.
        QCOMPARE(codes.characterFor(0xB348), quint16(0xB348));
    }

    // A PLU update continues the user font the scale holds: new characters follow its list and
    // USER.FNT starts with the bytes of its last, partly filled block.
    void continuesTheScalesUserFont()
    {
        TempHome home;
        ScaleCodes codes(fixtureLfzkList(), chineseSettings(home), targetOf(PluClass::Plu5120));
        // The adopted font is two glyphs of 72 bytes each; the next new character takes the third
        // code, 0xB348, and its glyph is appended after the adopted bytes.
        codes.adoptUserFont({ gbk(u"猫"), gbk(u"狗") }, QByteArray(144 % 256, 'g'));
        QCOMPARE(codes.codeFor(gbk(u"狗")), quint16(0xB347));
        QCOMPARE(codes.codeFor(gbk(u"鱼")), quint16(0xB348));
        QCOMPARE(codes.userIndexFile(), CodePage::textToGbk(u"猫狗鱼"));
        QCOMPARE(codes.userFontFile().size(), 144 + 72);
        QCOMPARE(codes.userFontFile().left(144), QByteArray(144, 'g'));
    }

    void lfzkLimitOn1024()
    {
        TempHome home;
        const QList<quint16> list = gb2312Run(1501);
        ScaleCodes small(list, chineseSettings(home), targetOf(PluClass::Plu1024));
        // A 1024 scale uses only the first 1500 list entries, so entry 1500 falls to the user font
        // while the 5120 scale still finds it in the list.
        QCOMPARE(small.effectiveLfzkLength(), 1500);
        QCOMPARE(small.codeFor(list[1499]), quint16(0xA71C + 1499));
        QCOMPARE(small.codeFor(list[1500]), quint16(0xA000));
        ScaleCodes large(list, chineseSettings(home), targetOf(PluClass::Plu5120));
        QCOMPARE(large.codeFor(list[1500]), quint16(0xA000 + 1500));
    }

    void userFontOf911Glyphs()
    {
        TempHome home;
        ScaleCodes codes({}, chineseSettings(home), targetOf(PluClass::Plu5120));
        const QList<quint16> run = gb2312Run(911);
        for (quint16 c : run)
            codes.codeFor(c);
        const QByteArray font = codes.userFontFile();
        // 910 glyphs fill 65520 bytes, and a 72-byte glyph there would cross 65536, so 16 padding
        // bytes that repeat the start of the previous glyph push glyph 911 to offset 65536.
        QCOMPARE(font.size(), 911 * 72 + 16);
        QCOMPARE(font.mid(910 * 72, 16), font.mid(909 * 72, 16));
        ScaleCodes again({}, chineseSettings(home), targetOf(PluClass::Plu5120));
        again.codeFor(run[910]);
        // The glyph after the gap is the same bitmap a fresh ScaleCodes renders for that character
        // alone.
        QCOMPARE(font.mid(65536, 72), again.userFontFile());
        QCOMPARE(codes.userIndexFile().size(), 911 * 2);
        // The second byte comes from 0xA1 + 64 = 0xE1 and the first from 0xB0 + 9 = 0xB9.
        QCOMPARE(codes.userIndexFile().mid(910 * 2), QByteArray("\xB9\xE1", 2)); // 910 = 9 rows of 94 + 64
    }

    // Real glyphs from the installed Chinese font: ink in the cell, never a filled cell, the same
    // bitmap for the same character and different ones for different characters.
    void renderedGlyphsAreReal()
    {
        DoubleByteGlyphs glyphs("WenQuanYi Zen Hei", 4);
        QList<QByteArray> seen;
        for (const char16_t* text : { u"中", u"国", u"鱼", u"肉" }) {
            const QByteArray glyph = glyphs.glyph(gbk(text));
            // 72 bytes is 576 bits; the ink check keeps between 20 and 400 of them set, so neither
            // a blank nor a filled cell passes.
            QCOMPARE(glyph.size(), 72);
            QVERIFY(glyph.count('\0') < 72);
            QVERIFY(glyph.count('\xFF') < 72);
            int ink = 0;
            for (char byte : glyph)
                ink += qPopulationCount(static_cast<quint8>(byte));
            QVERIFY2(ink > 20 && ink < 400, qPrintable(QString::number(ink)));
            // A second render of the same character must give the same bytes, and a bitmap equal
            // to an earlier one fails the test.
            QCOMPARE(glyphs.glyph(gbk(text)), glyph);
            QVERIFY(!seen.contains(glyph));
            seen.append(glyph);
        }
    }

    void layouts()
    {
        QImage cell(12, 10, QImage::Format_RGB32);
        cell.fill(Qt::white);
        cell.setPixel(0, 0, qRgb(0, 0, 0));
        cell.setPixel(9, 1, qRgb(128, 128, 128));
        cell.setPixel(3, 9, qRgb(0, 0, 0));
        QByteArray rows;
        // Rows packs each 12-pixel row into two bytes, first pixel in the top bit: 10 rows give 20
        // bytes, pixel 0 of row 0 gives 0x80 and the grey pixel 9 of row 1 gives 0x40 in that
        // row's second byte, so grey counts as ink.
        GlyphRenderer::pack(cell, 12, 10, GlyphLayout::Rows, rows);
        QCOMPARE(rows.size(), 20);
        QCOMPARE(rows.left(4), QByteArray("\x80\x00\x00\x40", 4));
        QByteArray columns;
        // Columns packs each 10-pixel column into two bytes, top row in the lowest bit: 12 columns
        // give 24 bytes, row 9 of column 3 sets bit 1 of that column's second byte and row 1 of
        // column 9 sets bit 1 of its first.
        GlyphRenderer::pack(cell, 12, 10, GlyphLayout::Columns, columns);
        QCOMPARE(columns.size(), 24);
        QCOMPARE(columns.left(2), QByteArray("\x01\x00", 2));
        QCOMPARE(columns.mid(6, 2), QByteArray("\x00\x02", 2));
        QCOMPARE(columns.mid(18, 2), QByteArray("\x02\x00", 2));
    }

    void referenceLines()
    {
        const QList<quint16> list = fixtureLfzkList();
        // A reference line is the character's GBK bytes followed by four digits: its index padded
        // to four places, 2136 for index 0 with the flag set, and question marks when the
        // character is not in the list.
        QCOMPARE(LfzkList::referenceLine(gbk(u"了"), list, false), CodePage::textToGbk(u"了") + "0005");
        QCOMPARE(LfzkList::referenceLine(gbk(u"的"), list, true), CodePage::textToGbk(u"的") + "2136");
        QCOMPARE(LfzkList::referenceLine(gbk(u"猫"), list, false), CodePage::textToGbk(u"猫") + "????");
    }

    // The PLU pass under the Chinese language code: names and messages carry scale codes and the
    // user font files are written beside PLU.USR.
    void pluPassEncodesNamesAndMessages()
    {
        TempHome home;
        // The fixture LFZK.DAT is copied into the home so the builder finds 了 at index 5.
        QFile::copy(QStringLiteral(TESSRA_TEST_DATA_DIR "/images/LFZK.DAT"), home.file(QStringLiteral("LFZK.DAT")));
        const ImageSettings s = chineseSettings(home);
        TPlu plu;
        plu.name = CodePage::textToGbk(u"了猫A");
        plu.lfCode = 1;
        home.write(QStringLiteral("shop.PLU"), PluFile::encode({ plu }, {}));
        home.write(QStringLiteral("shop.MSG"), CodePage::textToGbk(u"狗\r\n猫\r\n\r\n\r\n\r\n\r\n\r\n\r\n"));
        QVERIFY(PluImageBuilder(s, targetOf(PluClass::Plu5120)).build(home.file(QStringLiteral("shop.PLU"))));

        // The message lines are coded before the names, so 狗 takes 0xB346 and 猫 0xB347, and the
        // name reuses 0xB347 for 猫.
        QCOMPARE(home.read(QStringLiteral("USER.IDX")), CodePage::textToGbk(u"狗猫"));
        QCOMPARE(home.read(QStringLiteral("USER.FNT")).size(), 2 * 72);
        const QByteArray mes = home.read(QStringLiteral("MES.USR"));
        QCOMPARE(mes.mid(3 + 7, 6), QByteArray("\xB3\x46\xFF\xFF\xB3\x47", 6));
        const QByteArray pluImage = home.read(QStringLiteral("PLU.USR"));
        // The name is 了 as its LFZK code, 猫 as its user code and the single-byte A followed by a
        // space.
        QCOMPARE(pluImage.mid(3, 6), QByteArray("\xA0\x05\xB3\x47" "A ", 6));

        ImageSettings full = s;
        full.fullCode = true;
        QVERIFY(PluImageBuilder(full, targetOf(PluClass::Plu5120)).build(home.file(QStringLiteral("shop.PLU"))));
        // With full code the name keeps its GBK bytes, and USER.FNT is still written but holds
        // nothing.
        QCOMPARE(home.read(QStringLiteral("PLU.USR")).mid(3, 6), plu.name + ' ');
        QVERIFY(QFile::exists(home.file(QStringLiteral("USER.FNT"))));
        QCOMPARE(home.read(QStringLiteral("USER.FNT")), QByteArray());
    }
};

QTEST_MAIN(TestScaleCodes)
#include "tst_scalecodes.moc"
