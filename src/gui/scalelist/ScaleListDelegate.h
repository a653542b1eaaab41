#pragma once

#include "CellEditor.h"

#include <QColor>
#include <QPointer>
#include <QStyledItemDelegate>


// Draws and edits the cells of the scale list grid: the row numbers in the configured font in
// dark blue on the face of a title cell, a "Y" mark as a check picture centred in its cell, the
// other texts as they are; the cell editor holds the column's maximum number of bytes.
class ScaleListDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    // The colour of the title row and the row numbers.
    static QColor titleColor() { return QColor(0, 0, 128); }

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The editor open now, if any.
    CellEditor* openEditor() const { return FEditor; }

signals:
    // Enter, Up or Down was pressed in the cell editor: the text is stored and the editor closed;
    // the grid moves on.
    void editorLeftBy(int key);

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    mutable QPointer<CellEditor> FEditor;
};

// The check picture of a "Y" mark, centred in the rectangle.
void paintCheckMark(QPainter* painter, const QRect& rect);
