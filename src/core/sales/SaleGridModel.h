#pragma once

#include "SaleQuery.h"
#include "SaleReader.h"

#include <QAbstractItemModel>

#include <memory>
#include <mutex>
#include <thread>
#include <optional>
#include <vector>

// The rows of a sale view for a tree or table view, read from the database a page at a time so a
// month of sales opens at once and scrolling to its end holds only a few pages in memory.
//
// Without grouping the first page, about what a screen of the grid shows, is read at once and
// more as the view asks (fetchMore); the number of rows and the footer sums, which take a pass
// over every row, are counted on a thread of their own with a connection of its own. When they
// arrive (totalsChanged) the model holds every row. Grouped, the groups' query gives the sums and
// the model holds every group at once. Until setQuery the model holds no rows.
//
// Column 0 is the row indicator: the row's number from 1 within its group, or for a group row the
// group's column caption and value. Column c + 1 shows column c of the view. With grouping
// columns set, the top rows are the groups of the first column, each holding the groups of the
// next, the sale rows under the last; a group row shows its sums in the summed columns. The
// footer sums of every row are totals().
class SaleGridModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    // The first page of rows (a full-height window on a full-HD screen shows about 30 rows), then
    // pages of PageSize, of which the model keeps the CachedPages used last.
    static constexpr int FirstPageSize = 40;
    static constexpr int PageSize = 64;
    static constexpr int CachedPages = 32;
    static constexpr int GroupRole = Qt::UserRole + 1; // true on a group row
    static constexpr int ValueRole = Qt::UserRole + 2; // the stored value of a cell

    explicit SaleGridModel(std::shared_ptr<SaleReader> reader, QObject* parent = nullptr);
    ~SaleGridModel() override;

    // Runs the query: the totals at once, rows when they are shown.
    void setQuery(const SaleQuery& query);
    const SaleQuery& query() const { return FQuery; }
    // Groups by these view columns, outermost first (a column given twice counts once); the same
    // grouping again reads nothing anew.
    void setGrouping(const QList<int>& columns);
    const QList<int>& grouping() const { return FGrouping; }

    // The footer sums: every row's once totalsReady(), else nothing yet.
    const SaleSums& totals() const;
    bool totalsReady() const { return FTotalsReady; }
    // Waits until the rows are counted and summed.
    void waitForTotals();
    // The formatted sum of a view column over sums, empty when the view does not sum it.
    QString sumText(const SaleSums& sums, int viewColumn) const;
    bool isGroup(const QModelIndex& index) const;
    // The stored row behind a sale row's index; empty for a group row.
    SaleRow saleRow(const QModelIndex& index) const;
    // The first values of a view column among the rows (for a filter box), in order.
    QList<SaleGroup> columnValues(int viewColumn, int limit) const;
    // Sale rows held in memory now (the pages cached), for the benchmark.
    qsizetype cachedRows() const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

signals:
    void totalsChanged();

private:
    struct Node;

    void rebuild();
    void startTotals();
    void stopTotals();
    void takeTotals(int generation);
    // A sale row where its page holds it.
    struct PageRow {
        const SaleRows* page = nullptr;
        qsizetype row = 0;
        explicit operator bool() const { return page != nullptr; }
        SaleValue value(int column) const { return page->value(row, column); }
    };

    // The page holding a row of a group, and the first row and number of rows of a page.
    static qint64 pageOf(qint64 row);
    static qint64 pageStart(qint64 page);
    static qint64 pageRows(qint64 page);
    Node* nodeOf(const QModelIndex& parentIndex) const;
    void loadGroups(Node* node) const;
    PageRow rowAt(Node* node, qint64 row) const;

    std::shared_ptr<SaleReader> FReader;
    SaleQuery FQuery;
    QList<int> FGrouping;
    std::unique_ptr<Node> FRoot;
    mutable std::vector<std::pair<Node*, qint64>> FRecentPages; // least recently used first
    // The page used last, which is also the last of FRecentPages and so never the one let go.
    mutable struct {
        Node* node = nullptr;
        qint64 page = -1;
        const SaleRows* rows = nullptr;
    } FLastPage;

    // Ungrouped rows made known before the totals came, and whether the query has no more.
    qint64 FFetched = 0;
    bool FExhausted = false;
    bool FTotalsReady = false;
    int FGeneration = 0;
    std::thread FTotalsWorker;
    std::mutex FTotalsMutex;
    SaleReader* FTotalsReader = nullptr; // the worker's, while it counts
    std::optional<std::pair<int, SaleSums>> FCountedTotals;
};
