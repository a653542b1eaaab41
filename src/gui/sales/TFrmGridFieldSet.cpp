/*
 * Lets the user tick which columns of a sale view are shown, starting from the given flags, and
 * returns the result through visible() after the dialog closes.
 */
#include "TFrmGridFieldSet.h"

#include "LanguageApply.h"
#include "common/DialogParts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TFrmGridFieldSet::TFrmGridFieldSet(const SaleViewDefinition& view, const QList<bool>& visible, QWidget* parent)
    : QDialog(parent)
    , FView(view)
    , FVisible(visible)
    , FList(new QListWidget(this))
{
    setObjectName(QStringLiteral("FrmGridFieldSet"));
    setWindowTitle(QStringLiteral("Column settings"));
    FList->setObjectName(QStringLiteral("lstColumns"));
    for (qsizetype i = 0; i < view.columns.size(); ++i) {
        const SaleColumn& column = view.columns.at(i);
        // A column that is not offered gets no row, so its flag passes through visible()
        // unchanged.
        if (!column.offered)
            continue;
        auto* item = new QListWidgetItem(view.caption(column), FList);
        // Each row stores its column index, because skipped columns make row numbers differ from
        // column numbers.
        item->setData(Qt::UserRole, static_cast<int>(i));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // A column beyond the end of the given flags starts unchecked.
        item->setCheckState(i < visible.size() && visible.at(i) ? Qt::Checked : Qt::Unchecked);
    }
    auto* ok = DialogParts::named<QPushButton>(this, "Button1", QStringLiteral("OK"));
    auto* close = DialogParts::named<QPushButton>(this, "Button2", QStringLiteral("Close"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DialogParts::named<QLabel>(this, "Label1", QStringLiteral("Columns to show:")));
    layout->addWidget(FList, 1);
    layout->addLayout(buttons);
    ApplyLanguage(this);
}

QList<bool> TFrmGridFieldSet::visible() const
{
    QList<bool> result = FVisible;
    // Missing flags are filled with true and extra ones are dropped, so the result has one entry
    // per column. For example, three flags for five columns gain two trailing trues before the
    // rows are applied.
    result.resize(FView.columns.size(), true);
    for (int row = 0; row < FList->count(); ++row) {
        const QListWidgetItem* item = FList->item(row);
        result[item->data(Qt::UserRole).toInt()] = item->checkState() == Qt::Checked;
    }
    return result;
}
