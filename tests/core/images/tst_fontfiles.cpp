/*
 * Builds font files with FontFileBuilder in a temporary home folder and checks their names, sizes,
 * glyph shapes and layouts against FontTable. The helpers render a font number to bytes, cut out
 * one glyph by index and glyph size, and count set bits. Two unpackers turn row-layout glyphs (top
 * bit leftmost, rows padded to whole bytes) and column-layout glyphs (bit 0 topmost, columns
 * padded to whole bytes) into the same pixels[y][x] grid, so the two layouts can be compared.
 * Other tests cover the GB2312 and Big5 code orders, single-byte character sets, area fonts,
 * keeping existing files, stopping during progress, and the other-font pack.
 */
#include "images/FontFileBuilder.h"
#include "images/FontTable.h"
#include "images/GlyphRenderer.h"
#include "images/ImageSettings.h"
#include "images/SingleByteGlyphs.h"

#include "config/CodePage.h"
#include "config/LanguageTable.h"

#include "workflow/StopToken.h"

#include "RecordingProgressSink.h"
#include "TempHome.h"
#include "TestImageSettings.h"

#include <QDir>
#include <QTest>

namespace {

ImageSettings settingsFor(const TempHome& home)
{
    return chineseImageSettings(home.path());
}

QByteArray render(const ImageSettings& settings, int number)
{
    RecordingProgressSink progress;
    const StopToken stop;
    FontFileBuilder builder(settings, {});
    // When render gives no value, the seven bytes "stopped" come back, which no glyph size or file
    // size in these tests matches.
    return builder.render(number, progress, stop).value_or(QByteArray("stopped"));
}

QByteArray glyphAt(const QByteArray& font, int index, int size)
{
    // The offset is index times glyph size, widened before multiplying. mid returns a short or
    // empty glyph past the end rather than failing.
    return font.mid(qsizetype(index) * size, size);
}

int ink(QByteArrayView glyph)
{
    int bits = 0;
    for (char byte : glyph)
        bits += qPopulationCount(static_cast<quint8>(byte));
    return bits;
}

// A rows glyph as pixels[y][x].
QList<QList<bool>> rowsPixels(const QByteArray& glyph, int width, int height)
{
    // For a width of 12 there are 2 bytes a row, and pixels 12 to 15 of each row are padding that
    // this grid never reads.
    const int rowBytes = (width + 7) / 8;
    QList<QList<bool>> pixels(height, QList<bool>(width));
    for (int y = 0; y < height; ++y) {
        // Pixel x sits in byte x / 8 of its row, at mask 0x80 >> (x % 8); for width 12, pixel 9 of
        // row y is byte y * 2 + 1, mask 0x40.
        for (int x = 0; x < width; ++x)
            pixels[y][x] = static_cast<quint8>(glyph[y * rowBytes + x / 8]) & (0x80 >> (x % 8));
    }
    return pixels;
}

QList<QList<bool>> columnsPixels(const QByteArray& glyph, int width, int height)
{
    // A height of 24 takes 3 bytes a column and a height of 16 takes 2.
    const int columnBytes = (height + 7) / 8;
    QList<QList<bool>> pixels(height, QList<bool>(width));
    for (int y = 0; y < height; ++y) {
        // Pixel y sits in byte y / 8 of column x, at mask 1 << (y % 8); for height 16, pixel 10 of
        // column x is byte x * 2 + 1, mask 0x04.
        for (int x = 0; x < width; ++x)
            pixels[y][x] = static_cast<quint8>(glyph[x * columnBytes + y / 8]) & (1 << (y % 8));
    }
    return pixels;
}

QList<QList<bool>> mirrored(QList<QList<bool>> pixels)
{
    for (QList<bool>& row : pixels)
        std::reverse(row.begin(), row.end());
    return pixels;
}

} // namespace

