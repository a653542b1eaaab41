#pragma once

#include <QByteArrayList>
#include <QFont>
#include <QRect>
#include <QString>

class QAction;
class QFontMetrics;
class QPrinter;
class QWidget;

// The File menu's LFZK commands of Chinese installations: "View LFZK code..." shows the LFZK
// numbers of characters the operator types, "Print LFZK..." prints the whole LFZK list with its
// numbers.
namespace LfzkPrint {

// Where the entries go on a page: 15 mm margins on each side in printer pixels, columns of
// 6 × 1.5 average character widths, rows of one line (text height and external leading).
struct Grid {
    QRect printable;
    int columns = 1;
    int rows = 1;
    int columnWidth = 0;
    int lineHeight = 0;

    int perPage() const { return columns * rows; }
    // The top-left corner of entry index of its page, entries laid out row by row.
    QPoint position(int index) const;
};

constexpr double MarginInches = 0.5905511811;

Grid gridFor(const QRect& paper, int dpiX, int dpiY, const QFontMetrics& metrics);

// The main window's list font ([Font Option] FontName and FontSize).
QFont listFont();

// Prints entries on printer in font, a new page after each full one; returns the page count.
int print(QPrinter& printer, const QByteArrayList& entries, const QFont& font);

// "Print LFZK...": the print dialog, then the whole list; action (the menu item) is disabled
// while printing. False when the dialog was cancelled.
bool printWithDialog(QWidget* parent, QAction* action = nullptr);

// The reference lines of text written to NONAME.TXT in the program folder; its path, or empty
// when text holds no double-byte character.
QString writeCodeFile(const QString& text);

// "View LFZK code...": asks for characters and opens NONAME.TXT with the desktop's viewer;
// caption titles an error message.
void viewCode(QWidget* parent, const QString& caption);

} // namespace LfzkPrint
