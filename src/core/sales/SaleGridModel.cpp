/*
 * Implements a paged tree model over Node objects. The root holds either the ungrouped sale rows
 * or the first grouping column's groups, and each group node holds either deeper groups or pages
 * of sale rows. An index's internal pointer is the node that holds its row, not a node of its own.
 * rebuild resets everything and bumps FGeneration, so queued callbacks and worker results from an
 * older query are ignored. Ungrouped totals are counted by startTotals on a thread with its own
 * SaleReader, passed back through FCountedTotals under FTotalsMutex, and taken on the model's
 * thread by takeTotals. rowAt is the single path to sale rows and keeps at most CachedPages pages
 * across all nodes, evicting the least recently used first.
 */
#include "SaleGridModel.h"

#include "SaleCellText.h"

#include <QBrush>
#include <QFont>

#include <unordered_map>

struct SaleGridModel::Node {
    Node* parent = nullptr;
    // parent() uses this to build the parent's index, so it must equal the node's position in
    // parent->groups.
    int row = 0; // in the parent's groups
    int level = 0; // grouping columns above it
    QList<GroupValue> within;
    QVariant value;
    SaleSums sums;
    bool groupsLoaded = false;
    std::vector<std::unique_ptr<Node>> groups;
    // Pages are evicted by rowAt's least-recently-used list, which spans every node, so a group
    // can lose pages because another group is being scrolled.
    std::unordered_map<qint64, SaleRows> pages; // a page stays where it is while others come and go
};

// No rebuild runs here, so rowCount reports FFetched (0) until setQuery or setGrouping is called.
SaleGridModel::SaleGridModel(std::shared_ptr<SaleReader> reader, QObject* parent)
    : QAbstractItemModel(parent)
    , FReader(std::move(reader))
    , FQuery(SaleView::Standard, SaleFilter())
    , FRoot(std::make_unique<Node>())
{
}

SaleGridModel::~SaleGridModel()
{
    // The worker captures this, so it must be interrupted and joined before any member it touches
    // is destroyed.
    stopTotals();
}

void SaleGridModel::setQuery(const SaleQuery& query)
{
    // Definitions are compared by object identity. The same view keeps its grouping column
    // indexes, while another view clears them because they would name different columns.
    const bool sameColumns = &query.definition() == &FQuery.definition();
    FQuery = query;
    if (!sameColumns)
        FGrouping.clear();
    rebuild();
}

void SaleGridModel::setGrouping(const QList<int>& columns)
{
    // Drops out-of-range and repeated columns and keeps the first occurrence in its order, e.g.
    // {2, -1, 2, 0} becomes {2, 0}.
    QList<int> grouping;
    for (int column : columns)
        if (column >= 0 && column < FQuery.definition().columns.size() && !grouping.contains(column))
            grouping << column;
    // An unchanged grouping keeps the cached pages and totals.
    if (grouping == FGrouping)
        return;
    FGrouping = grouping;
    rebuild();
}

namespace {

// The sums of several groups together.
SaleSums added(const SaleSums& a, const SaleSums& b)
{
    // The result has as many values as b, and values of a beyond that are dropped. A null on
    // either side takes the other, two qint64 stay integer, and anything else becomes a double.
    // For example, a {null, 3} and b {5, 2.5} give {5, 5.5}.
    SaleSums sum;
    sum.count = a.count + b.count;
    for (qsizetype i = 0; i < b.values.size(); ++i) {
        const QVariant x = i < a.values.size() ? a.values.at(i) : QVariant();
        const QVariant& y = b.values.at(i);
        if (x.isNull())
            sum.values << y;
        else if (y.isNull())
            sum.values << x;
        else if (x.typeId() == QMetaType::LongLong && y.typeId() == QMetaType::LongLong)
            sum.values << QVariant::fromValue<qint64>(x.toLongLong() + y.toLongLong());
        else
            sum.values << x.toDouble() + y.toDouble();
    }
    return sum;
}

} // namespace

