#pragma once

#include <QHeaderView>
#include <QTreeView>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QTreeWidget;
class SaleGridModel;

// A column header whose sections can be dragged out (into the group-by box); a right click on a
// section opens the column's filter box.
class SaleGridHeader : public QHeaderView
{
    Q_OBJECT

public:
    static constexpr char MimeType[] = "application/x-tessra-sale-column";

    explicit SaleGridHeader(QWidget* parent = nullptr);

signals:
    void filterBoxRequested(int section, const QPoint& globalPos);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QPoint FPressedAt;
    int FPressedSection = -1;
};

// The area above the grid that groups: a column header dropped on it groups by that column (after
// the ones already there); a grouping button clicked removes it. Empty, it shows
// "sDragHeaderHeader".
class GroupByBox : public QWidget
{
    Q_OBJECT

public:
    explicit GroupByBox(QWidget* parent = nullptr);
    void setColumns(const QList<int>& columns, const QStringList& captions);

signals:
    void columnDropped(int column);
    void columnRemoved(int column);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QHBoxLayout* FLayout;
    QLabel* FHint;
};

// The sale grid: the group-by box, the tree of groups and rows with the row indicator (the
// current row's number in bold red) and the footer sums under it, kept to the columns' widths.
class SaleGrid : public QWidget
{
    Q_OBJECT

public:
    SaleGrid(SaleGridModel* model, QWidget* parent = nullptr);

    QTreeView* view() const { return FView; }
    GroupByBox* groupBox() const { return FGroupBox; }
    // Shows the view columns whose entries are true (column 0, the indicator, is always shown).
    void setVisibleColumns(const QList<bool>& visible);
    // Reads the grouping and the sums again after the model changed.
    void refresh();

private:
    void showFilterBox(int section, const QPoint& globalPos);
    void syncFooterWidths();
    // The footer sums, once the model has them.
    void refreshFooter();

    SaleGridModel* FModel;
    GroupByBox* FGroupBox;
    QTreeView* FView;
    QTreeWidget* FFooter;
    QLabel* FNoData;
    bool FSized = false;
};
