/*
 * Builds the sale grid widget: a tree view over a SaleGridModel with its own header, a group-by
 * box above it and a one-row footer of sums below it. View column 0 is the row indicator, so view
 * section n shows query column n - 1, and the header, the drop box, the filter menu and the footer
 * all apply that shift. Dropping a header section on the group-by box, clicking a grouping button
 * or choosing a filter changes the model, and each of these ends in refresh, which rebuilds the
 * buttons, the widths and the footer.
 */
#include "SaleGrid.h"

#include "sales/GridFilterTexts.h"
#include "sales/SaleCellText.h"
#include "sales/SaleGridModel.h"

#include "config/LanguageTable.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Column 0: the row's number, in bold red on the current row.
class IndicatorDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const auto* view = qobject_cast<const QAbstractItemView*>(option->widget);
        // Group rows keep the default look; only data rows can carry the current-row mark.
        if (!view || index.data(SaleGridModel::GroupRole).toBool())
            return;
        const QModelIndex current = view->currentIndex();
        // Comparing the parent as well as the row keeps rows with the same number in other groups
        // unmarked.
        if (current.isValid() && current.row() == index.row() && current.parent() == index.parent()) {
            option->font.setBold(true);
            option->palette.setColor(QPalette::Text, Qt::red);
            option->palette.setColor(QPalette::HighlightedText, Qt::red);
        }
    }
};

} // namespace

SaleGridHeader::SaleGridHeader(QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(true);
    setSortIndicatorShown(true);
    setStretchLastSection(false);
}

void SaleGridHeader::mousePressEvent(QMouseEvent* event)
{
    // The press position and section are kept so that a later move can tell a drag from a click.
    FPressedAt = event->position().toPoint();
    FPressedSection = logicalIndexAt(FPressedAt);
    QHeaderView::mousePressEvent(event);
}

void SaleGridHeader::mouseMoveEvent(QMouseEvent* event)
{
    // A drag starts only for a data section (never the indicator), never while a section is being
    // resized (the split cursor), and only after the platform's drag distance.
    if ((event->buttons() & Qt::LeftButton) && FPressedSection > 0 && cursor().shape() != Qt::SplitHCursor
        && (event->position().toPoint() - FPressedAt).manhattanLength() >= QApplication::startDragDistance()) {
        auto* mime = new QMimeData;
        // The payload is the view section number as text; GroupByBox turns it back into a query
        // column.
        mime->setData(QString::fromLatin1(MimeType), QByteArray::number(FPressedSection));
        auto* drag = new QDrag(this);
        drag->setMimeData(mime);
        const int section = FPressedSection;
        // Reset so that the same press cannot start a second drag.
        FPressedSection = -1;
        QPixmap picture(sectionSize(section), height());
        picture.fill(palette().button().color());
        QPainter painter(&picture);
        painter.drawText(picture.rect(), Qt::AlignCenter, model()->headerData(section, Qt::Horizontal).toString());
        painter.end();
        drag->setPixmap(picture);
        drag->exec(Qt::MoveAction);
        return;
    }
    QHeaderView::mouseMoveEvent(event);
}

void SaleGridHeader::contextMenuEvent(QContextMenuEvent* event)
{
    const int section = logicalIndexAt(event->pos());
    // The indicator (section 0) and the space past the last section (-1) get no filter box.
    if (section > 0)
        emit filterBoxRequested(section, event->globalPos());
}

GroupByBox::GroupByBox(QWidget* parent)
    : QWidget(parent)
    , FLayout(new QHBoxLayout(this))
    , FHint(new QLabel(this))
{
    setAcceptDrops(true);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Mid);
    setMinimumHeight(34);
    FLayout->setContentsMargins(6, 4, 6, 4);
    FLayout->addWidget(FHint);
    FLayout->addStretch(1);
    FHint->setText(GetLangText("sDragHeaderHeader"));
}

void GroupByBox::setColumns(const QList<int>& columns, const QStringList& captions)
{
    // The layout always ends with the hint and the stretch; every item before them is an earlier
    // grouping button, which is taken out and deleted here.
    while (FLayout->count() > 2) {
        QLayoutItem* item = FLayout->takeAt(0);
        delete item->widget();
        delete item;
    }
    // The hint shows only while nothing is grouped.
    FHint->setVisible(columns.isEmpty());
    for (qsizetype i = 0; i < columns.size(); ++i) {
        // captions must hold at least as many entries as columns.
        auto* button = new QPushButton(captions.at(i) + QStringLiteral("  \u00d7"), this);
        button->setObjectName(QStringLiteral("group%1").arg(i));
        const int column = columns.at(i);
        // Each button captures its own column, so clicking it removes just that grouping.
        connect(button, &QPushButton::clicked, this, [this, column] { emit columnRemoved(column); });
        FLayout->insertWidget(static_cast<int>(i), button);
    }
}

