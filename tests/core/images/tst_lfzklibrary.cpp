/*
 * Tests the build of LFZK.FNT, a double-byte glyph library, and of the reference lines that map
 * characters to their positions in it. Each build test makes a fresh TempHome and Chinese image
 * settings with a fixed DBCS face. It calls LfzkLibrary::build with a run of GB2312 codes and the
 * length to use, then reads LFZK.FNT back. Slices of the file are compared with glyphs that
 * DoubleByteGlyphs renders from the same face and weight. The failure and stop cases check that an
 * earlier LFZK.FNT survives, and the reference tests check LfzkReference's lines, entries and
 * NONAME.TXT output over a short GBK list.
 */
#include "images/GlyphRenderer.h"
#include "images/ImageSettings.h"
#include "images/ImageBuildError.h"
#include "images/LfzkLibrary.h"
#include "images/LfzkList.h"
#include "images/LfzkReference.h"

#include "config/CodePage.h"
#include "config/LanguageTable.h"

#include "workflow/StopToken.h"

#include "RecordingProgressSink.h"
#include "TempHome.h"
#include "TestImageSettings.h"

#include <QTest>

namespace {

// The face is fixed so that the glyphs rendered for comparison come from the same face the build
// is given.
ImageSettings settingsFor(const TempHome& home)
{
    ImageSettings s = chineseImageSettings(home.path());
    s.dbcsFaceName = "WenQuanYi Zen Hei";
    return s;
}

// GB2312 characters from 0xB0A1 on.
QList<quint16> gb2312Run(int count)
{
    QList<quint16> run;
    // Walks trail bytes 0xA1..0xFE, 94 per lead byte, then moves to the next lead byte; for count
    // 100 that gives 0xB0A1..0xB0FE, then 0xB1A1..0xB1A6.
    for (int first = 0xB0; run.size() < count; ++first) {
        for (int second = 0xA1; second <= 0xFE && run.size() < count; ++second)
            run.append(static_cast<quint16>(first * 256 + second));
    }
    return run;
}

// Packs the text's first two GBK bytes as lead * 256 + trail, so the text must encode to at least
// two bytes; the casts to unsigned char keep bytes of 0x80 and up from going negative.
quint16 gbk(const char16_t* text)
{
    const QByteArray bytes = CodePage::textToGbk(QStringView(text));
    return static_cast<quint16>(static_cast<unsigned char>(bytes[0]) * 256 + static_cast<unsigned char>(bytes[1]));
}

} // namespace

class TestLfzkLibrary : public QObject
{
    Q_OBJECT
private slots:
    // 72-byte glyphs in list order, 16 filler bytes between banks of 910 and none at the end.
    void banks_data()
    {
        QTest::addColumn<int>("listLength");
        QTest::addColumn<int>("pluClass");
        QTest::addColumn<int>("size");
        QTest::newRow("10 characters") << 10 << int(PluClass::Plu5120) << 10 * 72;
        QTest::newRow("one full bank, no filler after it") << 910 << int(PluClass::Plu5120) << 910 * 72;
        // 910 * 72 = 65520 bytes fill the first bank, and the 16 filler bytes take the 911th glyph
        // to 65520 + 16 = 65536.
        QTest::newRow("911: the 911th glyph at 65536") << 911 << int(PluClass::Plu5120) << 911 * 72 + 16;
        // effectiveLength caps the 1600-character list at 1500 for Plu1024, so the file holds 1500
        // glyphs and one filler run.
        QTest::newRow("1024-PLU scale takes 1500 of 1600") << 1600 << int(PluClass::Plu1024) << 1500 * 72 + 16;
        QTest::newRow("5120-PLU scale takes all 1600") << 1600 << int(PluClass::Plu5120) << 1600 * 72 + 16;
    }
    void banks()
    {
        QFETCH(int, listLength);
        QFETCH(int, pluClass);
        QFETCH(int, size);
        TempHome home;
        const ImageSettings settings = settingsFor(home);
        const QList<quint16> list = gb2312Run(listLength);
        RecordingProgressSink progress;
        const StopToken stop;
        // The whole run is passed, but only the effective length for the scale class is built;
        // build returns true when it writes the file.
        QVERIFY(LfzkLibrary::build(settings, list, LfzkList::effectiveLength(list.size(), PluClass(pluClass)), progress, stop));
        const QByteArray font = home.read(QStringLiteral("LFZK.FNT"));
        QCOMPARE(font.size(), size);

        DoubleByteGlyphs glyphs(settings.dbcsFaceName, settings.dbcsWeight);
        if (listLength > 0)
            QCOMPARE(font.left(72), glyphs.glyph(list[0]));
        // Only files past one bank have filler to check.
        if (size > 65536) {
            QCOMPARE(font.mid(65536, 72), glyphs.glyph(list[910]));
            // The filler repeats the first 16 bytes of the bank's last glyph, index 909.
            QCOMPARE(font.mid(65520, 16), font.mid(909 * 72, 16));
            // The last glyph has index size / 72 - 1; for 1600 glyphs, (1600 * 72 + 16) / 72 - 1 =
            // 1599.
            QCOMPARE(font.right(72), glyphs.glyph(list[size / 72 - 1]));
        }
    }