class TestFontFiles : public QObject
{
    Q_OBJECT
private slots:
    void fontTable_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<int>("size");
        // Size is glyph count times glyph size. Row fonts take (width + 7) / 8 bytes times height:
        // 16x32 gives 2 * 32 = 64 and 12x24 gives 48. Column fonts take width times (height + 7) /
        // 8: 12L24 gives 12 * 3 = 36. The GB2312 fonts hold 87 * 94 glyphs, of 32 and 24 * 3 = 72
        // bytes.
        QTest::newRow("0") << 0 << QStringLiteral("8x16.fnt") << 256 * 16;
        QTest::newRow("1") << 1 << QStringLiteral("8x24.fnt") << 256 * 24;
        QTest::newRow("2") << 2 << QStringLiteral("16x32.fnt") << 256 * 64;
        QTest::newRow("3: two bytes a row") << 3 << QStringLiteral("12x24.fnt") << 256 * 48;
        QTest::newRow("4") << 4 << QStringLiteral("8H16.fnt") << 256 * 16;
        QTest::newRow("5: GB2312") << 5 << QStringLiteral("16H16.fnt") << 87 * 94 * 32;
        QTest::newRow("7: GB2312") << 7 << QStringLiteral("24L24.FNT") << 87 * 94 * 72;
        QTest::newRow("8: three bytes a column") << 8 << QStringLiteral("12L24.FNT") << 256 * 36;
    }
    void fontTable()
    {
        QFETCH(int, number);
        QFETCH(QString, fileName);
        QFETCH(int, size);
        TempHome home;
        RecordingProgressSink progress;
        const StopToken stop;
        FontFileBuilder builder(settingsFor(home), {});
        // build takes a first and a last font number; here the range holds one font, so exactly
        // one outcome is expected.
        QVERIFY(builder.build(number, number, progress, stop));
        QCOMPARE(builder.outcomes().size(), 1);
        QCOMPARE(builder.outcomes().first().result, FontFileBuilder::Outcome::Result::Written);
        // The folder must hold only the new file, named in the case shown in the table.
        QCOMPARE(QDir(home.path()).entryList(QDir::Files), QStringList { fileName });
        const QByteArray font = home.read(fileName);
        QCOMPARE(font.size(), size);
        // FontTable's own glyph size must account for the whole file, so the table and the builder
        // agree.
        QCOMPARE(FontTable::font(number)->glyphSize * (number == 5 || number == 7 ? 87 * 94 : 256), size);
        // Requires more set bits than one for every 20 bytes, e.g. over 204 bits for the 4096-byte
        // 8x16 font.
        QVERIFY2(ink(font) > size / 20, "the font is all but blank");
    }

    void tableOrders()
    {
        const QList<quint16> gb = FontTable::gb2312Table();
        // 87 rows of 94 codes: lead bytes 0xA1 to 0xF7 with trail bytes 0xA1 to 0xFE, so index 94
        // starts the second row at 0xA2A1.
        QCOMPARE(gb.size(), 87 * 94);
        QCOMPARE(gb.first(), quint16(0xA1A1));
        QCOMPARE(gb[94], quint16(0xA2A1));
        QCOMPARE(gb.last(), quint16(0xF7FE));
        const QList<quint16> big5 = FontTable::big5Table();
        // 89 rows of 157 codes for lead bytes 0xA1 to 0xF9. Each row has trail bytes 0x40 to 0x7E
        // (63 codes, index 62 is 0xA17E) followed by 0xA1 to 0xFE (94 codes), so index 157 starts
        // the next row.
        QCOMPARE(big5.size(), 89 * 157);
        QCOMPARE(big5[62], quint16(0xA17E));
        QCOMPARE(big5[63], quint16(0xA1A1));
        QCOMPARE(big5[157], quint16(0xA240));
        QCOMPARE(big5.last(), quint16(0xF9FE));
    }

    // Letters keep their shapes: glyphs differ from each other, carry ink, and a letter that is
    // not symmetric is not drawn symmetric.
    void glyphsCarryRealShapes()
    {
        TempHome home;
        const QByteArray font = render(settingsFor(home), 0);
        // A glyph's index is its character code, so 'A' is glyph 0x41.
        const QByteArray a = glyphAt(font, 'A', 16);
        QVERIFY(ink(a) > 10);
        QVERIFY(a != glyphAt(font, 'B', 16));
        QVERIFY(ink(glyphAt(font, ' ', 16)) == 0);
        for (char letter : { 'B', 'F', 'L', 'R', 'b' }) {
            const auto pixels = rowsPixels(glyphAt(font, letter, 16), 8, 16);
            // A glyph equal to its left-right mirror would show the letter drawn symmetric or its
            // shape lost.
            QVERIFY2(pixels != mirrored(pixels), &letter);
        }
        QVERIFY(glyphAt(font, '1', 16) != glyphAt(font, '7', 16));
    }

    // The same drawing sampled into both layouts: 8x16 and 8H16, 12x24 and 12L24.
    void rowsAndColumnsAreTransposes_data()
    {
        QTest::addColumn<int>("rowsFont");
        QTest::addColumn<int>("columnsFont");
        QTest::newRow("8 x 16") << 0 << 4;
        QTest::newRow("12 x 24") << 3 << 8;
    }
    void rowsAndColumnsAreTransposes()
    {
        QFETCH(int, rowsFont);
        QFETCH(int, columnsFont);
        TempHome home;
        const ImageSettings settings = settingsFor(home);
        // Fonts 0, 3, 4 and 8 are the ones listed in the fontTable rows, so these pointers are not
        // followed for an unlisted number.
        const FontTable::Font& rows = *FontTable::font(rowsFont);
        const FontTable::Font& columns = *FontTable::font(columnsFont);
        const QByteArray rowsFile = render(settings, rowsFont);
        const QByteArray columnsFile = render(settings, columnsFont);
        for (int code = 0; code < 256; ++code) {
            const auto fromRows = rowsPixels(glyphAt(rowsFile, code, rows.glyphSize), rows.width, rows.height);
            const auto fromColumns = columnsPixels(glyphAt(columnsFile, code, columns.glyphSize), columns.width, columns.height);
            // Each of the 256 codes must give the same grid from both files; the code is the
            // failure message.
            QVERIFY2(fromRows == fromColumns, qPrintable(QString::number(code)));
        }
    }

    // Rows are sampled to the end of their last byte: a 12-pixel cell is sampled 16 pixels wide.
    void rowsSampleToTheLastBit()
    {
        GlyphRenderer renderer(12, 24, GlyphLayout::Rows);
        renderer.setFont(GlyphRenderer::fontFor({ {}, 400, 0, 24 }));
        const QByteArray glyph = renderer.glyph(QStringLiteral("W"), 9);
        // 12 pixels take 2 bytes a row, so 24 rows give 48 bytes.
        QCOMPARE(glyph.size(), 48);
        int beyond = 0;
        for (int y = 0; y < 24; ++y)
            beyond += qPopulationCount(static_cast<quint8>(glyph[y * 2 + 1] & 0x0F));
        QVERIFY2(beyond > 0, "no ink right of the cell");
    }

    // A narrow character is centred; a wide one is narrowed until it fits.
    void shrinkAndCentre()
    {
        TempHome home;
        const QByteArray font = render(settingsFor(home), 2); // 16 x 32
        const auto bar = rowsPixels(glyphAt(font, '|', 64), 16, 32);
        // left starts past the last column and right before the first, so a blank glyph leaves
        // right below left, which the next check rejects.
        int left = 16;
        int right = -1;
        for (const auto& row : bar) {
            for (int x = 0; x < 16; ++x) {
                if (row[x]) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
        }
        QVERIFY(right >= left);
        // The left margin (left) and the right margin (15 - right) may differ by at most 2 pixels;
        // a bar on columns 7 and 8 gives 7 and 7.
        QVERIFY2(std::abs(left - (15 - right)) <= 2, qPrintable(QStringLiteral("%1..%2").arg(left).arg(right)));

        const QFont wide = GlyphRenderer::fontFor({ {}, 400, 8, 16 });
        const QFont narrow = GlyphRenderer::fontFor({ {}, 400, 4, 16 });
        // Of two fonts that differ only in their third field, the one with 4 draws W with a
        // smaller advance than the one with 8.
        QVERIFY(QFontMetrics(narrow).horizontalAdvance(QLatin1Char('W')) < QFontMetrics(wide).horizontalAdvance(QLatin1Char('W')));
        // 0 gives Normal, 640 gives DemiBold rather than Bold, and a value far above 700 still
        // gives Black.
        QCOMPARE(GlyphRenderer::qtWeight(0), QFont::Normal);
        QCOMPARE(GlyphRenderer::qtWeight(700), QFont::Bold);
        QCOMPARE(GlyphRenderer::qtWeight(640), QFont::DemiBold);
        QCOMPARE(GlyphRenderer::qtWeight(5000), QFont::Black);
    }

    // The byte of a single-byte font is a character of the configured character set; bytes that
    // stand for no printable character stay blank.
    void characterSets_data()
    {
        QTest::addColumn<int>("charset");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("character");
        QTest::newRow("ANSI 0xC0") << 0 << 0xC0 << QStringLiteral("À");
        QTest::newRow("Russian 0xC0") << 204 << 0xC0 << QStringLiteral("А");
        QTest::newRow("Greek 0xC1") << 161 << 0xC1 << QStringLiteral("Α");
        QTest::newRow("GB2312 lone lead byte") << 134 << 0xC0 << QString();
        QTest::newRow("control byte") << 0 << 0x01 << QString();
        QTest::newRow("space") << 0 << 0x20 << QString();
    }
    void characterSets()
    {
        QFETCH(int, charset);
        QFETCH(int, code);
        QFETCH(QString, character);
        // The row names give the character set of each charset number. A 12x24 row glyph is 2 * 24
        // = 48 bytes.
        SingleByteGlyphs glyphs(12, 24, GlyphLayout::Rows, {}, 400, charset);
        QByteArray glyph;
        glyphs.append(code, glyph);
        QCOMPARE(glyph.size(), 48);
        if (character.isEmpty()) {
            QCOMPARE(ink(glyph), 0);
            return;
        }
        QByteArray expected;
        // The glyph of the byte must equal the glyph that append draws for the character's Unicode
        // value.
        glyphs.append(character.at(0).unicode(), expected);
        QVERIFY(ink(glyph) > 0);
        QCOMPARE(glyph, expected);
    }

    void areaFonts_data()
    {
        QTest::addColumn<QByteArray>("area");
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("size");
        // INDIA adds 128 glyphs after the 256 in fonts 0 and 3 only. TAIWAN turns 16H16 into Big5
        // with 89 * 157 glyphs of 32 bytes, while 24L24 keeps its GB2312 size.
        QTest::newRow("INDIA 8x16: Devanagari after the 256") << QByteArray("INDIA") << 0 << (256 + 128) * 16;
        QTest::newRow("INDIA 12x24") << QByteArray("INDIA") << 3 << (256 + 128) * 48;
        QTest::newRow("INDIA 8H16 unchanged") << QByteArray("INDIA") << 4 << 256 * 16;
        QTest::newRow("TAIWAN 16H16: Big5") << QByteArray("TAIWAN") << 5 << 89 * 157 * 32;
        QTest::newRow("TAIWAN 24L24 stays GB2312") << QByteArray("TAIWAN") << 7 << 87 * 94 * 72;
    }
    void areaFonts()
    {
        QFETCH(QByteArray, area);
        QFETCH(int, number);
        QFETCH(int, size);
        TempHome home;
        ImageSettings settings = settingsFor(home);
        settings.area = area;
        const QByteArray font = render(settings, number);
        QCOMPARE(font.size(), size);
        if (area == "INDIA" && number == 0) {
            const QByteArray ka = glyphAt(font, 256 + 0x15, 16); // U+0915 क
            QVERIFY(ink(ka) > 0);
            // The extra glyph must differ from glyph 0x15 of the single-byte part, so the extra
            // glyphs are not a copy of the first ones.
            QVERIFY(ka != glyphAt(font, 0x15, 16));
        }
    }

    // A font file that exists, under any case of its name, is kept; the others are drawn.
    void existingFilesAreKept()
    {
        TempHome home;
        // An upper-case name stands for font 0's "8x16.fnt", so the kept file must be found
        // whatever the case.
        home.write(QStringLiteral("8X16.FNT"), "made before");
        RecordingProgressSink progress;
        const StopToken stop;
        FontFileBuilder builder(settingsFor(home), {});
        QVERIFY(builder.build(0, 1, progress, stop));
        QCOMPARE(home.read(QStringLiteral("8X16.FNT")), QByteArray("made before"));
        QCOMPARE(QDir(home.path()).entryList(QDir::Files), (QStringList { QStringLiteral("8X16.FNT"), QStringLiteral("8x24.fnt") }));
        QCOMPARE(builder.outcomes()[0].result, FontFileBuilder::Outcome::Result::Kept);
        // The outcome's size is the byte count of the kept file: "made before" is 11 bytes.
        QCOMPARE(builder.outcomes()[0].size, 11);
        QCOMPARE(builder.outcomes()[1].result, FontFileBuilder::Outcome::Result::Written);
    }

    // Progress names the file and counts its glyphs; a stop between glyphs writes nothing, so the
    // next build draws the whole font.
    void progressAndStop()
    {
        TempHome home;
        StopToken stop;
        RecordingProgressSink progress;
        progress.onCurrent = [&](int position) {
            // statuses holds two entries only once the second font has begun, so the stop comes
            // after 100 glyphs of 8x24.
            if (progress.statuses.size() == 2 && position == 100)
                stop.request();
        };
        FontFileBuilder builder(settingsFor(home), {});
        // build reports the stop by returning false.
        QVERIFY(!builder.build(0, 1, progress, stop));
        QCOMPARE(progress.statuses, (QStringList { GetLangText("sMake") + QStringLiteral("8x16.fnt..."), GetLangText("sMake") + QStringLiteral("8x24.fnt...") }));
        QCOMPARE(progress.totals, (QList<int> { 256, 256 }));
        // All 256 positions of the first font plus 100 of the second, so the stop takes effect
        // right after the position that requested it.
        QCOMPARE(progress.currents.size(), 256 + 100);
        QCOMPARE(progress.currents.last(), 100);
        // The stopped second font leaves no file at all, not a partial one.
        QCOMPARE(QDir(home.path()).entryList(QDir::Files), QStringList { QStringLiteral("8x16.fnt") });

        stop.clear();
        // On the second build 8x16 exists and is kept, and 8x24 is drawn in full: 256 * 24 bytes.
        QVERIFY(builder.build(0, 1, progress, stop));
        QCOMPARE(home.read(QStringLiteral("8x24.fnt")).size(), 256 * 24);
    }

    // Font 6 is the other-font pack of OtherFnt.txt: Other.Hex follows the list, Other.FNT is
    // drawn when there is none.
    void otherFontPack()
    {
        TempHome home;
        RecordingProgressSink progress;
        const StopToken stop;
        FontFileBuilder builder(settingsFor(home), {});
        QVERIFY(builder.build(6, 6, progress, stop));
        // With no OtherFnt.txt there is nothing to draw, and no file is written.
        QCOMPARE(builder.outcomes().first().result, FontFileBuilder::Outcome::Result::NothingToDraw);
        QVERIFY(QDir(home.path()).entryList(QDir::Files).isEmpty());

        // The list holds two codes, one line each, each line ended by a carriage return and line
        // feed.
        home.write(QStringLiteral("OtherFnt.txt"), CodePage::textToGbk(u"\u9ED8\r\n") + QByteArray("\x81\x40\r\n"));
        QVERIFY(builder.build(6, 6, progress, stop));
        // One glyph per listed code, each of 104 bytes.
        QCOMPARE(home.read(QStringLiteral("Other.FNT")).size(), 2 * 104);
        // Each code is followed by two bytes: 0 for the first and 0x0068 = 104 for the second.
        // These equal each glyph's byte position in Other.FNT, written high byte first.
        QCOMPARE(home.read(QStringLiteral("Other.Hex")), CodePage::textToGbk(u"\u9ED8") + QByteArray("\x00\x00\x81\x40\x00\x68", 6));

        home.write(QStringLiteral("Other.FNT"), "kept");
        home.write(QStringLiteral("OtherFnt.txt"), QByteArray("\x81\x40\r\n"));
        QVERIFY(builder.build(6, 6, progress, stop));
        // An existing Other.FNT is kept even though the list changed.
        QCOMPARE(home.read(QStringLiteral("Other.FNT")), QByteArray("kept"));
        // Other.Hex is rewritten from the new one-code list, while the kept font is not redrawn.
        QCOMPARE(home.read(QStringLiteral("Other.Hex")), QByteArray("\x81\x40\x00\x00", 4));
    }
};

QTEST_MAIN(TestFontFiles)
#include "tst_fontfiles.moc"
