/*
 * Drives ScaleListGrid over a ScaleListModel with real key and mouse events, then checks cell
 * bytes, cursor position and whether an editor is still open. The keys test is data-driven: preset
 * cells, a start position, a key script, then expected cells and end position. press sends each
 * key to whatever widget has focus, so keys after an editor opens reach the editor. Other tests
 * cover the signals for file cells, mouse toggles of marks, how a mark is painted, font-based
 * sizes and CellEditor's byte limit.
 */
#include "TempHome.h"

#include "scalelist/CellEditor.h"
#include "scalelist/ScaleListDelegate.h"
#include "scalelist/ScaleListGrid.h"

#include "config/SystemSettings.h"
#include "scalelist/ScaleListModel.h"

#include <QApplication>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTest>

using namespace ScaleListLayout;

// Registering GridPosition lets it be a QTest data column; the macro must stand at global scope,
// which is also why the QList<Cell> one sits outside the anonymous namespace.
Q_DECLARE_METATYPE(GridPosition)

namespace {

// A grid row, a column and its bytes, used both to preset the model and as expected values. Rows
// are numbered as model.setCell takes them, one more than model.index rows: grid row 3 is
// model.index(2, ...).
struct Cell {
    int row;
    int column;
    QByteArray text;
};

// A key script: an int is a key, a string is typed text.
using Keys = QList<QVariant>;

} // namespace

Q_DECLARE_METATYPE(QList<Cell>)

// Editing the scale list with the keyboard, as the grid receives the keys.
class TestScaleListGrid : public QObject
{
    Q_OBJECT
private:
    TempHome FHome;

    // Each key goes where the keyboard focus is when it is pressed (the editor once it opened).
    void press(ScaleListGrid& grid, const QVariant& key)
    {
        // Re-evaluated for every key, because the first printable key or F2 moves focus into an
        // editor.
        auto target = [&grid]() -> QWidget* { return QApplication::focusWidget() ? QApplication::focusWidget() : &grid; };
        if (key.typeId() == QMetaType::QString) {
            // Each character goes as its own key click, the way typing reaches the grid.
            for (const QChar c : key.toString())
                QTest::keyClick(target(), c.toLatin1());
        } else {
            // An int entry is taken as a Qt::Key value.
            QTest::keyClick(target(), static_cast<Qt::Key>(key.toInt()));
        }
    }

private slots:
    // Loaded once, before any grid is built, from the class's own home.
    void initTestCase() { LoadSystemSettings(FHome.path()); }

