/*
 * Puts the scale list model into a table view with its own header and delegate, and replaces the
 * view's key, mouse, cursor and drag handling. The grid's public interface speaks in 1-based
 * GridPosition rows and columns, while model indexes use 0-based rows with column 0 as the row
 * number; position and setPosition convert between them. Typing and F2 call edit() and then reach
 * the editor through the delegate's openEditor. Space and double-clicks ask the model's
 * PressSpace, whose answer picks the signal to emit. When the editor is left, the delegate's
 * editorLeftBy brings control back to leaveEditorBy, which moves the cursor by GridCursor's rules.
 */
#include "ScaleListGrid.h"

#include "CellEditor.h"
#include "ScaleListDelegate.h"
#include "ScaleListHeader.h"

#include "scalelist/ScaleListModel.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QStyle>

using namespace ScaleListLayout;

namespace {

// Empty text, such as that of Shift or an arrow key, is not printable; one control character, such
// as the "\b" of Backspace, makes the whole text unprintable.
bool isPrintable(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (!c.isPrint())
            return false;
    }
    return true;
}

} // namespace

ScaleListGrid::ScaleListGrid(ScaleListModel& model, QWidget* parent)
    : QTableView(parent)
    , FModel(model)
    , FDelegate(new ScaleListDelegate(this))
{
    setObjectName(QStringLiteral("StringGrid1"));
    setHorizontalHeader(new ScaleListHeader(this));
    setModel(&model);
    setItemDelegate(FDelegate);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    // With no edit triggers, the editor opens only through startTyping and editKeepingText.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab moves focus out of the grid instead of from cell to cell.
    setTabKeyNavigation(false);
    setWordWrap(false);
    // A scroll area gets its drops through the viewport, so both the view and its viewport must
    // accept them.
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDropIndicatorShown(false);
    connect(FDelegate, &ScaleListDelegate::editorLeftBy, this, &ScaleListGrid::leaveEditorBy);
    // The grid starts on the first scale row at the first mark column, never on the row-number
    // column.
    setCurrentIndex(model.index(0, ColDepartmentMark));
}

GridPosition ScaleListGrid::position() const
{
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return {};
    // With no current cell the result is the default GridPosition; the row-number column is
    // reported as column 1.
    return { current.row() + 1, qMax(1, current.column()) };
}

void ScaleListGrid::setPosition(GridPosition position)
{
    // Both coordinates are clamped before use: {0, 99} becomes model row 0 and column
    // TextColumnCount. The column needs no conversion because grid columns and model columns share
    // their numbers.
    const QModelIndex target = FModel.index(qBound(1, position.row, RowCount) - 1, qBound(1, position.column, TextColumnCount));
    setCurrentIndex(target);
    scrollTo(target);
}

bool ScaleListGrid::startTyping(const QString& text)
{
    const QModelIndex current = currentIndex();
    // The grid beeps and refuses when there is no current cell or the column takes no typing.
    if (!current.isValid() || !acceptsTyping(current.column())) {
        QApplication::beep();
        return false;
    }
    // Only a newly opened editor is emptied; with the editor already open, the text is added to
    // what is there.
    const bool opening = state() != QAbstractItemView::EditingState;
    if (opening)
        edit(current);
    CellEditor* editor = FDelegate->openEditor();
    // If edit() did not open an editor, the result is false without a beep.
    if (state() != QAbstractItemView::EditingState || !editor)
        return false;
    if (opening)
        editor->clear();
    return editor->typeText(text);
}

void ScaleListGrid::applyFontWidths()
{
    const QFontMetrics metrics(font());
    const QFontMetrics titleMetrics(horizontalHeader()->font());
    const int average = metrics.averageCharWidth();
    // PM_HeaderMargin is doubled because the margin lies on both sides of the title.
    const int headerMargin = 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, horizontalHeader());
    // A cell draws its text inside the focus frame's margins; a column of n characters holds
    // n characters between them.
    const int cellMargin = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1);
    for (int column = 0; column < GridColumnCount; ++column) {
        int width = 0;
        switch (column) {
        case ColRowNumber:
            // "100" measures the widest three-digit row number.
            width = metrics.horizontalAdvance(QStringLiteral("100"));
            break;
        case ColDepartmentMark:
        case ColSelectionMark:
            width = average;
            break;
        case ColDepartment:
        case ColLabelScale:
        case ColRemark:
            width = 8 * average;
            break;
        case ColAddress:
            width = 18 * average;
            break;
        default:
            width = 10 * average;
            break;
        }
        width += cellMargin;
        // The title is drawn inside the header's margins; it gets 4 pixels beyond them.
        const QString title = FModel.headerData(column, Qt::Horizontal).toString();
        // The title needs the larger of its measured text plus margins and the header's own size
        // hint, plus 4. With an average width of 7, the address column asks for 126 plus the cell
        // margin, and a 150-pixel title would win.
        const int titleWidth = qMax(titleMetrics.horizontalAdvance(title) + headerMargin, horizontalHeader()->sectionSizeHint(column)) + 4;
        setColumnWidth(column, qMax(width, titleWidth));
    }
    // The default and minimum row heights match, so rows never shrink below the font's line
    // height.
    verticalHeader()->setDefaultSectionSize(metrics.height() + metrics.leading() + 4);
    verticalHeader()->setMinimumSectionSize(metrics.height() + metrics.leading() + 4);
    horizontalHeader()->setMinimumHeight(titleMetrics.height() + titleMetrics.leading() + 6);
}

