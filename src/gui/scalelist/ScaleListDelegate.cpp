/*
 * Paints and edits the cells of the scale list grid. The row-number column is drawn by hand to
 * look like a title cell. A mark column gets the style's normal cell background with a green tick
 * when its raw value is "Y". Every other column uses the standard delegate. createEditor keeps the
 * newest editor in FEditor so the grid can reach it through openEditor. eventFilter turns Enter,
 * Up and Down in that editor into commit, close and an editorLeftBy signal, which the grid uses to
 * move its cursor.
 */
#include "ScaleListDelegate.h"

#include "CellEditor.h"

#include "scalelist/ScaleListLayout.h"
#include "scalelist/ScaleListModel.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

using namespace ScaleListLayout;

void paintCheckMark(QPainter* painter, const QRect& rect)
{
    // The tick side is the cell's smaller dimension less 4, capped at 14 and never below 6: an
    // 80×20 cell gives 14 and a 9×9 cell gives 6.
    const int side = qMax(6, qMin(qMin(rect.width(), rect.height()) - 4, 14));
    const QRectF box(rect.center().x() - side / 2.0 + 0.5, rect.center().y() - side / 2.0 + 0.5, side, side);
    QPainterPath tick;
    tick.moveTo(box.left() + side * 0.12, box.top() + side * 0.55);
    tick.lineTo(box.left() + side * 0.40, box.top() + side * 0.82);
    tick.lineTo(box.left() + side * 0.90, box.top() + side * 0.18);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The stroke is a sixth of the side but at least 2 pixels wide, so it is 2.33 at side 14.
    painter->setPen(QPen(QColor(0, 120, 0), qMax(2.0, side / 6.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter->drawPath(tick);
    painter->restore();
}

void ScaleListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (index.column() == ColRowNumber) {
        painter->save();
        painter->fillRect(option.rect, option.palette.button());
        painter->setPen(option.palette.mid().color());
        painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
        painter->setFont(option.font);
        painter->setPen(titleColor());
        const QString text = index.data().toString();
        const int textWidth = option.fontMetrics.horizontalAdvance(text);
        // The text is centred only when it fits between the 2-pixel insets on both sides;
        // otherwise it is left-aligned so its start stays visible.
        const Qt::Alignment horizontal = textWidth <= option.rect.width() - 4 ? Qt::AlignHCenter : Qt::AlignLeft;
        painter->drawText(option.rect.adjusted(2, 0, -2, 0), int(horizontal | Qt::AlignVCenter), text);
        painter->restore();
        return;
    }
    if (isMarkColumn(index.column())) {
        // The text is cleared from a copy of the option, so the style draws only the background,
        // selection and focus frame, and the raw "Y" never shows as a letter.
        QStyleOptionViewItem plain = option;
        initStyleOption(&plain, index);
        plain.text.clear();
        QStyle* style = plain.widget ? plain.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &plain, painter, plain.widget);
        // The raw bytes of the cell are compared, not its display text.
        if (index.data(ScaleListModel::RawTextRole).toByteArray() == "Y")
            paintCheckMark(painter, option.rect);
        return;
    }
    QStyledItemDelegate::paint(painter, option, index);
}

QWidget* ScaleListDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    // The editor is capped at the column's maximum byte length from ScaleListLayout.
    auto* editor = new CellEditor(maximumLength(index.column()), parent);
    editor->setObjectName(QStringLiteral("CellEditor"));
    // FEditor is a mutable QPointer because createEditor is const; it becomes null by itself once
    // Qt deletes the editor.
    FEditor = editor;
    return editor;
}

bool ScaleListDelegate::eventFilter(QObject* object, QEvent* event)
{
    auto* editor = qobject_cast<CellEditor*>(object);
    if (editor && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Only these four keys are taken over; all other keys and events go to the base filter.
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Up || key == Qt::Key_Down) {
            // The text is committed before the editor closes so the model has it, and only then is
            // the grid told to move, so it moves with the editor already gone; returning true
            // keeps the key from reaching the editor.
            emit commitData(editor);
            emit closeEditor(editor, QAbstractItemDelegate::NoHint);
            emit editorLeftBy(key);
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}
