/*
 * Edits the extended barcode records, loaded from the BarcodeSet file, in a five-column grid whose
 * rows match FRecords one to one. BarcodeCellDelegate builds the editor for each column: a combo
 * for the kind, a key-filtering FormatEditor for the format, and a 0..3 spin box for the decimals.
 * It hands each value to takeKind, takeFormat or takeOffset, which check it through
 * ExtendedBarcodes, store it in FRecords, set FModified and repaint the row with showRow. Only
 * showRow writes the grid's item texts, so the grid always shows FRecords. save and test write the
 * file, and done asks about unsaved changes on every way of closing.
 */
#include "TFrmOtherBarCodeSet.h"

#include "LanguageApply.h"
#include "common/DialogParts.h"
#include "common/UserDialogs.h"

#include "app/LangFormat.h"
#include "config/CodePage.h"
#include "config/LanguageTable.h"
#include "config/SystemSettings.h"
#include "config/TConfig.h"
#include "function/BarcodeSetFile.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

using DialogParts::named;

namespace {

// Upper bound of the spin box for the weight/quantity decimals.
constexpr int kMaxOffset = 3;

// Built anew from the system settings on each call, so every check uses the current element table.
BarcodeElementTable elementTable()
{
    return BarcodeElementTable::fromSettings(systemSettings());
}

QTableWidgetItem* headerItem(const char* name, const QString& title)
{
    // The title is what the header shows; the Latin-1 name is kept beside it in Qt::UserRole.
    auto* item = new QTableWidgetItem(title);
    item->setData(Qt::UserRole, QString::fromLatin1(name));
    return item;
}

// The format cell's editor: each key goes through the format's typing rules.
class FormatEditor : public QLineEdit
{
public:
    FormatEditor(int kind, bool showPT, QWidget* parent) : QLineEdit(parent), FKind(kind), FShowPT(showPT) {}

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        const QString typed = event->text();
        // Keys with no text, non-printable text or Ctrl held (Backspace, arrows, copy, paste) keep
        // QLineEdit's own handling and skip the typing rules. Text that arrives this way meets the
        // rules only when takeFormat checks the cell.
        const bool printable = !typed.isEmpty() && typed.at(0).isPrint() && !(event->modifiers() & Qt::ControlModifier);
        if (!printable) {
            QLineEdit::keyPressEvent(event);
            return;
        }
        const QByteArray byte = CodePage::fromText(typed);
        // Both the key and the current text are turned into code-page bytes, the form in which the
        // format is stored.
        QByteArray current = CodePage::fromText(text());
        // The selection is cut from the bytes first, so the rules see the text as it will be once
        // the key replaces the selection.
        if (hasSelectedText())
            current.remove(selectionStart(), selectedText().size());
        // Only a key that becomes a single byte is judged. The character acceptKey returns, which
        // may differ from the one typed, is what gets inserted.
        const std::optional<char> accepted =
            byte.size() == 1 ? ExtendedBarcodes::acceptKey(current, byte.at(0), FKind, FShowPT) : std::nullopt;
        if (accepted)
            insert(CodePage::toText(QByteArray(1, *accepted)));
        // The event is accepted even when the key is refused, so a rejected key is dropped instead
        // of reaching QLineEdit.
        event->accept();
    }

private:
    int FKind;
    bool FShowPT;
};