    // A library without characters (no LFZK.DAT, an empty one) would go out as nothing while the
    // download says the font was sent: the build fails, naming the font and the list file, and
    // the LFZK.FNT that was there stays.
    void anEmptyListIsAFailedBuild()
    {
        TempHome home;
        const ImageSettings settings = settingsFor(home);
        home.write(QStringLiteral("LFZK.FNT"), "previous");
        RecordingProgressSink progress;
        const StopToken stop;
        try {
            // The fresh home has no list file, so LfzkList::load gives an empty list and build
            // must throw instead of returning.
            LfzkLibrary::build(settings, LfzkList::load(settings), 0, progress, stop);
            QFAIL("an empty LFZK library was built");
        } catch (const ImageBuildError& error) {
            QCOMPARE(error.key(), QByteArray(LfzkLibrary::EmptyListKey));
            QCOMPARE(error.file(), settings.imagePath(QStringLiteral("LFZK.FNT")));
            QCOMPARE(error.value(), QByteArray("LFZK.DAT"));
        }
        // The failed build leaves the old file as it was.
        QCOMPARE(home.read(QStringLiteral("LFZK.FNT")), QByteArray("previous"));
    }

    // Under the area "TAIWAN" LFZK.FNT is the whole Big5 table, without filler.
    void big5Library()
    {
        TempHome home;
        ImageSettings settings = settingsFor(home);
        settings.area = "TAIWAN";
        RecordingProgressSink progress;
        const StopToken stop;
        QVERIFY(LfzkLibrary::build(settings, gb2312Run(5), 5, progress, stop));
        const QByteArray font = home.read(QStringLiteral("LFZK.FNT"));
        // 89 rows of 157 cells at 72 bytes each is 1,006,056 bytes, whatever the five-character
        // list passed in.
        QCOMPARE(font.size(), 89 * 157 * 72);
        DoubleByteGlyphs big5(24, 24, GlyphLayout::Rows, FontRequest { QStringLiteral("WenQuanYi Zen Hei"), 400, 0, 24 }, "Big5");
        // For 0xA4A4 this is 3 * 157 + 63 + 3 = 537, so the glyph starts at byte 537 * 72 = 38664.
        const qsizetype zhong = (0xA4 - 0xA1) * 157 + 63 + (0xA4 - 0xA1); // Big5 0xA4A4 "中"
        QCOMPARE(font.mid(zhong * 72, 72), big5.glyph(0xA4A4));
        // Keeps a blank glyph on both sides from passing the comparison above.
        QVERIFY(font.mid(zhong * 72, 72).count('\0') < 72);
        DoubleByteGlyphs gb(settings.dbcsFaceName, settings.dbcsWeight);
        // The same character drawn through the Big5 table and through GBK gives the same glyph.
        QCOMPARE(big5.glyph(0xA4A4), gb.glyph(gbk(u"中")));
    }

    // A stop keeps the library that was there; progress counts the characters in tens.
    void stopKeepsThePreviousLibrary()
    {
        TempHome home;
        home.write(QStringLiteral("LFZK.FNT"), "previous library");
        StopToken stop;
        RecordingProgressSink progress;
        // Requests the stop from inside the progress callback once position 30 is reported.
        progress.onCurrent = [&](int position) {
            if (position == 30)
                stop.request();
        };
        // A stopped build returns false.
        QVERIFY(!LfzkLibrary::build(settingsFor(home), gb2312Run(100), 100, progress, stop));
        QCOMPARE(home.read(QStringLiteral("LFZK.FNT")), QByteArray("previous library"));
        QCOMPARE(progress.statuses, QStringList { GetLangText("sMakeLFZKLib") });
        QCOMPARE(progress.totals, QList<int> { 100 });
        // Progress comes every ten characters, and no report follows the one at 30 that raised the
        // stop.
        QCOMPARE(progress.currents, (QList<int> { 10, 20, 30 }));
    }

    // The reference numbers: the first position in the whole list, or the row and cell with the
    // full code on; unlisted characters get "????".
    void referenceLines_data()
    {
        QTest::addColumn<bool>("fullCode");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("positions, ASCII skipped") << false << QStringLiteral("a中b国猫") << QStringList { QStringLiteral("中0000"), QStringLiteral("国0002"), QStringLiteral("猫????") };
        QTest::newRow("duplicate takes its first position") << false << QStringLiteral("人") << QStringList { QStringLiteral("人0001") };
        // With the full code on, the four digits are the GB2312 row and cell of 中, two digits
        // each.
        QTest::newRow("row and cell") << true << QStringLiteral("中") << QStringList { QStringLiteral("中5448") };
        QTest::newRow("nothing to look up") << false << QStringLiteral("abc") << QStringList();
    }
    void referenceLines()
    {
        QFETCH(bool, fullCode);
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        // Positions 0 to 3; 人 sits at both 1 and 3, and its lines use 1.
        const LfzkReference reference({ gbk(u"中"), gbk(u"人"), gbk(u"国"), gbk(u"人") }, fullCode);
        QStringList got;
        for (const QByteArray& line : reference.lines(CodePage::textToGbk(text)))
            got.append(CodePage::gbkToText(line));
        QCOMPARE(got, lines);
    }

    void referenceEntriesAndNoname()
    {
        const LfzkReference reference({ gbk(u"中"), gbk(u"人"), gbk(u"人") }, false);
        QCOMPARE(reference.entries(), (QByteArrayList { CodePage::textToGbk(u"中0000"), CodePage::textToGbk(u"人0001"), CodePage::textToGbk(u"人0001") }));
        QCOMPARE(reference.lines(QByteArray("\xD6\xD0\xC8", 3)).size(), 1); // a last lead byte alone is skipped
        TempHome home;
        // saveLines writes the lines to NONAME.TXT in the given folder, each ended with CR LF, and
        // returns that file's path.
        const QString path = LfzkReference::saveLines(home.path(), reference.lines(CodePage::textToGbk(u"人中")));
        QCOMPARE(path, home.file(QStringLiteral("NONAME.TXT")));
        QCOMPARE(home.read(QStringLiteral("NONAME.TXT")), CodePage::textToGbk(u"人0001\r\n中0000\r\n"));
    }
};

QTEST_MAIN(TestLfzkLibrary)
#include "tst_lfzklibrary.moc"
