/*
 * Shows one row per entry of LineStatus::rows for today's date, in seven columns: the address,
 * then six task texts. The dialog keeps a reference to the machine list, so that list must outlive
 * it. showEvent calls refresh, which rebuilds every row, so each showing reflects the list's
 * current state.
 */
#include "TALinestatusfrm.h"

#include "diagnostics/LineStatus.h"

#include <QDate>
#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

TALinestatusfrm::TALinestatusfrm(const TMachineList& machines, QWidget* parent)
    : QDialog(parent)
    , FMachines(machines)
{
    setObjectName(QStringLiteral("ALinestatusfrm"));
    setWindowTitle(QStringLiteral("Line status"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    FList = new QTreeWidget(this);
    FList->setObjectName(QStringLiteral("lvLineStatus"));
    FList->setRootIsDecorated(false);
    FList->setAlternatingRowColors(true);
    FList->setUniformRowHeights(true);
    // Each column's component name is kept next to its title and stored as UserRole data on the
    // header item, since header sections have no objectName.
    const struct {
        const char* name;
        const char* title;
    } columns[] = {
        { "colIpAddress", "Ip Address" }, { "colPLU", "PLU" }, { "colPLUStatus", "Last time status" },
        { "colPLUUpdate", "PLU Update" }, { "colPLUUpdateStatus", "Last time status" }, { "colHotkey", "Hotkey" },
        { "colHotkeyStatus", "Last time status" },
    };
    // The count of 7 must match both the columns array and the loop bound below.
    FList->setColumnCount(7);
    QTreeWidgetItem* header = FList->headerItem();
    for (int i = 0; i < 7; ++i) {
        header->setText(i, QString::fromLatin1(columns[i].title));
        header->setData(i, Qt::UserRole, QString::fromLatin1(columns[i].name));
    }
    FList->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    FList->header()->setStretchLastSection(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FList);
    resize(820, 360);
}

void TALinestatusfrm::refresh()
{
    // Clearing first lets refresh run on every showing without duplicating rows.
    FList->clear();
    const QList<LineStatus::Row> rows = LineStatus::rows(FMachines, QDate::currentDate());
    for (const LineStatus::Row& row : rows) {
        auto* item = new QTreeWidgetItem(FList);
        item->setText(0, row.Address);
        // Row.Tasks holds six texts, placed in columns 1 to 6 after the address in column 0.
        for (int i = 0; i < 6; ++i)
            item->setText(i + 1, row.Tasks[static_cast<size_t>(i)]);
    }
}

void TALinestatusfrm::showEvent(QShowEvent* event)
{
    // Rows are filled before the base showEvent, so the window appears with current data.
    refresh();
    QDialog::showEvent(event);
}