// Editors of the grid's cells; what they hold is handed to the window, which may refuse it.
class BarcodeCellDelegate : public QStyledItemDelegate
{
public:
    explicit BarcodeCellDelegate(TFrmOtherBarCodeSet* window) : QStyledItemDelegate(window), FWindow(window) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        // The record is read from the window, so the format editor's rules follow the row's
        // current length (BarcodeKind).
        const ExtendedBarcodeRecord& record = FWindow->records().at(index.row());
        switch (index.column()) {
        case TFrmOtherBarCodeSet::KindColumn: {
            auto* box = new QComboBox(parent);
            // Each item carries its kind as data; setEditorData and setModelData work through that
            // data, not through the item text.
            for (int kind : ExtendedBarcodes::Kinds)
                box->addItem(QString::number(kind), kind);
            return box;
        }
        case TFrmOtherBarCodeSet::FormatColumn:
            return new FormatEditor(record.BarcodeKind, GetConfig().IsShowPT, parent);
        case TFrmOtherBarCodeSet::OffsetColumn: {
            auto* box = new QSpinBox(parent);
            box->setRange(0, kMaxOffset);
            return box;
        }
        // The record and number columns get no editor.
        default:
            return nullptr;
        }
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        const ExtendedBarcodeRecord& record = FWindow->records().at(index.row());
        if (auto* box = qobject_cast<QComboBox*>(editor))
            box->setCurrentIndex(box->findData(record.BarcodeKind));
        else if (auto* line = qobject_cast<QLineEdit*>(editor))
            line->setText(CodePage::toText(record.barcodeFormat));
        else if (auto* spin = qobject_cast<QSpinBox*>(editor))
            spin->setValue(record.QtyWeightoff);
    }

    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override
    {
        // The model is ignored and values go to the window instead. A taken value reaches the cell
        // only through showRow, so a refused value leaves the old text in place.
        if (auto* box = qobject_cast<QComboBox*>(editor))
            FWindow->takeKind(index.row(), box->currentData().toInt());
        else if (auto* line = qobject_cast<QLineEdit*>(editor))
            FWindow->takeFormat(index.row(), line->text());
        else if (auto* spin = qobject_cast<QSpinBox*>(editor))
            FWindow->takeOffset(index.row(), spin->value());
    }

private:
    TFrmOtherBarCodeSet* FWindow;
};

} // namespace

TFrmOtherBarCodeSet::TFrmOtherBarCodeSet(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmOtherBarCodeSet"));
    setWindowTitle(QStringLiteral("Extended custom barcode"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setModal(true);

    // One row for each extended barcode, ExtendedBarcodes::Count in all; the five columns follow
    // the order of the Column enum.
    FGrid = named<QTableWidget>(this, "cxGrid1");
    FGrid->setColumnCount(5);
    FGrid->setRowCount(ExtendedBarcodes::Count);
    FGrid->setHorizontalHeaderItem(RecordColumn, headerItem("cxGrid1DBTableView1RecId", QStringLiteral("Record")));
    FGrid->setHorizontalHeaderItem(NumberColumn, headerItem("cxGrid1DBTableView1BarcordNo", QStringLiteral("Barcode No.")));
    FGrid->setHorizontalHeaderItem(KindColumn, headerItem("cxGrid1DBTableView1BarcodeKind", QStringLiteral("Barcode length")));
    FGrid->setHorizontalHeaderItem(FormatColumn, headerItem("cxGrid1DBTableView1barcodeFormat", QStringLiteral("Barcode format")));
    FGrid->setHorizontalHeaderItem(OffsetColumn,
                                   headerItem("cxGrid1DBTableView1QtyWeightoff", QStringLiteral("Weight/quantity decimals")));
    FGrid->verticalHeader()->hide();
    FGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    FGrid->horizontalHeader()->setSectionResizeMode(FormatColumn, QHeaderView::Stretch);
    FGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    // AnyKeyPressed lets typing on a selected cell open its editor with that key, so a format key
    // goes straight through FormatEditor.
    FGrid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed
                           | QAbstractItemView::AnyKeyPressed);
    FGrid->setItemDelegate(new BarcodeCellDelegate(this));
    for (int row = 0; row < ExtendedBarcodes::Count; ++row) {
        for (int column = 0; column < FGrid->columnCount(); ++column) {
            auto* item = new QTableWidgetItem;
            // Record and number items keep only the enabled and selectable flags, so they cannot
            // be edited.
            if (column == RecordColumn || column == NumberColumn)
                item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            FGrid->setItem(row, column, item);
        }
    }
    FGrid->setMinimumWidth(720);
    // Tall enough for every row plus the header: for example, 10 rows of 30 pixels and a 25-pixel
    // header give 300 + 25 + 4 = 329.
    FGrid->setMinimumHeight(FGrid->verticalHeader()->defaultSectionSize() * ExtendedBarcodes::Count
                            + FGrid->horizontalHeader()->sizeHint().height() + 4);

    auto* tips = new QVBoxLayout;
    tips->addWidget(named<QLabel>(this, "lblFormat", QStringLiteral("Format characters:")));
    tips->addWidget(named<QLabel>(this, "LblFormatTips1", QStringLiteral(" L:LFCode(6)            I:Code(10)          P:Price(7)")));
    tips->addWidget(named<QLabel>(this, "LblFormatTips2", QStringLiteral(" D:Department(3)       U:Unit price(7)     R:DisCount(2)")));
    tips->addWidget(named<QLabel>(this, "LblFormatTips3", QStringLiteral(" W:Weight or quantity   C:Check(1)     0..9:Constant (3)")));
    // The PT tip is kept in a member so loadTable can hide it when PT is not shown.
    FPtTips = named<QLabel>(this, "lblPTTips", QStringLiteral("T:PT(5)"));
    tips->addWidget(FPtTips);
    tips->addWidget(named<QLabel>(this, "lblChecksum2Tips", QStringLiteral("J:Check2(1)")));

    auto* saveButton = named<QPushButton>(this, "btnSave", QStringLiteral("Save"));
    auto* testButton = named<QPushButton>(this, "btnTest", QStringLiteral("TEST"));
    auto* closeButton = named<QPushButton>(this, "btnClose", QStringLiteral("Close"));
    connect(saveButton, &QPushButton::clicked, this, &TFrmOtherBarCodeSet::save);
    connect(testButton, &QPushButton::clicked, this, &TFrmOtherBarCodeSet::test);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(testButton);
    buttons->addStretch(1);
    buttons->addWidget(saveButton);
    buttons->addWidget(closeButton);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FGrid, 1);
    layout->addLayout(tips);
    layout->addLayout(buttons);
    // Called last, once every named child exists.
    ApplyLanguage(this);
}

