/*
 * Edits the rare-character list in OtherFnt.txt in the given folder. The characters are kept in
 * FCharacters as GBK bytes, and the list widget is rebuilt from them after each change, so widget
 * row n is always FCharacters[n]. The constructor only builds the widgets; the list is empty until
 * load() reads the file. save() writes the whole of FCharacters.
 */
#include "TOtherFontDlg.h"

#include "common/DialogParts.h"
#include "common/UserDialogs.h"

#include "config/CodePage.h"
#include "config/DataFileError.h"
#include "config/FileRead.h"
#include "config/LanguageTable.h"
#include "config/TextRules.h"
#include "images/ImageFile.h"
#include "images/RareCharacters.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

using DialogParts::named;

namespace {

constexpr char ListFileName[] = "OtherFnt.txt";

} // namespace

TOtherFontDlg::TOtherFontDlg(QString programFolder, QWidget* parent)
    : QDialog(parent)
    , FPath(QDir(programFolder).filePath(QLatin1String(ListFileName)))
{
    setObjectName(QStringLiteral("OtherFontDlg"));
    setWindowTitle(QStringLiteral("Rare characters"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    FInput = named<QLineEdit>(this, "edtChar");
    FList = named<QListWidget>(this, "lstChars");
    auto* add = named<QPushButton>(this, "btnAdd", QStringLiteral("Add"));
    auto* remove = named<QPushButton>(this, "btnDelete", QStringLiteral("Delete"));
    auto* saveButton = named<QPushButton>(this, "btnSave", QStringLiteral("Save"));
    auto* exit = named<QPushButton>(this, "btnExit", QStringLiteral("Exit"));
    connect(add, &QPushButton::clicked, this, &TOtherFontDlg::addInput);
    connect(FInput, &QLineEdit::returnPressed, this, &TOtherFontDlg::addInput);
    connect(remove, &QPushButton::clicked, this, &TOtherFontDlg::deleteSelected);
    connect(saveButton, &QPushButton::clicked, this, &TOtherFontDlg::save);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    // Enter belongs to the field, not to a default button.
    for (QPushButton* button : { add, remove, saveButton, exit })
        button->setAutoDefault(false);

    auto* layout = new QGridLayout(this);
    layout->addWidget(FInput, 0, 0);
    layout->addWidget(add, 0, 1);
    layout->addWidget(FList, 1, 0, 4, 1);
    layout->addWidget(remove, 1, 1);
    layout->addWidget(saveButton, 2, 1);
    layout->addWidget(exit, 3, 1);
}

void TOtherFontDlg::load()
{
    // The list is cleared first. A missing file gives an empty list without a message, and an
    // unreadable file gives an empty list after the error.
    FCharacters.clear();
    if (QFileInfo::exists(FPath)) {
        FileRead::Problem problem;
        const std::optional<QByteArray> text = FileRead::readText(FPath, FileRead::DataLimit, &problem);
        if (text)
            FCharacters = RareCharacters::fromListFile(*text);
        else
            UserDialogs::message(this, UserDialogs::Kind::Error, windowTitle(),
                                 DataFileError(FPath, problem.line, problem.key, problem.detail.toUtf8()).message());
    }
    refill();
}

void TOtherFontDlg::refill()
{
    FList->clear();
    for (const QByteArray& character : FCharacters)
        FList->addItem(CodePage::gbkToText(character));
}

void TOtherFontDlg::addInput()
{
    // The text is converted to GBK before trimming and comparing, so duplicates are judged on
    // bytes. Input that trims to nothing adds nothing, but the field is still emptied.
    const QByteArray character = TextRules::trimmed(CodePage::textToGbk(FInput->text()));
    if (!character.isEmpty() && !FCharacters.contains(character)) {
        FCharacters.append(character);
        refill();
        // The newly added character is always the last row, so it is selected.
        FList->setCurrentRow(FList->count() - 1);
    }
    FInput->clear();
}

void TOtherFontDlg::deleteSelected()
{
    const int row = FList->currentRow();
    // With no current row (-1) nothing is removed.
    if (row < 0 || row >= FCharacters.size())
        return;
    FCharacters.removeAt(row);
    refill();
    // Selection stays at the same position, or moves to the new last row. For example, deleting
    // row 4 of five selects row 3. When the list becomes empty, min(0, -1) gives -1 and clears the
    // selection.
    FList->setCurrentRow(std::min(row, static_cast<int>(FList->count()) - 1));
}

bool TOtherFontDlg::save()
{
    RareCharacters list;
    list.setCharacters(FCharacters);
    try {
        ImageFile::save(FPath, list.listFile());
    } catch (const DataFileError& error) {
        UserDialogs::message(this, UserDialogs::Kind::Error, windowTitle(), error.message());
        return false;
    }
    return true;
}