void SaleGridModel::rebuild()
{
    // Stops the old query's worker first so it cannot deliver results into the state built below.
    stopTotals();
    beginResetModel();
    // Cleared together with FRoot, because its entries and FLastPage point into the old nodes.
    FRecentPages.clear();
    FLastPage = {};
    FRoot = std::make_unique<Node>();
    // Any queued startTotals lambda or takeTotals call that still carries the old generation now
    // does nothing.
    ++FGeneration;
    FFetched = 0;
    FExhausted = false;
    FTotalsReady = false;
    // Grouped, the groups' query already returns each group's sums, so the footer is their sum and
    // is ready at once.
    if (!FGrouping.isEmpty()) {
        loadGroups(FRoot.get());
        SaleSums sums;
        for (const auto& group : FRoot->groups)
            sums = added(sums, group->sums);
        // With no groups the values are left null, one per summed column, and sumText shows them
        // as 0.
        if (sums.values.isEmpty())
            sums.values.resize(FQuery.summedColumns().size());
        FRoot->sums = sums;
        FTotalsReady = true;
    } else {
        // The first screen at once; the count and the sums behind it.
        rowAt(FRoot.get(), 0);
        const auto page = FRoot->pages.find(0);
        const qsizetype first = page != FRoot->pages.end() ? page->second.size() : 0;
        FFetched = first;
        // A short first page means the whole result is known, e.g. 25 rows give FFetched 25 and
        // stop fetchMore.
        FExhausted = first < FirstPageSize;
        // Counted once the first screen is shown, so the count does not hold it up.
        const int generation = FGeneration;
        QMetaObject::invokeMethod(
            this,
            [this, generation] {
                // Skipped if another rebuild came in between, if waitForTotals already took the
                // totals, or if a worker is running.
                if (generation == FGeneration && !FTotalsReady && !FTotalsWorker.joinable())
                    startTotals();
            },
            Qt::QueuedConnection);
    }
    endResetModel();
}

void SaleGridModel::startTotals()
{
    // Generation, path and statement are copied into the thread, so it never reads FQuery or
    // FReader.
    const int generation = FGeneration;
    const QString path = FReader->path();
    const SqlStatement statement = FQuery.totals({});
    FTotalsWorker = std::thread([this, generation, path, statement] {
        SaleSums sums;
        try {
            SaleReader reader(path, false);
            {
                std::lock_guard lock(FTotalsMutex);
                // Published under the mutex so stopTotals can interrupt the count. The pointer is
                // cleared again before the local reader goes out of scope.
                FTotalsReader = &reader;
            }
            sums = reader.totals(statement);
            std::lock_guard lock(FTotalsMutex);
            FTotalsReader = nullptr;
            // The result is tagged with its generation so takeTotals can tell it from a later
            // query's.
            FCountedTotals = std::make_pair(generation, sums);
        } catch (const std::exception&) {
            std::lock_guard lock(FTotalsMutex);
            FTotalsReader = nullptr;
            return; // stopped, or the database went away: the rows fetched stay
        }
        // The queued call runs takeTotals on the model's thread, where the row insertions and the
        // signal belong.
        QMetaObject::invokeMethod(this, [this, generation] { takeTotals(generation); }, Qt::QueuedConnection);
    });
}

void SaleGridModel::stopTotals()
{
    if (!FTotalsWorker.joinable())
        return;
    {
        std::lock_guard lock(FTotalsMutex);
        // Interrupting under the mutex keeps the reader from being destroyed in between, since the
        // worker clears the pointer under the same lock.
        if (FTotalsReader)
            FTotalsReader->interrupt();
    }
    FTotalsWorker.join();
    std::lock_guard lock(FTotalsMutex);
    // A result counted just before the interrupt is discarded, so a takeTotals already queued
    // finds nothing.
    FCountedTotals.reset();
}

void SaleGridModel::waitForTotals()
{
    if (FTotalsReady)
        return;
    // Covers the case where the queued start has not run yet.
    if (!FTotalsWorker.joinable())
        startTotals();
    FTotalsWorker.join();
    // Takes the result at once. The takeTotals later queued by the worker then finds
    // FCountedTotals empty. If the worker failed, the totals stay not ready.
    takeTotals(FGeneration);
}