void GroupByBox::dragEnterEvent(QDragEnterEvent* event)
{
    // Only header drags are accepted; other drags get no drop.
    if (event->mimeData()->hasFormat(QString::fromLatin1(SaleGridHeader::MimeType)))
        event->acceptProposedAction();
}

void GroupByBox::dropEvent(QDropEvent* event)
{
    const QByteArray data = event->mimeData()->data(QString::fromLatin1(SaleGridHeader::MimeType));
    bool ok = false;
    const int section = data.toInt(&ok);
    // A non-number payload or section 0 is ignored; section 3, for example, groups by query column
    // 2.
    if (ok && section > 0) {
        event->acceptProposedAction();
        emit columnDropped(section - 1);
    }
}

SaleGrid::SaleGrid(SaleGridModel* model, QWidget* parent)
    : QWidget(parent)
    , FModel(model)
    , FGroupBox(new GroupByBox(this))
    , FView(new QTreeView(this))
    , FFooter(new QTreeWidget(this))
    , FNoData(new QLabel(this))
{
    auto* header = new SaleGridHeader(FView);
    FView->setHeader(header);
    FView->setObjectName(QStringLiteral("cxGrid1"));
    FView->setModel(model);
    FView->setUniformRowHeights(true);
    // The view's own sorting is off; header clicks are handled below and sort through the model.
    FView->setSortingEnabled(false);
    FView->setAlternatingRowColors(true);
    FView->setSelectionBehavior(QAbstractItemView::SelectRows);
    FView->setItemDelegateForColumn(0, new IndicatorDelegate(FView));
    FView->setColumnWidth(0, 48);
    connect(header, &QHeaderView::sectionClicked, this, [this, header](int section) {
        if (section <= 0)
            return;
        // A click on the column that already sorts ascending turns it descending, and any other
        // click sorts ascending: clicking section 2 while query column 1 sorts ascending gives
        // descending order.
        const bool descending = FModel->query().orderColumn() == section - 1 && !FModel->query().descending();
        header->setSortIndicator(section, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
        FModel->sort(section, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    });
    connect(header, &SaleGridHeader::filterBoxRequested, this, &SaleGrid::showFilterBox);
    connect(model, &SaleGridModel::totalsChanged, this, &SaleGrid::refreshFooter);
    // Repaints the viewport when the current row changes, so the indicator delegate moves the bold
    // red number from the old row to the new one.
    connect(FView->selectionModel(), &QItemSelectionModel::currentChanged, FView->viewport(), qOverload<>(&QWidget::update));

    FFooter->setHeaderHidden(true);
    FFooter->setRootIsDecorated(false);
    // One text line tall, which is enough for the single sums row.
    FFooter->setFixedHeight(FFooter->fontMetrics().height() + 12);
    FFooter->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FFooter->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FFooter->setFocusPolicy(Qt::NoFocus);
    FFooter->setObjectName(QStringLiteral("footer"));
    connect(header, &QHeaderView::sectionResized, this, &SaleGrid::syncFooterWidths);
    // The footer has no scroll bars of its own; it follows the view's horizontal scrolling so that
    // the sums stay under their columns.
    connect(FView->horizontalScrollBar(), &QScrollBar::valueChanged, FFooter->horizontalScrollBar(), &QScrollBar::setValue);

    FNoData->setAlignment(Qt::AlignCenter);
    FNoData->setAttribute(Qt::WA_TransparentForMouseEvents);

    connect(FGroupBox, &GroupByBox::columnDropped, this, [this](int column) {
        QList<int> grouping = FModel->grouping();
        // Dropping a column that is already grouped leaves the grouping as it is but still
        // refreshes.
        if (!grouping.contains(column))
            FModel->setGrouping(grouping << column);
        refresh();
    });
    connect(FGroupBox, &GroupByBox::columnRemoved, this, [this](int column) {
        QList<int> grouping = FModel->grouping();
        grouping.removeAll(column);
        FModel->setGrouping(grouping);
        refresh();
    });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(FGroupBox);
    layout->addWidget(FView, 1);
    layout->addWidget(FFooter);
}

void SaleGrid::setVisibleColumns(const QList<bool>& visible)
{
    // Column 0 is skipped so the indicator always shows; columns beyond the end of visible stay
    // shown.
    for (int column = 1; column < FModel->columnCount(); ++column)
        FView->setColumnHidden(column, column - 1 < visible.size() && !visible.at(column - 1));
    refresh();
}

void SaleGrid::refresh()
{
    const SaleViewDefinition& view = FModel->query().definition();
    QStringList captions;
    for (int column : FModel->grouping())
        captions << view.caption(view.columns.at(column));
    FGroupBox->setColumns(FModel->grouping(), captions);
    // Columns as wide as the rows on the screen need, once; a grouped grid shows the group's
    // title in the first column.
    if (!FSized && FModel->rowCount() > 0) {
        FSized = true;
        for (int column = 1; column < FModel->columnCount(); ++column) {
            FView->resizeColumnToContents(column);
            FView->setColumnWidth(column, FView->columnWidth(column) + 8);
        }
    }
    FView->setColumnWidth(0, FModel->grouping().isEmpty() ? 48 : 220);

    refreshFooter();
}

void SaleGrid::refreshFooter()
{
    // The footer is rebuilt on each call: one item holds every column's sum in bold and
    // right-aligned, with the same columns hidden as in the view.
    FFooter->clear();
    FFooter->setColumnCount(FModel->columnCount());
    auto* sums = new QTreeWidgetItem(FFooter);
    QFont bold = sums->font(0);
    bold.setBold(true);
    for (int column = 1; column < FModel->columnCount(); ++column) {
        // sumText takes the query column, hence column - 1.
        sums->setText(column, FModel->sumText(FModel->totals(), column - 1));
        sums->setFont(column, bold);
        sums->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
        FFooter->setColumnHidden(column, FView->isColumnHidden(column));
    }
    syncFooterWidths();

    FNoData->setText(GridFilterTexts::text("scxGridNoDataInfoText"));
    // Placed on the view's viewport and sized to it so it covers the rows area; it shows only when
    // the model has no rows.
    FNoData->setParent(FView->viewport());
    FNoData->resize(FView->viewport()->size());
    FNoData->setVisible(FModel->rowCount() == 0);
}

void SaleGrid::syncFooterWidths()
{
    for (int column = 0; column < FFooter->columnCount(); ++column)
        FFooter->setColumnWidth(column, FView->columnWidth(column));
    FNoData->resize(FView->viewport()->size());
}

void SaleGrid::showFilterBox(int section, const QPoint& globalPos)
{
    const int column = section - 1;
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("filterBox"));
    // Every menu action goes through choose, which sets or clears this column's filter on a copy
    // of the query.
    const auto choose = [this, column](std::optional<ColumnFilter> filter) {
        SaleQuery query = FModel->query();
        if (filter)
            query.setColumnFilter(*filter);
        else
            query.clearColumnFilter(column);
        // The grouping is saved before setQuery and set again after it, so the grouping in force
        // before filtering stays in force after it.
        const QList<int> grouping = FModel->grouping();
        FModel->setQuery(query);
        FModel->setGrouping(grouping);
        refresh();
    };
    menu.addAction(GridFilterTexts::text("cxSFilterBoxAllCaption"), this, [choose] { choose(std::nullopt); });
    menu.addAction(GridFilterTexts::text("cxSFilterBoxBlanksCaption"), this,
                   [choose, column] { choose(ColumnFilter { column, ColumnFilter::Kind::Blanks, {} }); });
    menu.addAction(GridFilterTexts::text("cxSFilterBoxNonBlanksCaption"), this,
                   [choose, column] { choose(ColumnFilter { column, ColumnFilter::Kind::NonBlanks, {} }); });
    menu.addSeparator();
    // The column's values in the current selection, the most a menu can sensibly list.
    const SaleColumn& definition = FModel->query().definition().columns.at(column);
    // Null values get no entry of their own; every other value gets an "equals" entry, formatted
    // the way the column shows it.
    const QList<SaleGroup> groups = FModel->columnValues(column, 200);
    for (const SaleGroup& group : groups) {
        const QVariant value = group.value;
        if (value.isNull())
            continue;
        menu.addAction(GridFilterTexts::operatorName("equals") + QLatin1Char(' ') + SaleCellText::format(value, definition.format), this,
                       [choose, column, value] { choose(ColumnFilter { column, ColumnFilter::Kind::Equals, value }); });
    }
    // exec blocks until an action runs or the menu closes, and the menu lives on the stack only
    // for this call.
    menu.exec(globalPos);
}
