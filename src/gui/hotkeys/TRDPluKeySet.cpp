/*
 * Draws one key of the hotkey keyboard and passes its mouse gestures to the editor. The key holds
 * only its index and a reference to the editor. At each paint it reads the key's content and
 * selected state from the editor.
 */
#include "TRDPluKeySet.h"

#include "TFrmHotKeySet.h"

#include "hotkeys/HotkeyPainting.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>

TRDPluKeySet::TRDPluKeySet(TFrmHotKeySet& editor, int index, QWidget* parent)
    : QWidget(parent)
    , FEditor(editor)
    , FIndex(index)
{
    setObjectName(QStringLiteral("Key%1").arg(index + 1));
    setFixedSize(KeyWidth, KeyHeight);
    // The key at column c and row r sits at x = 5 + 77c, y = 5 + 67r. For example, column 2, row 1
    // lands at (159, 72).
    move(Gap + (KeyWidth + Gap) * HotkeyBoard::columnOf(index), Gap + (KeyHeight + Gap) * HotkeyBoard::rowOf(index));
}

void TRDPluKeySet::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The rectangle is inset by half a pixel, so one-pixel lines fall on pixel centres and stay
    // inside the widget.
    HotkeyPainting::paintKey(painter, FEditor.board().key(FIndex), QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5),
                             FEditor.selection().isSelected(FIndex));
}

void TRDPluKeySet::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (event->modifiers() & Qt::ControlModifier)
        FEditor.ctrlClickKey(FIndex);
    else if (event->modifiers() & Qt::ShiftModifier)
        FEditor.shiftClickKey(FIndex);
    else
        FEditor.clickKey(FIndex);
}

void TRDPluKeySet::mouseMoveEvent(QMouseEvent* event)
{
    // Only plain left-button drags extend the selection. With Ctrl or Shift held, moving the mouse
    // does nothing.
    if (!(event->buttons() & Qt::LeftButton) || (event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)))
        return;
    // The press grabbed the mouse: find the key under it among the keyboard's keys.
    const auto* over = qobject_cast<TRDPluKeySet*>(parentWidget()->childAt(mapToParent(event->position().toPoint())));
    // childAt finds nothing over a gap between keys or outside the keyboard, and the cast also
    // gives null for any widget that is not a key. Both cases are ignored. Moving back over the
    // starting key calls dragToKey(i, i).
    if (over)
        FEditor.dragToKey(FIndex, over->index());
}

void TRDPluKeySet::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        FEditor.importPicture();
}

void TRDPluKeySet::contextMenuEvent(QContextMenuEvent* event)
{
    // A right-click on an unselected key first takes the plain-click path, so the menu acts on
    // that key. A right-click on a selected key keeps the current selection.
    if (!FEditor.selection().isSelected(FIndex))
        FEditor.clickKey(FIndex);
    FEditor.showKeyMenu(event->globalPos());
}