void SaleGridModel::takeTotals(int generation)
{
    std::optional<std::pair<int, SaleSums>> counted;
    {
        std::lock_guard lock(FTotalsMutex);
        // Swapping takes the result out, so it is consumed exactly once.
        counted.swap(FCountedTotals);
    }
    if (!counted || counted->first != generation || generation != FGeneration || FTotalsReady)
        return;
    if (FTotalsWorker.joinable())
        FTotalsWorker.join();
    const qint64 count = counted->second.count;
    // The remaining rows are inserted in one step, clamped to int like rowCount, e.g. FFetched 104
    // and count 5000 insert rows 104 to 4999. FTotalsReady is set inside the insertion so rowCount
    // already reports the count when endInsertRows runs.
    if (count > FFetched) {
        beginInsertRows({}, static_cast<int>(FFetched), static_cast<int>(std::min<qint64>(count, std::numeric_limits<int>::max()) - 1));
        FRoot->sums = counted->second;
        FTotalsReady = true;
        endInsertRows();
    } else {
        FRoot->sums = counted->second;
        FTotalsReady = true;
    }
    emit totalsChanged();
}

bool SaleGridModel::canFetchMore(const QModelIndex& parent) const
{
    // Incremental fetching applies only to the ungrouped root, and only until the totals arrive or
    // a short page is read.
    return !parent.isValid() && FGrouping.isEmpty() && !FTotalsReady && !FExhausted;
}

void SaleGridModel::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent))
        return;
    const qint64 before = FFetched;
    qint64 known = before;
    // The page after the last known row, read (and kept) the way a scrolled view reads it.
    while (known < before + PageSize) {
        if (!rowAt(FRoot.get(), known))
            break;
        ++known;
    }
    // A row missing inside the page means the query ended there.
    FExhausted = known < before + PageSize;
    if (known == before)
        return;
    beginInsertRows({}, static_cast<int>(before), static_cast<int>(known - 1));
    FFetched = known;
    endInsertRows();
}

const SaleSums& SaleGridModel::totals() const
{
    return FRoot->sums;
}

QString SaleGridModel::sumText(const SaleSums& sums, int viewColumn) const
{
    const QList<int> summed = FQuery.summedColumns();
    // The index among the summed columns is the position in sums.values, which follows the order
    // summedColumns gives.
    const qsizetype at = summed.indexOf(viewColumn);
    if (at < 0 || at >= sums.values.size())
        return QString();
    const SaleColumn& column = FQuery.definition().columns.at(viewColumn);
    const QVariant& value = sums.values.at(at);
    return SaleCellText::format(value.isNull() ? QVariant::fromValue<qint64>(0) : value, column.sumFormat);
}

void SaleGridModel::loadGroups(Node* node) const
{
    // Groups are read once per node, and never for nodes at the sale-row level.
    if (node->groupsLoaded || node->level >= FGrouping.size())
        return;
    node->groupsLoaded = true;
    const int column = FGrouping.at(node->level);
    // The node's within carries every outer group's value, so only that group's rows are grouped.
    const QList<SaleGroup> groups = FReader->groups(FQuery.groups(column, node->within));
    node->groups.reserve(groups.size());
    for (const SaleGroup& group : groups) {
        auto child = std::make_unique<Node>();
        child->parent = node;
        child->row = static_cast<int>(node->groups.size());
        child->level = node->level + 1;
        child->within = node->within;
        // The child adds its own value, so its subgroups and rows are queried within it.
        child->within << GroupValue { column, group.value };
        child->value = group.value;
        child->sums = group.sums;
        node->groups.push_back(std::move(child));
    }
}

qint64 SaleGridModel::pageOf(qint64 row)
{
    // Page 0 covers rows 0 to 39, and later pages cover 64 rows each, e.g. row 40 is on page 1,
    // row 103 on page 1 and row 104 on page 2.
    return row < FirstPageSize ? 0 : 1 + (row - FirstPageSize) / PageSize;
}

qint64 SaleGridModel::pageStart(qint64 page)
{
    return page == 0 ? 0 : FirstPageSize + (page - 1) * PageSize;
}

qint64 SaleGridModel::pageRows(qint64 page)
{
    return page == 0 ? FirstPageSize : PageSize;
}