    void keys_data()
    {
        QTest::addColumn<QList<Cell>>("before");
        QTest::addColumn<GridPosition>("start");
        QTest::addColumn<Keys>("keys");
        QTest::addColumn<QList<Cell>>("after");
        QTest::addColumn<GridPosition>("end");

        const QList<Cell> department {
            { 1, ColDepartment, "Fresh" }, { 1, ColLabelScale, "Deli" }, { 2, ColLabelScale, "Butcher" },
            { 3, ColDepartment, "Bakery" }, { 3, ColLabelScale, "Bread" },
        };
        // Return commits and moves to the next column in the grid's Enter order: from
        // ColDepartment to ColSelectionMark, from ColRemark to ColAddress, and from ColLabelScale
        // to ColRemark.
        QTest::newRow("typing replaces a closed cell")
            << QList<Cell> { { 1, ColDepartment, "Old" } } << GridPosition { 1, ColDepartment } << Keys { "New", Qt::Key_Return }
            << QList<Cell> { { 1, ColDepartment, "New" } } << GridPosition { 1, ColSelectionMark };
        QTest::newRow("F2 edits the text as it is")
            << QList<Cell> { { 1, ColRemark, "Old" } } << GridPosition { 1, ColRemark } << Keys { Qt::Key_F2, "er", Qt::Key_Return }
            << QList<Cell> { { 1, ColRemark, "Older" } } << GridPosition { 1, ColAddress };
        // F2 opens nothing on a file column, so the Delete that follows clears the closed cell
        // instead of editing text.
        QTest::newRow("F2 does nothing on a file column")
            << QList<Cell> { { 1, ColPluFile, "A.TXP" } } << GridPosition { 1, ColPluFile } << Keys { Qt::Key_F2, Qt::Key_Delete }
            << QList<Cell> { { 1, ColPluFile, "" } } << GridPosition { 1, ColPluFile };
        // 45 characters are typed but the editor stops taking them at 40 bytes.
        QTest::newRow("a name holds 40 bytes")
            << QList<Cell> {} << GridPosition { 2, ColLabelScale } << Keys { QString(45, QLatin1Char('n')), Qt::Key_Return }
            << QList<Cell> { { 2, ColLabelScale, QByteArray(40, 'n') } } << GridPosition { 2, ColRemark };
        // Enter from ColPluFile wraps to ColDepartmentMark of the next row, but on row 98, the
        // last row, Enter from ColHotkeyFile leaves the cursor where it is.
        QTest::newRow("enter from column 9 goes to the next row")
            << QList<Cell> {} << GridPosition { 5, ColPluFile } << Keys { Qt::Key_Return } << QList<Cell> {}
            << GridPosition { 6, ColDepartmentMark };
        QTest::newRow("enter on the last row stays")
            << QList<Cell> {} << GridPosition { 98, ColHotkeyFile } << Keys { Qt::Key_Return } << QList<Cell> {}
            << GridPosition { 98, ColHotkeyFile };
        // An arrow key in an open editor commits its text first, then moves; up from row 1 wraps
        // to row 98 in the same column.
        QTest::newRow("up in the editor wraps to row 98")
            << QList<Cell> {} << GridPosition { 1, ColAddress } << Keys { "10.0.0.2", Qt::Key_Up }
            << QList<Cell> { { 1, ColAddress, "10.0.0.2" } } << GridPosition { 98, ColAddress };
        QTest::newRow("down in the editor wraps to row 1")
            << QList<Cell> {} << GridPosition { 98, ColRemark } << Keys { "last", Qt::Key_Down }
            << QList<Cell> { { 98, ColRemark, "last" } } << GridPosition { 1, ColRemark };
        // Closed-cursor moves from row 4 ColDepartment: Down reaches row 5, and one Right against
        // three Lefts ends on ColDepartmentMark.
        QTest::newRow("arrows move the closed cursor")
            << QList<Cell> {} << GridPosition { 4, ColDepartment } << Keys { Qt::Key_Down, Qt::Key_Right, Qt::Key_Left, Qt::Key_Left, Qt::Key_Left }
            << QList<Cell> {} << GridPosition { 5, ColDepartmentMark };
        QTest::newRow("delete clears the cell")
            << QList<Cell> { { 7, ColAddress, "12345678" } } << GridPosition { 7, ColAddress } << Keys { Qt::Key_Delete }
            << QList<Cell> { { 7, ColAddress, "" } } << GridPosition { 7, ColAddress };
        // after equals before: a typed letter on a mark column neither opens an editor nor writes
        // "Y".
        QTest::newRow("a mark column takes no typing")
            << department << GridPosition { 1, ColDepartmentMark } << Keys { "Y" } << department << GridPosition { 1, ColDepartmentMark };
        // Row 1 names department "Fresh" and row 3 the next department, so Space on row 1's mark
        // selects rows 1 and 2 and leaves row 3 blank.
        QTest::newRow("space on a department mark selects its scales")
            << department << GridPosition { 1, ColDepartmentMark } << Keys { Qt::Key_Space }
            << department + QList<Cell> { { 1, ColDepartmentMark, "Y" }, { 1, ColSelectionMark, "Y" }, { 2, ColSelectionMark, "Y" }, { 3, ColSelectionMark, "" } }
            << GridPosition { 1, ColDepartmentMark };
        QTest::newRow("space twice takes the marks away again")
            << department << GridPosition { 1, ColDepartmentMark } << Keys { Qt::Key_Space, Qt::Key_Space }
            << department + QList<Cell> { { 1, ColDepartmentMark, "" }, { 1, ColSelectionMark, "" }, { 2, ColSelectionMark, "" } }
            << GridPosition { 1, ColDepartmentMark };
        // A selection mark affects only its own row: row 2 gets "Y" while row 1 stays blank.
        QTest::newRow("a selection mark toggles alone")
            << department << GridPosition { 2, ColSelectionMark } << Keys { Qt::Key_Space }
            << department + QList<Cell> { { 1, ColSelectionMark, "" }, { 2, ColSelectionMark, "Y" } } << GridPosition { 2, ColSelectionMark };
        // Row 4 has no scale name, so Space clears the preset "Y" instead of setting it.
        QTest::newRow("no mark without a name")
            << QList<Cell> { { 4, ColSelectionMark, "Y" } } << GridPosition { 4, ColSelectionMark } << Keys { Qt::Key_Space }
            << QList<Cell> { { 4, ColSelectionMark, "" } } << GridPosition { 4, ColSelectionMark };
        // On a text column Space opens the editor with a blank replacing the old text, so "gone"
        // becomes " b".
        QTest::newRow("space on a text column types a blank")
            << QList<Cell> { { 1, ColRemark, "gone" } } << GridPosition { 1, ColRemark } << Keys { Qt::Key_Space, "b", Qt::Key_Return }
            << QList<Cell> { { 1, ColRemark, " b" } } << GridPosition { 1, ColAddress };
    }