bool TFrmOtherBarCodeSet::showPT() const
{
    return GetConfig().IsShowPT;
}

bool TFrmOtherBarCodeSet::loadTable()
{
    QString error;
    const std::optional<QList<ExtendedBarcodeRecord>> records =
        BarcodeSetFile::load(BarcodeSetFile::path(systemSettings().ProgramFolder), &error);
    // On a read failure the message carries the loader's error, and FRecords keeps its previous
    // rows.
    if (!records) {
        UserDialogs::message(this, UserDialogs::Kind::Error, windowTitle(), error);
        return false;
    }
    FRecords = *records;
    // showRow reads FRecords.at(row), so the loaded list must hold at least Count records.
    for (int row = 0; row < ExtendedBarcodes::Count; ++row)
        showRow(row);
    // A fresh load counts as unmodified, so closing straight after it does not ask.
    FModified = false;
    FPtTips->setVisible(showPT());
    return true;
}

void TFrmOtherBarCodeSet::OpenExtendedBarcodes()
{
    if (!loadTable())
        return;
    // Starts on the first record's format cell, so typing goes there.
    FGrid->setCurrentCell(0, FormatColumn);
    exec();
}

void TFrmOtherBarCodeSet::showRow(int row)
{
    const ExtendedBarcodeRecord& record = FRecords.at(row);
    // The record column shows the row's 1-based position, not a stored value.
    FGrid->item(row, RecordColumn)->setText(QString::number(row + 1));
    FGrid->item(row, NumberColumn)->setText(QString::number(record.BarcordNo));
    FGrid->item(row, KindColumn)->setText(QString::number(record.BarcodeKind));
    FGrid->item(row, FormatColumn)->setText(CodePage::toText(record.barcodeFormat));
    FGrid->item(row, OffsetColumn)->setText(QString::number(record.QtyWeightoff));
}

void TFrmOtherBarCodeSet::tell(const ExtendedBarcodes::Problem& problem)
{
    // The problem's key is looked up in the language table, and its values fill the numbered
    // places of that text.
    UserDialogs::message(this, UserDialogs::Kind::Warning, windowTitle(), FormatIndexed(GetLangText(problem.key), problem.values));
}

