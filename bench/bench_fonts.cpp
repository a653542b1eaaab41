// The double-byte font builds: LFZK.FNT for the 6,763 Chinese characters of GB2312 and
// 16H16.FNT (the whole GB2312 table, 8,178 glyphs), each against a bare loop that draws the same
// glyphs with the same font on one QImage with one QPainter and samples them into the same
// layout, measured in the same run. The builds include writing the file (atomically, synced to
// disk); LFZK.FNT is also timed without the write. Prints the time per glyph and the ratios;
// never fails on time.
#include "BenchCommon.h"
#include "images/FontFileBuilder.h"
#include "images/FontTable.h"
#include "images/GlyphRenderer.h"
#include "images/ImageSettings.h"
#include "images/LfzkLibrary.h"
#include "status/ProgressSink.h"
#include "workflow/StopToken.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRounds = 9;

class NoProgress : public ProgressSink
{
public:
    void ShowStatus(bool, const QString&) override { }
    void SetTotal(int) override { }
    void SetCurrent(int) override { }
};

// The GB2312 Chinese characters: rows 0xB0 to 0xF7, without the five empty cells 0xD7FA..0xD7FE.
QList<quint16> chineseCharacters()
{
    QList<quint16> list;
    for (int first = 0xB0; first <= 0xF7; ++first) {
        for (int second = 0xA1; second <= 0xFE; ++second) {
            if (first == 0xD7 && second >= 0xFA)
                continue;
            list.append(static_cast<quint16>(first * 256 + second));
        }
    }
    return list;
}

QStringList decoded(const QList<quint16>& characters)
{
    QStringList texts;
    QStringDecoder decoder("GBK");
    for (quint16 c : characters) {
        const char bytes[2] = { static_cast<char>(c >> 8), static_cast<char>(c & 0xFF) };
        texts.append(decoder.decode(QByteArrayView(bytes, 2)));
    }
    return texts;
}

// The reference: draw and sample each glyph, nothing else.
QByteArray bareLoop(const QStringList& texts, const QFont& font, int width, int height, bool rows)
{
    const int sampledWidth = rows ? (width + 7) / 8 * 8 : width;
    const int sampledHeight = rows ? height : (height + 7) / 8 * 8;
    QImage canvas(sampledWidth, sampledHeight, QImage::Format_RGB32);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setPen(Qt::black);
    painter.setFont(font);
    const int ascent = QFontMetrics(font).ascent();
    const int glyphSize = rows ? sampledWidth / 8 * height : sampledHeight / 8 * width;
    QByteArray out(texts.size() * glyphSize, '\0');
    auto* bytes = reinterpret_cast<unsigned char*>(out.data());
    for (const QString& text : texts) {
        painter.fillRect(canvas.rect(), Qt::white);
        painter.drawText(QPointF(0, ascent), text);
        for (int y = 0; y < (rows ? height : sampledHeight); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(canvas.constScanLine(y));
            for (int x = 0; x < (rows ? sampledWidth : width); ++x) {
                if ((line[x] & 0xFFFFFF) == 0xFFFFFF)
                    continue;
                if (rows)
                    bytes[y * (sampledWidth / 8) + x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
                else
                    bytes[x * (sampledHeight / 8) + y / 8] |= static_cast<unsigned char>(1 << (y % 8));
            }
        }
        bytes += glyphSize;
    }
    return out;
}

// The best round: on a shared machine the other rounds measure the neighbours' load as well.
double best(const std::vector<double>& values)
{
    return *std::min_element(values.begin(), values.end());
}

template<typename Run>
double timed(Run run)
{
    QElapsedTimer timer;
    timer.start();
    run();
    return timer.nsecsElapsed() / 1e3;
}

void report(const char* name, qsizetype glyphs, const std::vector<double>& built, const std::vector<double>& bare)
{
    const double builtPerGlyph = best(built) / glyphs;
    const double barePerGlyph = best(bare) / glyphs;
    std::printf("%-10s %6lld glyphs: build %6.2f us/glyph, bare loop %6.2f us/glyph, ratio %.2f (medians %.2f / %.2f)\n", name,
                static_cast<long long>(glyphs), builtPerGlyph, barePerGlyph, builtPerGlyph / barePerGlyph, BenchCommon::median(built) / glyphs,
                BenchCommon::median(bare) / glyphs);
}

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir home;
    ImageSettings settings;
    settings.programFolder = home.path() + QLatin1Char('/');
    NoProgress progress;
    const StopToken stop;

    const QList<quint16> lfzk = chineseCharacters();
    const QStringList lfzkTexts = decoded(lfzk);
    const QFont lfzkFont = GlyphRenderer::fontFor({ {}, 400, 0, 24, QFontDatabase::SimplifiedChinese });
    const QList<quint16> table = FontTable::gb2312Table();
    const QStringList tableTexts = decoded(table);
    const QFont tableFont = GlyphRenderer::fontFor({ QStringLiteral("宋体"), 400, 0, -16, QFontDatabase::SimplifiedChinese });
    FontFileBuilder fonts(settings, {});

    std::vector<double> lfzkBuilt, lfzkRendered, lfzkBare, tableBuilt, tableBare;
    qsizetype lfzkSize = 0;
    qsizetype tableSize = 0;
    // Odd rounds run the bare loops first, so neither side always meets warm or cold caches.
    for (int round = 0; round < kRounds; ++round) {
        const auto buildLfzk = [&] {
            lfzkBuilt.push_back(timed([&] {
                if (!LfzkLibrary::build(settings, lfzk, lfzk.size(), progress, stop))
                    std::abort();
            }));
            lfzkRendered.push_back(timed([&] {
                if (!LfzkLibrary::render(settings, lfzk, lfzk.size(), progress, stop))
                    std::abort();
            }));
        };
        const auto bareLfzk = [&] { lfzkBare.push_back(timed([&] { lfzkSize = bareLoop(lfzkTexts, lfzkFont, 24, 24, true).size(); })); };
        const auto buildTable = [&] {
            QFile::remove(settings.imagePath(QStringLiteral("16H16.fnt")));
            tableBuilt.push_back(timed([&] {
                if (!fonts.build(5, 5, progress, stop))
                    std::abort();
            }));
        };
        const auto bareTable = [&] { tableBare.push_back(timed([&] { tableSize = bareLoop(tableTexts, tableFont, 16, 16, false).size(); })); };
        if (round % 2 == 0) {
            buildLfzk();
            bareLfzk();
            buildTable();
            bareTable();
        } else {
            bareLfzk();
            buildLfzk();
            bareTable();
            buildTable();
        }
    }
    const qint64 lfzkFile = QFile(settings.imagePath(QStringLiteral("LFZK.FNT"))).size();
    const qint64 tableFile = QFile(settings.imagePath(QStringLiteral("16H16.fnt"))).size();
    std::printf("LFZK.FNT %lld bytes (bare loop %lld), 16H16.fnt %lld bytes (bare loop %lld), best of %d rounds\n",
                static_cast<long long>(lfzkFile), static_cast<long long>(lfzkSize), static_cast<long long>(tableFile),
                static_cast<long long>(tableSize), kRounds);
    report("LFZK.FNT", lfzk.size(), lfzkBuilt, lfzkBare);
    report("  no write", lfzk.size(), lfzkRendered, lfzkBare);
    report("16H16.fnt", table.size(), tableBuilt, tableBare);
    return 0;
}