    void keys()
    {
        QFETCH(QList<Cell>, before);
        QFETCH(GridPosition, start);
        QFETCH(Keys, keys);
        QFETCH(QList<Cell>, after);
        QFETCH(GridPosition, end);

        ScaleListModel model;
        for (const Cell& cell : before)
            model.setCell(cell.row, cell.column, cell.text);
        // The grid is built after the cells are set, so it opens on the preset contents.
        ScaleListGrid grid(model);
        grid.resize(900, 500);
        grid.show();
        // The window must be active for focus and key events to reach the grid and then its
        // editor.
        QApplication::setActiveWindow(&grid);
        QVERIFY(QTest::qWaitForWindowActive(&grid));
        grid.setFocus();
        // Set last, so the script starts from this cell whatever the grid chose on show.
        grid.setPosition(start);

        for (const QVariant& key : keys)
            press(grid, key);

        for (const Cell& cell : after)
            QCOMPARE(model.cell(cell.row, cell.column), cell.text);
        QCOMPARE(grid.position(), end);
        // Every script ends with the editor closed, whether it was committed by Return, an arrow
        // or never opened.
        QVERIFY(!grid.isEditing());
    }

    void spaceOnAFileCellAsksForItsEditorOrAName()
    {
        ScaleListModel model;
        model.setCell(3, ColLabelFormat1, "D0.SCR");
        ScaleListGrid grid(model);
        grid.show();
        QSignalSpy editor(&grid, &ScaleListGrid::editorRequested);
        QSignalSpy name(&grid, &ScaleListGrid::fileNameRequested);
        grid.setPosition({ 3, ColLabelFormat1 });
        // Space on the filled format cell asks for its editor; double-clicking the hotkey file
        // cell of grid row 3 (model.index row 2) asks for a file name.
        QTest::keyClick(&grid, Qt::Key_Space);
        grid.setPosition({ 3, ColHotkeyFile });
        QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(model.index(2, ColHotkeyFile)).center());
        QCOMPARE(editor.size(), 1);
        // Signal arguments are the grid row and the column as ints.
        QCOMPARE(editor.first(), (QList<QVariant> { 3, int(ColLabelFormat1) }));
        QCOMPARE(name.size(), 1);
        QCOMPARE(name.first(), (QList<QVariant> { 3, int(ColHotkeyFile) }));
    }

    void doubleClickOnAMarkToggles()
    {
        ScaleListModel model;
        model.setCell(6, ColLabelScale, "Deli");
        ScaleListGrid grid(model);
        grid.show();
        // model.index row 5 is grid row 6, which has a scale name, so the double-click sets its
        // selection mark.
        QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(model.index(5, ColSelectionMark)).center());
        QCOMPARE(model.cell(6, ColSelectionMark), QByteArray("Y"));
        QVERIFY(!grid.isEditing());
    }

    void aMarkIsDrawnAsACheckPicture()
    {
        ScaleListModel model;
        model.setCell(1, ColLabelScale, "Deli");
        model.setCell(1, ColSelectionMark, "Y");
        ScaleListGrid grid(model);
        grid.resize(900, 400);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        // Clearing the selection and moving the current cell to another row keeps highlight
        // colours off the cells being measured.
        grid.clearSelection();
        grid.setCurrentIndex(model.index(5, ColDepartment));
        const QImage image = grid.viewport()->grab().toImage();
        auto greenPixels = [&](int row, int column) {
            const QRect cell = grid.visualRect(model.index(row, column)) & image.rect();
            int count = 0;
            for (int y = cell.top(); y <= cell.bottom(); ++y) {
                for (int x = cell.left(); x <= cell.right(); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    // Counts pixels that are clearly green and low in red and blue.
                    count += c.green() > 90 && c.red() < 80 && c.blue() < 80 ? 1 : 0;
                }
            }
            return count;
        };
        // Row 1's set selection mark paints green, and its empty department mark paints none.
        QVERIFY(greenPixels(0, ColSelectionMark) > 5);
        QCOMPARE(greenPixels(0, ColDepartmentMark), 0);
    }

    void widthsFollowTheFont()
    {
        ScaleListModel model;
        ScaleListGrid grid(model);
        QFont font(QStringLiteral("DejaVu Sans"));
        for (const int size : { 9, 16 }) {
            font.setPointSize(size);
            grid.setFont(font);
            grid.horizontalHeader()->setFont(font);
            // Widths are recomputed from the font after both grid and header get it. For an
            // average width of 7 px, ColAddress must be at least 126 and below 142.
            grid.applyFontWidths();
            const QFontMetrics metrics(font);
            const int average = metrics.averageCharWidth();
            QVERIFY(grid.columnWidth(ColAddress) >= 18 * average);
            QVERIFY(grid.columnWidth(ColAddress) < 18 * average + 16);
            QVERIFY(grid.columnWidth(ColPluFile) >= 10 * average);
            QVERIFY(grid.columnWidth(ColPluFile) >= metrics.horizontalAdvance(model.headerData(ColPluFile, Qt::Horizontal).toString()) + 4);
            QVERIFY(grid.columnWidth(ColRowNumber) >= metrics.horizontalAdvance(QStringLiteral("100")));
            // Row height is the font height plus leading plus 4, recomputed for each size.
            QCOMPARE(grid.verticalHeader()->defaultSectionSize(), metrics.height() + metrics.leading() + 4);
        }
    }

    void theEditorRefusesTooManyBytesOfTheCodePage()
    {
        CellEditor editor(4);
        editor.show();
        // The limit is 4 bytes: "abc" fits, while "de" would make 5 and is refused whole, not cut
        // to one character.
        QVERIFY(editor.typeText(QStringLiteral("abc")));
        QVERIFY(!editor.typeText(QStringLiteral("de")));
        QCOMPARE(editor.text(), QStringLiteral("abc"));
        // insert is held to the same limit and leaves the text unchanged.
        editor.insert(QStringLiteral("xyz"));
        QCOMPARE(editor.text(), QStringLiteral("abc"));
    }
};

QTEST_MAIN(TestScaleListGrid)
#include "tst_scalelistgrid.moc"
