/*
 * Builds a PLU picker from the list it is given: one table row per PLU, with a check box in the
 * number column, a search field that hides the rows that do not match, and OK and Cancel buttons.
 * checked() reads the boxes back as positions in that list. accept() keeps the window open while
 * no box is checked.
 */
#include "TFrmSelectPlu.h"

#include "common/DialogParts.h"
#include "common/UserDialogs.h"

#include "config/CodePage.h"
#include "config/LanguageTable.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableWidget>
#include <QVBoxLayout>

TFrmSelectPlu::TFrmSelectPlu(const QList<HotkeyPlu>& plus, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmSelectPlu"));
    setWindowTitle(QStringLiteral("Load PLU"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    FSearch = DialogParts::named<QLineEdit>(this, "edtSearch");
    FSearch->setPlaceholderText(QStringLiteral("Search by name or number"));
    FSearch->setClearButtonEnabled(true);
    FTable = DialogParts::named<QTableWidget>(this, "grdPlu");
    FTable->setColumnCount(3);
    FTable->setHorizontalHeaderLabels({ QStringLiteral("PLU No."), QStringLiteral("Name"), QStringLiteral("Price") });
    // There is one row per list entry and rows are never reordered; filtering only hides them. So
    // row n always shows plus[n], and checked() returns positions in the caller's list.
    FTable->setRowCount(static_cast<int>(plus.size()));
    FTable->verticalHeader()->setVisible(false);
    FTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    for (int row = 0; row < plus.size(); ++row) {
        auto* number = new QTableWidgetItem(QString::fromLatin1(plus[row].number));
        // The number cell can be checked and selected but not edited, and it starts unchecked.
        // Together with NoEditTriggers, no cell text can be changed.
        number->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        number->setCheckState(Qt::Unchecked);
        FTable->setItem(row, 0, number);
        FTable->setItem(row, 1, new QTableWidgetItem(CodePage::toText(plus[row].name)));
        FTable->setItem(row, 2, new QTableWidgetItem(QString::fromLatin1(plus[row].priceText)));
    }
    FTable->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    connect(FSearch, &QLineEdit::textChanged, this, &TFrmSelectPlu::filter);
    // A click anywhere on a row checks or unchecks it.
    connect(FTable, &QTableWidget::cellClicked, this, [this](int row, int column) {
        // Column 0 holds the check box itself, so its clicks are left to the item. Toggling here
        // as well could flip the state twice.
        if (column == 0)
            return;
        QTableWidgetItem* box = FTable->item(row, 0);
        box->setCheckState(box->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FSearch);
    layout->addWidget(FTable);
    layout->addWidget(DialogParts::okCancelButtons(this));
    resize(480, 520);
}

QList<int> TFrmSelectPlu::checked() const
{
    QList<int> rows;
    for (int row = 0; row < FTable->rowCount(); ++row) {
        // Hidden rows are counted too. A PLU checked before a search narrowed the table stays in
        // the result.
        if (FTable->item(row, 0)->checkState() == Qt::Checked)
            rows.append(row);
    }
    return rows;
}

void TFrmSelectPlu::accept()
{
    // Only OK comes through here. Cancel goes to reject and closes even with nothing checked.
    if (checked().isEmpty()) {
        UserDialogs::message(this, UserDialogs::Kind::Information, windowTitle(), GetLangText("sNoPluChosen"));
        return;
    }
    QDialog::accept();
}

void TFrmSelectPlu::filter(const QString& text)
{
    // The search text is trimmed, so text made only of spaces shows every row. For example, " 12 "
    // matches the number "112" and any name that contains "12".
    const QString wanted = text.trimmed();
    for (int row = 0; row < FTable->rowCount(); ++row) {
        // Matching uses the texts as shown: the number read as Latin-1 and the name after the
        // code-page conversion. The price column is never searched.
        const bool shown = wanted.isEmpty() || FTable->item(row, 0)->text().contains(wanted, Qt::CaseInsensitive)
            || FTable->item(row, 1)->text().contains(wanted, Qt::CaseInsensitive);
        FTable->setRowHidden(row, !shown);
    }
}