int ScaleListGrid::contentWidth() const
{
    // The grid lines and the scroll bar's frame take a few pixels beyond the columns.
    int width = 2 * frameWidth() + verticalScrollBar()->sizeHint().width() + 4;
    for (int column = 0; column < GridColumnCount; ++column)
        width += columnWidth(column);
    return width;
}

void ScaleListGrid::pressSpace(int row, int column)
{
    // MarkChanged means the model has already toggled the mark, so the grid does nothing more.
    switch (FModel.PressSpace(row, column)) {
    case ScaleListModel::SpaceAction::OpenEditor:
        emit editorRequested(row, column);
        break;
    case ScaleListModel::SpaceAction::AskFileName:
        emit fileNameRequested(row, column);
        break;
    case ScaleListModel::SpaceAction::None:
        // Space on a plain text column types a blank, like any printable key.
        startTyping(QStringLiteral(" "));
        break;
    case ScaleListModel::SpaceAction::MarkChanged:
        break;
    }
}

void ScaleListGrid::keyPressEvent(QKeyEvent* event)
{
    const QModelIndex current = currentIndex();
    // The keypad flag is removed so keypad Enter and digits count as plain keys.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    // Keys with Ctrl, Alt or Meta go to the base view so its shortcuts keep working; Shift alone
    // is kept so capital letters can be typed.
    if (!current.isValid() || (modifiers & ~Qt::ShiftModifier)) {
        QTableView::keyPressEvent(event);
        return;
    }
    const GridPosition at = position();
    switch (event->key()) {
    case Qt::Key_Space:
        pressSpace(at.row, at.column);
        return;
    case Qt::Key_F2:
        if (opensEditorOnF2(at.column))
            editKeepingText(current);
        return;
    case Qt::Key_Delete:
        FModel.ClearCell(at.row, at.column);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        setPosition(GridCursor::afterEnter(at));
        return;
    case Qt::Key_Escape:
        // The ignored Escape passes up to the parent widget.
        event->ignore();
        return;
    default:
        break;
    }
    // Keys not handled above that produce no printable text, such as the arrows, Home and Page
    // Down, get the base view's navigation.
    if (isPrintable(event->text())) {
        startTyping(event->text());
        return;
    }
    QTableView::keyPressEvent(event);
}

void ScaleListGrid::leaveEditorBy(int key)
{
    // The current cell has not changed while the editor was open, so the position is still the
    // edited cell.
    const GridPosition at = position();
    if (key == Qt::Key_Up || key == Qt::Key_Down)
        setPosition(GridCursor::afterEditorArrow(at, key == Qt::Key_Up));
    else
        setPosition(GridCursor::afterEnter(at));
    // Focus is taken back from the editor that just closed.
    setFocus();
}

void ScaleListGrid::mousePressEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    // A click on a row number moves to that row's first mark column; the base handler is skipped
    // so column 0 never becomes current.
    if (index.isValid() && index.column() == ColRowNumber) {
        setPosition({ index.row() + 1, ColDepartmentMark });
        return;
    }
    QTableView::mousePressEvent(event);
}

void ScaleListGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    // Double-clicks with other buttons and double-clicks on a row number do nothing; the base
    // handler is never called, so the view's default edit does not start.
    if (!index.isValid() || index.column() == ColRowNumber || event->button() != Qt::LeftButton)
        return;
    // The clicked cell is made current first because pressSpace and edit act on the current cell.
    setCurrentIndex(index);
    if (doubleClickActsAsSpace(index.column()))
        pressSpace(index.row() + 1, index.column());
    else if (acceptsTyping(index.column()))
        editKeepingText(index);
}

void ScaleListGrid::editKeepingText(const QModelIndex& index)
{
    edit(index);
    // The editor is touched only if edit() really opened one.
    if (CellEditor* editor = FDelegate->openEditor(); editor && isEditing()) {
        editor->deselect();
        editor->end(false);
    }
}

QModelIndex ScaleListGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex moved = QTableView::moveCursor(action, modifiers);
    // A move that lands on column 0, such as Left from column 1 or Home, is sent to column 1 of
    // the same row.
    if (moved.isValid() && moved.column() == ColRowNumber)
        return FModel.index(moved.row(), ColDepartmentMark);
    return moved;
}

void ScaleListGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    // Column 0 is never reported, and the row is reported 1-based.
    if (current.isValid() && current.column() >= ColDepartmentMark)
        emit currentCellChanged(current.row() + 1, current.column());
}

bool ScaleListGrid::acceptsDrop(const QMimeData* mime) const
{
    // Acceptance depends on the current cell, not on the cell under the pointer.
    return mime && mime->hasFormat(QString::fromLatin1(FileMimeType)) && acceptsFileFromList(position().column);
}

void ScaleListGrid::dragEnterEvent(QDragEnterEvent* event)
{
    // Enter and move events must both be accepted, or Qt shows the drag as refused while it is
    // over the grid.
    if (acceptsDrop(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void ScaleListGrid::dragMoveEvent(QDragMoveEvent* event)
{
    if (acceptsDrop(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void ScaleListGrid::dropEvent(QDropEvent* event)
{
    if (!acceptsDrop(event->mimeData())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // The payload is the file name as UTF-8 bytes under FileMimeType.
    emit fileDropped(QString::fromUtf8(event->mimeData()->data(QString::fromLatin1(FileMimeType))));
}