SaleGridModel::PageRow SaleGridModel::rowAt(Node* node, qint64 row) const
{
    const qint64 page = pageOf(row);
    const qint64 inPage = row - pageStart(page);
    // A view asks for every cell of a row and row after row: mostly of the page used last.
    if (FLastPage.node == node && FLastPage.page == page)
        return inPage < FLastPage.rows->size() ? PageRow { FLastPage.rows, inPage } : PageRow();
    auto found = node->pages.find(page);
    if (found == node->pages.end()) {
        // Sequential scrolling starts behind the previous page's last row, so deep pages cost as
        // little as the first; a jump counts its way there once.
        const auto previous = node->pages.find(page - 1);
        // Seeking needs the previous page cached and non-empty and a query that seeks by key.
        // Otherwise the page is read with an offset.
        const bool seek = previous != node->pages.end() && !previous->second.isEmpty() && FQuery.seeksByKey();
        const SaleRow last = seek ? previous->second.row(previous->second.size() - 1) : SaleRow();
        const qint64 size = pageRows(page);
        const SqlStatement statement = seek ? FQuery.rows(node->within, size, 0, &last) : FQuery.rows(node->within, size, pageStart(page));
        SaleRows rows = FReader->rows(statement, size);
        // The least recently used page goes first.
        if (FRecentPages.size() >= CachedPages) {
            const auto [oldNode, oldPage] = FRecentPages.front();
            FRecentPages.erase(FRecentPages.begin());
            oldNode->pages.erase(oldPage);
        }
        found = node->pages.emplace(page, std::move(rows)).first;
        FRecentPages.emplace_back(node, page);
    } else {
        // A cached page moves to the end of the list as the most recently used.
        const auto recent = std::find(FRecentPages.begin(), FRecentPages.end(), std::make_pair(node, page));
        if (recent != FRecentPages.end())
            std::rotate(recent, recent + 1, FRecentPages.end());
    }
    FLastPage = { node, page, &found->second };
    // A row past the end of a short page yields an empty PageRow.
    return inPage < found->second.size() ? PageRow { &found->second, inPage } : PageRow();
}

QList<SaleGroup> SaleGridModel::columnValues(int viewColumn, int limit) const
{
    if (viewColumn < 0 || viewColumn >= FQuery.definition().columns.size())
        return {};
    // Groups the whole filtered result (no within) and passes the limit to the query.
    return FReader->groups(FQuery.groups(viewColumn, {}, limit));
}

qsizetype SaleGridModel::cachedRows() const
{
    qsizetype rows = 0;
    // The list names every cached page, so this counts exactly the rows held.
    for (const auto& [node, page] : FRecentPages)
        rows += node->pages.at(page).size();
    return rows;
}

SaleGridModel::Node* SaleGridModel::nodeOf(const QModelIndex& parentIndex) const
{
    if (!parentIndex.isValid())
        return FRoot.get();
    // A parent index's pointer is the node holding the parent row, and the parent row's own node
    // is that holder's group at its row.
    Node* holder = static_cast<Node*>(parentIndex.internalPointer());
    loadGroups(holder);
    if (holder->level >= FGrouping.size() || parentIndex.row() >= static_cast<int>(holder->groups.size()))
        return nullptr; // a sale row holds nothing
    return holder->groups.at(parentIndex.row()).get();
}

QModelIndex SaleGridModel::index(int row, int column, const QModelIndex& parent) const
{
    // Only column 0 of a row has children.
    if (row < 0 || column < 0 || column >= columnCount() || (parent.isValid() && parent.column() != 0))
        return {};
    Node* node = nodeOf(parent);
    if (!node || row >= rowCount(parent))
        return {};
    return createIndex(row, column, node);
}

QModelIndex SaleGridModel::parent(const QModelIndex& child) const
{
    if (!child.isValid())
        return {};
    Node* holder = static_cast<Node*>(child.internalPointer());
    // Rows held by the root are top-level. Otherwise the parent is the holder's row in its own
    // parent, at column 0.
    if (holder == FRoot.get() || !holder->parent)
        return {};
    return createIndex(holder->row, 0, holder->parent);
}

int SaleGridModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() && parent.column() != 0)
        return 0;
    Node* node = nodeOf(parent);
    if (!node)
        return 0;
    if (node->level < FGrouping.size()) {
        loadGroups(node);
        return static_cast<int>(node->groups.size());
    }
    // The root shows the rows fetched until the totals come, then the counted total. A group node
    // at the last level shows its count from the groups' query.
    const qint64 rows = node == FRoot.get() && !FTotalsReady ? FFetched : node->sums.count;
    return static_cast<int>(std::min<qint64>(rows, std::numeric_limits<int>::max()));
}