bool TFrmOtherBarCodeSet::takeFormat(int row, const QString& text)
{
    ExtendedBarcodeRecord& record = FRecords[row];
    // The typed text is checked as code-page bytes against the row's current length and the PT
    // setting.
    const ExtendedBarcodes::FormatCheck check =
        ExtendedBarcodes::checkFormat(CodePage::fromText(text), record.BarcodeKind, showPT(), elementTable());
    // On refusal both the record and the cell are left as they were, since setModelData never
    // writes the cell.
    if (check.problem) {
        tell(*check.problem);
        return false;
    }
    // The checked format can differ from the typed one; check.format is what is stored and shown,
    // and only a real change marks the table modified.
    if (check.format != record.barcodeFormat) {
        record.barcodeFormat = check.format;
        FModified = true;
    }
    showRow(row);
    return true;
}

bool TFrmOtherBarCodeSet::takeKind(int row, int kind)
{
    ExtendedBarcodeRecord& record = FRecords[row];
    // changeKind refits the format to the new length. The kind and the refitted format are stored
    // together so they always match.
    const ExtendedBarcodes::FormatCheck check = ExtendedBarcodes::changeKind(record.barcodeFormat, kind);
    if (check.problem) {
        tell(*check.problem);
        return false;
    }
    if (kind != record.BarcodeKind || check.format != record.barcodeFormat) {
        record.BarcodeKind = kind;
        record.barcodeFormat = check.format;
        FModified = true;
    }
    showRow(row);
    return true;
}

void TFrmOtherBarCodeSet::takeOffset(int row, int offset)
{
    // No check is needed here, because the spin box already limits the value to 0..kMaxOffset.
    if (FRecords[row].QtyWeightoff != offset) {
        FRecords[row].QtyWeightoff = offset;
        FModified = true;
    }
    showRow(row);
}

bool TFrmOtherBarCodeSet::save()
{
    // All records are checked together before anything is written; a refusal leaves FModified set.
    if (const auto problem = ExtendedBarcodes::checkSave(FRecords)) {
        tell(*problem);
        return false;
    }
    QString error;
    // A failed write also keeps FModified set, so closing still asks.
    if (!BarcodeSetFile::save(BarcodeSetFile::path(systemSettings().ProgramFolder), FRecords, &error)) {
        UserDialogs::message(this, UserDialogs::Kind::Error, windowTitle(), error);
        return false;
    }
    FModified = false;
    UserDialogs::message(this, UserDialogs::Kind::Information, windowTitle(), GetLangText("sSaveSucc"));
    return true;
}

void TFrmOtherBarCodeSet::test()
{
    // Every format is rebuilt from its elements and written straight to the file without
    // checkSave. The grid is refreshed first so it shows what is written.
    FRecords = ExtendedBarcodes::regenerated(FRecords, elementTable());
    for (int row = 0; row < ExtendedBarcodes::Count; ++row)
        showRow(row);
    QString error;
    if (!BarcodeSetFile::save(BarcodeSetFile::path(systemSettings().ProgramFolder), FRecords, &error)) {
        UserDialogs::message(this, UserDialogs::Kind::Error, windowTitle(), error);
        // A failed write leaves the table marked changed, so closing asks again.
        FModified = true;
        return;
    }
    FModified = false;
}

void TFrmOtherBarCodeSet::done(int result)
{
    // Every way of closing (Close, Escape, the title bar) arrives here through reject or accept.
    if (FModified) {
        switch (UserDialogs::askYesNoCancel(this, windowTitle(), GetLangText("sParamNoSaveInValid"))) {
        case UserDialogs::Answer::Yes:
            // Yes closes only when save succeeds; a refused or failed save keeps the window open.
            if (!save())
                return;
            break;
        case UserDialogs::Answer::No:
            // No drops the edits; the next loadTable reads the file again.
            FModified = false;
            break;
        case UserDialogs::Answer::Cancel:
            // Returning without QDialog::done keeps the dialog open.
            return;
        }
    }
    QDialog::done(result);
}
