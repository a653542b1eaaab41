/*
 * Changes only the per-section style option that QHeaderView builds before it draws each title:
 * the text colour is set to the delegate's title colour, and the alignment depends on the
 * section's width.
 */
#include "ScaleListHeader.h"

#include "ScaleListDelegate.h"

#include <QStyleOptionHeader>

ScaleListHeader::ScaleListHeader(QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(false);
    setHighlightSections(false);
}

void ScaleListHeader::initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const
{
    QHeaderView::initStyleOptionForIndex(option, logicalIndex);
    option->palette.setColor(QPalette::ButtonText, ScaleListDelegate::titleColor());
    const int margin = style()->pixelMetric(QStyle::PM_HeaderMargin, option, this);
    // The title fits when its width plus the margin on both sides is within the section.
    const bool fits = fontMetrics().horizontalAdvance(option->text) + 2 * margin <= sectionSize(logicalIndex);
    option->textAlignment = (fits ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter;
}