int SaleGridModel::columnCount(const QModelIndex&) const
{
    // One extra column for the row indicator.
    return static_cast<int>(FQuery.definition().columns.size()) + 1;
}

bool SaleGridModel::hasChildren(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return rowCount() > 0;
    // Only a group row's column 0 expands, matching index().
    return isGroup(parent) && parent.column() == 0;
}

bool SaleGridModel::isGroup(const QModelIndex& index) const
{
    if (!index.isValid())
        return false;
    const Node* holder = static_cast<Node*>(index.internalPointer());
    // A holder above the last grouping level holds groups, so its rows are groups.
    return holder->level < FGrouping.size();
}

SaleRow SaleGridModel::saleRow(const QModelIndex& index) const
{
    if (!index.isValid() || isGroup(index))
        return {};
    const PageRow row = rowAt(static_cast<Node*>(index.internalPointer()), index.row());
    return row ? row.page->row(row.row) : SaleRow();
}

QVariant SaleGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    Node* holder = static_cast<Node*>(index.internalPointer());
    const SaleViewDefinition& view = FQuery.definition();
    const int viewColumn = index.column() - 1;
    // Answered for any cell, before the row is read.
    if (role == GroupRole)
        return isGroup(index);
    if (isGroup(index)) {
        loadGroups(holder);
        const Node* group = holder->groups.at(index.row()).get();
        if (role == Qt::FontRole) {
            QFont font;
            font.setBold(true);
            return font;
        }
        // Sums are right-aligned in every value column of a group row.
        if (role == Qt::TextAlignmentRole && viewColumn >= 0)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        if (role != Qt::DisplayRole && role != ValueRole)
            return {};
        const int groupColumn = FGrouping.at(holder->level);
        if (viewColumn < 0) {
            if (role == ValueRole)
                return group->value;
            const SaleColumn& column = view.columns.at(groupColumn);
            // Reads as the grouping column's caption, " : ", then the group's value in that
            // column's format.
            return view.caption(column) + QStringLiteral(" : ") + SaleCellText::format(group->value, column.format);
        }
        return role == Qt::DisplayRole ? QVariant(sumText(group->sums, viewColumn)) : QVariant();
    }
    const PageRow row = rowAt(holder, index.row());
    if (!row)
        return {};
    if (viewColumn < 0)
        return role == Qt::DisplayRole ? QVariant(index.row() + 1) : QVariant();
    const SaleColumn& column = view.columns.at(viewColumn);
    switch (role) {
    case Qt::DisplayRole:
        return SaleCellText::format(row.value(viewColumn), column.format);
    case ValueRole:
        return row.value(viewColumn).toVariant();
    case Qt::TextAlignmentRole: {
        const bool number = row.value(viewColumn).isNumber();
        // Numbers are right-aligned except in status-format columns.
        return number && column.format != CellFormat::Status ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    }
    case Qt::ForegroundRole: {
        // A Kestrel row outside its tolerance (or without a pack weight) is painted red.
        if (view.view != SaleView::Kestrel)
            return {};
        // The columns are looked up by name on every call.
        const double pack = row.value(view.indexOf("PackWeight")).toDouble();
        const double error = row.value(view.indexOf("ErrorWeight")).toDouble();
        const double weight = row.value(view.indexOf("Weight")).toDouble();
        // With pack 500 and error 5, weights from 495 to 505 are within and 506 is red. A pack of
        // 0 is always red.
        const bool within = pack != 0 && pack - error <= weight && weight <= pack + error;
        return within ? QVariant() : QVariant(QBrush(Qt::red));
    }
    default:
        return {};
    }
}

QVariant SaleGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columnCount())
        return {};
    // The indicator column has an empty caption.
    if (section == 0)
        return QString();
    const SaleViewDefinition& view = FQuery.definition();
    return view.caption(view.columns.at(section - 1));
}

void SaleGridModel::sort(int column, Qt::SortOrder order)
{
    // Model column 0 maps to -1, which setOrder turns into the default order by sale time. Every
    // sort reads anew.
    FQuery.setOrder(column - 1, order == Qt::DescendingOrder);
    rebuild();
}
