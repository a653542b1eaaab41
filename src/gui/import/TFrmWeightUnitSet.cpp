/*
 * Edits the text a foreign file uses for each weight unit, one grid row per unit, with the unit
 * index as both row and key. Enter commits and moves to the next row: the delegate handles it
 * while a cell is being edited, and the grid's event filter handles it otherwise. accept ends the
 * current edit, trims the texts, refuses duplicates and writes every row in one batch.
 */
#include "TFrmWeightUnitSet.h"

#include "LanguageApply.h"
#include "common/DialogParts.h"
#include "common/UserDialogs.h"

#include "config/CodePage.h"
#include "config/IniFile.h"
#include "config/LanguageTable.h"
#include "config/SystemSettings.h"
#include "config/TextRules.h"
#include "import/ImportSettings.h"

#include <QDialogButtonBox>
#include <QStyledItemDelegate>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

#include <functional>

namespace {

constexpr int kUnitColumn = 0;
constexpr int kTextColumn = 1;

// Enter in the cell editor stores the text and goes on to the next row.
class UnitTextDelegate : public QStyledItemDelegate
{
public:
    // next is called after each Enter committed in an editor.
    UnitTextDelegate(std::function<void()> next, QObject* parent)
        : QStyledItemDelegate(parent)
        , FNext(std::move(next))
    {
    }

protected:
    // Watches the editors this delegate creates. The commit comes before the close, so the typed
    // text is stored before the editor goes. Returning true keeps the default handling from
    // committing and closing a second time.
    bool eventFilter(QObject* object, QEvent* event) override
    {
        auto* editor = qobject_cast<QWidget*>(object);
        if (editor && event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                emit commitData(editor);
                emit closeEditor(editor, QAbstractItemDelegate::NoHint);
                FNext();
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    std::function<void()> FNext;
};

// The header item carries its Latin-1 name in Qt::UserRole beside the title.
QTableWidgetItem* headerItem(const char* name, const QString& title)
{
    auto* item = new QTableWidgetItem(title);
    item->setData(Qt::UserRole, QString::fromLatin1(name));
    return item;
}

} // namespace

TFrmWeightUnitSet::TFrmWeightUnitSet(std::shared_ptr<IniFile> settings, QWidget* parent)
    : QDialog(parent)
    , FSettings(std::move(settings))
{
    setObjectName(QStringLiteral("FrmWeightUnitSet"));
    setWindowTitle(QStringLiteral("Unit value setting"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* label = DialogParts::named<QLabel>(this, "Label1", QStringLiteral("Text of each weight unit in the imported file:"));
    FGrid = DialogParts::named<QTableWidget>(this, "grdWeightUnit");
    // Row index is the unit index, both for unitName and for the stored key.
    FGrid->setRowCount(ImportSettings::UnitCount);
    FGrid->setColumnCount(2);
    FGrid->setHorizontalHeaderItem(kUnitColumn, headerItem("colUnit", QStringLiteral("Unit")));
    FGrid->setHorizontalHeaderItem(kTextColumn, headerItem("colValue", QStringLiteral("Value")));
    FGrid->verticalHeader()->hide();
    FGrid->horizontalHeader()->setStretchLastSection(true);
    FGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Typing into a selected cell starts editing at once.
    FGrid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
                           | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    FGrid->setItemDelegate(new UnitTextDelegate([this] { nextRow(); }, FGrid));
    for (int row = 0; row < ImportSettings::UnitCount; ++row) {
        auto* unit = new QTableWidgetItem(QString::fromLatin1(ImportSettings::unitName(row)));
        // The unit name column is enabled only, so it can be neither selected nor edited.
        unit->setFlags(Qt::ItemIsEnabled);
        FGrid->setItem(row, kUnitColumn, unit);
        FGrid->setItem(row, kTextColumn, new QTableWidgetItem);
    }
    // Catches Enter on the grid itself when no editor is open.
    FGrid->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(FGrid);
    layout->addWidget(DialogParts::okCancelButtons(this));
    // Tall enough for all rows at once: the summed row heights, plus the header, plus a 4-pixel
    // margin.
    FGrid->setMinimumHeight(FGrid->verticalHeader()->length() + FGrid->horizontalHeader()->height() + 4);
    ApplyLanguage(this);
}

void TFrmWeightUnitSet::load()
{
    const auto texts = ImportSettings::readUnitTexts(*FSettings);
    for (int row = 0; row < ImportSettings::UnitCount; ++row)
        FGrid->item(row, kTextColumn)->setText(CodePage::toText(texts[row]));
    // Editing starts at the first unit's text.
    FGrid->setCurrentCell(0, kTextColumn);
}

bool TFrmWeightUnitSet::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == FGrid && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            nextRow();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFrmWeightUnitSet::nextRow()
{
    // Stays on the last row rather than wrapping.
    FGrid->setCurrentCell(qMin(FGrid->currentRow() + 1, ImportSettings::UnitCount - 1), kTextColumn);
}

void TFrmWeightUnitSet::accept()
{
    // The text being typed counts.
    FGrid->setCurrentCell(FGrid->currentRow(), kUnitColumn);
    // Each trimmed text is compared with every earlier row, ignoring letter case, so "KG" and "
    // kg" are refused. The focus goes to the later row of the pair.
    QList<QByteArray> texts;
    for (int row = 0; row < ImportSettings::UnitCount; ++row) {
        const QByteArray text = TextRules::trimmed(CodePage::fromText(FGrid->item(row, kTextColumn)->text()));
        for (int before = 0; before < texts.size(); ++before) {
            if (TextRules::equalsNoCase(texts[before], text)) {
                UserDialogs::message(this, UserDialogs::Kind::Warning, windowTitle(), GetLangText("sWeightIDRepeated"));
                FGrid->setCurrentCell(row, kTextColumn);
                return;
            }
        }
        texts.append(text);
    }
    // Every row is written even after a failed write. The key is the row number as text.
    bool saved = true;
    FSettings->beginBatch();
    for (int row = 0; row < ImportSettings::UnitCount; ++row)
        saved = FSettings->writeString("WeightIDSet", QByteArray::number(row), texts[row]) && saved;
    saved = FSettings->commitBatch() && saved;
    // On failure the dialog stays open with the texts as typed.
    if (!saved) {
        UserDialogs::message(this, UserDialogs::Kind::Error, windowTitle(),
                             GetLangText("sSettingsWriteError") + QStringLiteral("\n") + FSettings->lastError());
        return;
    }
    QDialog::accept();
}
