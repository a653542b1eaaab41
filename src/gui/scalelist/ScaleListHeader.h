#pragma once

#include <QHeaderView>

// The title row of the scale list grid: titles in the grid's font in dark blue, centred when
// they fit and left-aligned when they do not.
class ScaleListHeader : public QHeaderView
{
    Q_OBJECT
public:
    explicit ScaleListHeader(QWidget* parent = nullptr);

protected:
    void initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const override;
};
