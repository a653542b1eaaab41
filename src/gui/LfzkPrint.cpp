/*
 * Prints the LFZK list and writes the LFZK codes of typed characters to a file. printWithDialog
 * gets the entries from processReference and the font from listFont, then passes both to print.
 * print sizes a Grid with gridFor and draws each decoded entry in its cell, page by page. viewCode
 * asks for text and passes it to writeCodeFile, which turns it into reference lines and saves
 * them; an ImageBuildError on that path becomes an error message.
 */
#include "LfzkPrint.h"

#include "config/CodePage.h"
#include "config/FormFont.h"
#include "config/LanguageTable.h"
#include "config/SystemSettings.h"
#include "images/ImageBuildError.h"
#include "images/ImageSettings.h"
#include "images/LfzkList.h"
#include "images/LfzkReference.h"

#include "common/DesktopOpener.h"
#include "common/UserDialogs.h"

#include <QAction>
#include <QFontMetrics>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

#include <cmath>

namespace LfzkPrint {

namespace {

// The width of one column in average character widths: 6 × 1.5 = 9.
constexpr double kColumnCharacters = 6 * 1.5;

// Loads the list anew from the process image settings on each call and pairs it with the same
// settings' fullCode.
LfzkReference processReference()
{
    const ImageSettings settings = ImageSettings::fromProcess();
    return LfzkReference(LfzkList::load(settings), settings.fullCode);
}

} // namespace

QPoint Grid::position(int index) const
{
    // Example: with 4 columns and 50 rows, index 9 lands in column 9 % 4 = 1 and row 9 / 4 % 50 =
    // 2. The % rows wraps an index past one page back onto the same grid.
    return { printable.left() + index % columns * columnWidth, printable.top() + index / columns % rows * lineHeight };
}

Grid gridFor(const QRect& paper, int dpiX, int dpiY, const QFontMetrics& metrics)
{
    // Margins are converted from inches to device pixels on each axis: at 1200 dpi, 0.5905511811 ×
    // 1200 ≈ 708.66, which rounds to 709.
    const int marginX = static_cast<int>(std::lround(MarginInches * dpiX));
    const int marginY = static_cast<int>(std::lround(MarginInches * dpiY));
    Grid grid;
    grid.printable = paper.adjusted(marginX, marginY, -marginX, -marginY);
    // The max(1, …) clamps keep the divisions from dividing by zero and give at least one column
    // and one row, so perPage() is never zero. Example: a printable width of 8000 px and an
    // average width of 40 give a 360.0 px column, 22 columns and columnWidth 360.
    grid.lineHeight = std::max(1, metrics.height() + metrics.leading());
    const double column = kColumnCharacters * std::max(1, metrics.averageCharWidth());
    grid.columns = std::max(1, static_cast<int>(grid.printable.width() / column));
    grid.rows = std::max(1, grid.printable.height() / grid.lineHeight);
    grid.columnWidth = static_cast<int>(column);
    return grid;
}

QFont listFont()
{
    const SystemSettings& settings = systemSettings();
    QFont font;
    // Without a settings file, the default QFont is returned unchanged.
    if (settings.SettingsFile) {
        const FormFont form = readMainWindowFont(*settings.SettingsFile);
        font.setFamilies({ CodePage::toText(form.name) });
        // The stored size is clamped to at least 1 point, because setPointSize needs a positive
        // size.
        font.setPointSize(std::max(1, form.size));
    }
    return font;
}

int print(QPrinter& printer, const QByteArrayList& entries, const QFont& font)
{
    // Full-page mode measures coordinates from the paper edge, which matches paperRect and the
    // margins that gridFor takes off it.
    printer.setFullPage(true);
    QPainter painter;
    // Returns 0 pages when the painter cannot open the printer.
    if (!painter.begin(&printer))
        return 0;
    painter.setFont(font);
    const QFontMetrics metrics = painter.fontMetrics();
    const Grid grid = gridFor(printer.paperRect(QPrinter::DevicePixel).toRect(), printer.logicalDpiX(), printer.logicalDpiY(), metrics);
    int pages = 1;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        // Entry i goes to slot i % perPage(), and every slot 0 after the first entry starts a new
        // page. With perPage() 200, entry 200 calls newPage and pages becomes 2. An empty list
        // draws nothing and still returns 1.
        const int onPage = static_cast<int>(i % grid.perPage());
        if (i > 0 && onPage == 0) {
            printer.newPage();
            ++pages;
        }
        const QPoint at = grid.position(onPage);
        // drawText takes a baseline point, so the font's ascent is added to the top of the cell.
        painter.drawText(QPoint(at.x(), at.y() + metrics.ascent()), LfzkReference::decode(entries[i]));
    }
    painter.end();
    return pages;
}

bool printWithDialog(QWidget* parent, QAction* action)
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, parent);
    // A cancelled dialog returns false before anything is loaded or printed.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    if (action)
        action->setEnabled(false);
    print(printer, processReference().entries(), listFont());
    if (action)
        action->setEnabled(true);
    return true;
}

QString writeCodeFile(const QString& text)
{
    // Codes that are not double-byte give no lines, and then the result is an empty path, which
    // viewCode treats as nothing to open.
    const QByteArrayList lines = processReference().lines(LfzkReference::encode(text));
    if (lines.isEmpty())
        return {};
    return LfzkReference::saveLines(systemSettings().ProgramFolder, lines);
}

void viewCode(QWidget* parent, const QString& caption)
{
    const std::optional<QString> text = UserDialogs::askText(parent, GetLangText("sInputbox"), GetLangText("sEnterChars"));
    if (!text)
        return;
    // Only ImageBuildError is caught here; it is shown under caption, and no file is opened.
    try {
        const QString path = writeCodeFile(*text);
        if (!path.isEmpty())
            DesktopOpener::openText(path);
    } catch (const ImageBuildError& error) {
        UserDialogs::message(parent, UserDialogs::Kind::Error, caption, error.message());
    }
}

} // namespace LfzkPrint
