/*
 * Builds the "Data import" dialog that edits how foreign PLU text files are read. It also checks a
 * file with those values and converts one to a ".TXP" file. createControls tags each stored
 * control with stored(); load and writeSettings then walk all tagged child widgets and read or
 * write each one under its object name in kSection, so the object names are the INI keys.
 * shownSettings gathers the controls, plus a few values kept outside this dialog, into one
 * ImportSettings, which save, convert and checkFile hand to the worker through ImportTask.
 * FLoading is true while load fills the controls, so the fill neither marks the dialog modified
 * nor clears the partner of an exclusive check box.
 */
#include "TFrmImportPluSet.h"

#include "ImportTask.h"
#include "LanguageApply.h"
#include "TFrmWeightUnitSet.h"
#include "common/DesktopOpener.h"
#include "common/DialogParts.h"
#include "common/UserDialogs.h"

#include "app/LangFormat.h"
#include "config/CodePage.h"
#include "config/IniFile.h"
#include "config/LanguageTable.h"
#include "config/SystemSettings.h"
#include "config/TConfig.h"
#include "config/TextRules.h"
#include "config/WorkDirectory.h"
#include "import/ImportControl.h"
#include "import/ImportReadMe.h"
#include "import/PluTextCheck.h"
#include "import/PluTextConvert.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

using DialogParts::named;

namespace {

// The INI section of every tagged control, for both reading and writing.
constexpr char kSection[] = "ImportPluSet";
// Position and length lists hold the texts "1".."50". A stored text outside that range finds no
// item, which leaves the list blank.
constexpr int kPositions = 50;
// Stored under the control's name: a check box as a boolean, a list or a field as its text.
constexpr int kStoredByName = 2;
// A list stored as its item index.
constexpr int kStoredByIndex = 3;

// Row i gets caption i and the keys of ImportField i, so the order must follow ImportField.
const char* const kFieldCaptions[ImportSettings::FieldCount] = {
    "Hotkey", "Plu Name", "LFCode", "Code", "Barcode type", "Unit price", "Unit Weight", "Department", "Tare", "Shelf time", "Tolerance",
};

// Only tagged controls are stored. An untagged widget has no "tag" property, which toInt reads as
// 0, so load and writeSettings skip it.
template<typename T>
T* stored(T* control, int tag)
{
    control->setProperty("tag", tag);
    return control;
}

// Stored by name, so the stored value is the item's text, such as "7", not its index.
QComboBox* numberList(QWidget* parent, const char* name)
{
    auto* list = stored(named<QComboBox>(parent, name), kStoredByName);
    for (int i = 1; i <= kPositions; ++i)
        list->addItem(QString::number(i));
    return list;
}

// Drops the '&' mnemonic markers, so the button's text can title the file dialogs.
QString plainCaption(const QAbstractButton* button)
{
    return button->text().remove(QLatin1Char('&'));
}

} // namespace

TFrmImportPluSet::TFrmImportPluSet(std::shared_ptr<IniFile> settings, QString programFolder, QWidget* parent)
    : QDialog(parent)
    , FSettings(std::move(settings))
    , FProgramFolder(std::move(programFolder))
{
    setObjectName(QStringLiteral("FrmImportPluSet"));
    setWindowTitle(QStringLiteral("Data import"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // ApplyLanguage and load both run after the controls exist, since load walks them by tag.
    // Loading for no file leaves FFile empty, so save then skips the file check.
    createControls();
    ApplyLanguage(this);
    load({});
}

void TFrmImportPluSet::createControls()
{
    // Row 0 holds the column headings, and field i sits on row i + 1.
    auto* fields = new QGridLayout;
    fields->addWidget(named<QLabel>(this, "Label2", QStringLiteral("Position")), 0, 1);
    fields->addWidget(named<QLabel>(this, "Label7", QStringLiteral("Length")), 0, 2);
    for (int i = 0; i < ImportSettings::FieldCount; ++i) {
        const ImportFieldKeys& keys = ImportSettings::keys(static_cast<ImportField>(i));
        // The field's INI keys become the object names, and load and writeSettings take their keys
        // from those names.
        FChecks[i] = stored(named<QCheckBox>(this, keys.enableKey, QString::fromLatin1(kFieldCaptions[i])), kStoredByName);
        FPositions[i] = numberList(this, keys.positionKey);
        FLengths[i] = numberList(this, keys.lengthKey);
        fields->addWidget(FChecks[i], i + 1, 0);
        fields->addWidget(FPositions[i], i + 1, 1);
        fields->addWidget(FLengths[i], i + 1, 2);
    }

    // Stored as an index, so the order of these six items is what ImportSettings::FixedWidth and
    // ImportSettings::Custom are compared against.
    FSeparator = stored(named<QComboBox>(this, "CboxPluSep"), kStoredByIndex);
    for (const char* key : { "sComma", "sTabs", "sSemicolon", "sSpace", "sNodelimiter", "sCustomize" })
        FSeparator->addItem(GetLangText(key));
    FCustomLabel = named<QLabel>(this, "Label6", QStringLiteral("Custom separator:"));
    FCustom = stored(named<QLineEdit>(this, "edtCustSep"), kStoredByName);
    FCustom->setMaxLength(6);
    // The custom separator takes at most 6 characters and no digits.
    FCustom->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^0-9]*")), FCustom));
    FDiv100 = stored(named<QCheckBox>(this, "ChkDiv100", QStringLiteral("Multiplied by 100 when importing")), kStoredByName);
    FDiv1000 = stored(named<QCheckBox>(this, "ChkDiv1000", QStringLiteral("Multiplied by 1000 when importing")), kStoredByName);
    FFixUnit = stored(named<QCheckBox>(this, "ChkFixWeightUnit", QStringLiteral("Fixed unit")), kStoredByName);
    FFixUnitList = stored(named<QComboBox>(this, "CboxFixWeightUnit"), kStoredByIndex);
    for (int i = 0; i < ImportSettings::UnitCount; ++i)
        FFixUnitList->addItem(QString::fromLatin1(ImportSettings::unitName(i)));
    FWeightUnits = named<QPushButton>(this, "btnWeightUnitSet", QStringLiteral("Unit value setting"));
    auto* save = named<QPushButton>(this, "btnSave", QStringLiteral("Save"));
    auto* convert = named<QPushButton>(this, "btnConvert", QStringLiteral("Convert..."));
    auto* readme = named<QPushButton>(this, "btnReadme", QStringLiteral("instructions"));
    auto* exit = named<QPushButton>(this, "btnExit", QStringLiteral("Exit"));
    // Enter in the dialog presses Save.
    save->setDefault(true);

    auto* options = new QGridLayout;
    options->addWidget(named<QLabel>(this, "Label1", QStringLiteral("Separator:")), 0, 0);
    options->addWidget(FSeparator, 0, 1);
    options->addWidget(FCustomLabel, 1, 0);
    options->addWidget(FCustom, 1, 1);
    options->addWidget(FDiv100, 2, 0, 1, 2);
    options->addWidget(FDiv1000, 3, 0, 1, 2);
    options->addWidget(FFixUnit, 4, 0);
    options->addWidget(FFixUnitList, 4, 1);
    options->addWidget(FWeightUnits, 5, 0, 1, 2);
    // The stretch below the last row keeps the options at the top.
    options->setRowStretch(6, 1);

    auto* columns = new QHBoxLayout;
    columns->addLayout(fields);
    columns->addSpacing(16);
    columns->addLayout(options);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(save);
    buttons->addWidget(convert);
    buttons->addWidget(readme);
    buttons->addStretch(1);
    buttons->addWidget(exit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addLayout(buttons);

    connect(save, &QPushButton::clicked, this, &TFrmImportPluSet::save);
    connect(convert, &QPushButton::clicked, this, &TFrmImportPluSet::convert);
    connect(readme, &QPushButton::clicked, this, &TFrmImportPluSet::showReadme);
    // Exit goes through reject, which asks about unsaved changes first.
    connect(exit, &QPushButton::clicked, this, &TFrmImportPluSet::reject);
    connect(FWeightUnits, &QPushButton::clicked, this, &TFrmImportPluSet::showWeightUnits);
    // Ticking one box of a pair clears the other, but not during load. Two boxes stored as ticked
    // can therefore both load as ticked; load settles only the ×100/×1000 pair afterwards, not
    // Fixed unit against Unit Weight.
    auto exclusive = [this](QCheckBox* box, QCheckBox* other) {
        connect(box, &QCheckBox::toggled, this, [this, other](bool on) {
            if (on && !FLoading)
                other->setChecked(false);
        });
    };
    QCheckBox* unitWeight = FChecks[static_cast<int>(ImportField::WeightUnit)];
    exclusive(FDiv100, FDiv1000);
    exclusive(FDiv1000, FDiv100);
    exclusive(FFixUnit, unitWeight);
    exclusive(unitWeight, FFixUnit);

    // Every check box and list found among the dialog's children marks the dialog modified and
    // refreshes the enabling, including the field rows' lists.
    for (QCheckBox* box : findChildren<QCheckBox*>())
        connect(box, &QCheckBox::toggled, this, &TFrmImportPluSet::markModified);
    for (QComboBox* list : findChildren<QComboBox*>())
        connect(list, &QComboBox::currentIndexChanged, this, &TFrmImportPluSet::markModified);
    connect(FCustom, &QLineEdit::textChanged, this, &TFrmImportPluSet::markModified);
}

void TFrmImportPluSet::markModified()
{
    // Changes made by load leave FModified alone, but the enabling is still refreshed.
    if (!FLoading)
        FModified = true;
    updateEnabling();
}

void TFrmImportPluSet::updateEnabling()
{
    // Lengths only count for fixed-width files, so their lists are enabled only for that separator
    // choice.
    const bool fixedWidth = FSeparator->currentIndex() == ImportSettings::FixedWidth;
    for (QComboBox* length : FLengths)
        length->setEnabled(fixedWidth);
    const bool custom = FSeparator->currentIndex() == ImportSettings::Custom;
    FCustomLabel->setVisible(custom);
    FCustom->setVisible(custom);
    // The unit value table only applies when the unit text is read from each line, and the fixed
    // unit list only when Fixed unit is ticked.
    FWeightUnits->setEnabled(FChecks[static_cast<int>(ImportField::WeightUnit)]->isChecked());
    FFixUnitList->setEnabled(FFixUnit->isChecked());
}

void TFrmImportPluSet::load(const QString& file)
{
    // The reset pass below and the stored pass after it both run with FLoading set.
    FLoading = true;
    FFile = file;
    // What the import takes when a key is missing.
    const ImportSettings defaults;
    for (int i = 0; i < ImportSettings::FieldCount; ++i) {
        FChecks[i]->setChecked(defaults.fields[i].enabled);
        // A default position outside 1..50 would find no item and leave the list blank.
        FPositions[i]->setCurrentIndex(FPositions[i]->findText(QString::number(defaults.fields[i].position)));
        // Lengths have no default, so a missing length key leaves the list blank, which
        // shownSettings reads as 0.
        FLengths[i]->setCurrentIndex(-1);
    }
    FSeparator->setCurrentIndex(defaults.separatorChoice);
    FCustom->clear();
    FDiv100->setChecked(defaults.multiplyBy100);
    FDiv1000->setChecked(defaults.multiplyBy1000);
    FFixUnit->setChecked(defaults.fixedWeightUnit);
    FFixUnitList->setCurrentIndex(defaults.fixedWeightUnitIndex);

    // Each read below passes the control's current (default) value as the fallback, so a missing
    // key keeps the default that the reset pass just set.
    for (QWidget* control : findChildren<QWidget*>()) {
        const int tag = control->property("tag").toInt();
        const QByteArray name = control->objectName().toLatin1();
        if (tag == kStoredByName) {
            if (auto* box = qobject_cast<QCheckBox*>(control)) {
                box->setChecked(FSettings->readBool(kSection, name, box->isChecked()));
            } else if (auto* list = qobject_cast<QComboBox*>(control)) {
                // The fallback is the current text converted back to the file's code page, so a
                // missing key round-trips unchanged. The stored text is trimmed before the lookup,
                // and a text that matches no item leaves the list blank.
                const QString text = CodePage::toText(FSettings->readString(kSection, name, CodePage::fromText(list->currentText())));
                list->setCurrentIndex(list->findText(text.trimmed()));
            } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
                edit->setText(CodePage::toText(FSettings->readString(kSection, name, CodePage::fromText(edit->text()))));
            }
        } else if (tag == kStoredByIndex) {
            if (auto* list = qobject_cast<QComboBox*>(control)) {
                // A stored index outside the list keeps the default instead of blanking the list.
                const int index = FSettings->readInteger(kSection, name, list->currentIndex());
                if (index >= 0 && index < list->count())
                    list->setCurrentIndex(index);
            }
        }
    }
    // ×100 is tried first: with both stored, ×1000 is not in effect.
    if (FDiv100->isChecked())
        FDiv1000->setChecked(false);
    // The flags are cleared only after every control is filled. updateEnabling runs again here
    // because a control whose value did not change fired no signal.
    FLoading = false;
    FModified = false;
    // A refusal counts only for the current opening, so reject's result does not carry over
    // between openings.
    FRefused = false;
    updateEnabling();
}

ImportSettings TFrmImportPluSet::shownSettings() const
{
    // Starts from the defaults, so the members that are not set below keep their default values.
    ImportSettings s;
    for (int i = 0; i < ImportSettings::FieldCount; ++i) {
        s.fields[i].enabled = FChecks[i]->isChecked();
        // A blank list or non-numeric text gives 0, which save refuses for the name and LFCode
        // positions.
        s.fields[i].position = TextRules::toIntDef(FPositions[i]->currentText().toLatin1(), 0);
        s.fields[i].length = TextRules::toIntDef(FLengths[i]->currentText().toLatin1(), 0);
    }
    s.separatorChoice = FSeparator->currentIndex();
    s.customSeparator = CodePage::fromText(FCustom->text());
    s.multiplyBy100 = FDiv100->isChecked();
    s.multiplyBy1000 = FDiv1000->isChecked();
    s.fixedWeightUnit = FFixUnit->isChecked();
    s.fixedWeightUnitIndex = FFixUnitList->currentIndex();
    // The unit texts come fresh from the settings, not from the controls, so texts just saved in
    // the unit value dialog count at once. The LFCode length, price digits, decimal position and
    // work directory are also read here rather than shown.
    s.unitTexts = ImportSettings::readUnitTexts(*FSettings);
    s.lfcodeLen = FSettings->readInteger("PLU", "LfcodeLen", s.lfcodeLen);
    s.priceMaxDigits = FSettings->readInteger("PLU", "PriceMaxdigit", s.priceMaxDigits);
    s.decimalPosition = systemSettings().DecimalPosition;
    s.workDirectory = WorkDirectory::resolve(FSettings.get(), FProgramFolder);
    return s;
}

int TFrmImportPluSet::ShowImportSettings(const QString& file)
{
    // Reloads on every opening, so edits left unsaved in an earlier opening are dropped; exec
    // returns the code passed to done().
    load(file);
    return exec();
}

void TFrmImportPluSet::showFailure(const ImportFailure& failure)
{
    UserDialogs::message(this, UserDialogs::Kind::Warning, windowTitle(), failure.message());
    // The focus goes to the faulty field's position list, or to the separator when the failure
    // names no field.
    if (failure.field)
        positionList(*failure.field)->setFocus();
    else
        FSeparator->setFocus();
}

// Checks the file on the worker thread with the given settings, allowing LFCodes up to
// settings.lfCodeLenBound(). It reports any failure and returns true only on Done. Cancelling
// (Stopped) returns false with no message.
bool TFrmImportPluSet::checkFile(const QString& file, const ImportSettings& settings)
{
    const ImportResult result = ImportTask::run(this, QDir::toNativeSeparators(file), [&](ImportControl& control) {
        return CheckPluText(file, settings, settings.lfCodeLenBound(), &control);
    });
    switch (result.status) {
    case ImportResult::Status::Done:
        return true;
    case ImportResult::Status::Failed:
        showFailure(*result.failure);
        return false;
    case ImportResult::Status::Unreadable:
    case ImportResult::Status::WriteFailed:
        UserDialogs::message(this, UserDialogs::Kind::Error, windowTitle(),
                             GetLangText("sFileOpenError") + QStringLiteral(": ") + QDir::toNativeSeparators(file) + QStringLiteral("\n") + result.error);
        return false;
    case ImportResult::Status::Stopped:
        break;
    }
    return false;
}

void TFrmImportPluSet::save()
{
    const ImportSettings settings = shownSettings();
    const ImportFieldSetting& name = settings.field(ImportField::PluName);
    const ImportFieldSetting& lfCode = settings.field(ImportField::LfCode);
    // Checked in order and the first refused rule wins, so a missing name is reported before any
    // LFCode problem.
    const struct {
        bool refused;
        const char* key;
        QWidget* focus;
    } rules[] = {
        { !name.enabled, "sPluNameNotNull", FChecks[static_cast<int>(ImportField::PluName)] },
        { name.position <= 0, "sPluNameGreaterZero", positionList(ImportField::PluName) },
        { !lfCode.enabled, "LFCodeNotNull", FChecks[static_cast<int>(ImportField::LfCode)] },
        { lfCode.position <= 0, "sLFCodeGreaterZero", positionList(ImportField::LfCode) },
        { settings.separatorChoice == ImportSettings::Custom && TextRules::trimmed(settings.customSeparator).isEmpty(),
          "sCusSepCannotEmpty", FCustom },
    };
    for (const auto& rule : rules) {
        if (rule.refused) {
            // Marks the refusal so that closing afterwards returns Refused.
            FRefused = true;
            UserDialogs::message(this, UserDialogs::Kind::Warning, windowTitle(), GetLangText(rule.key));
            rule.focus->setFocus();
            return;
        }
    }
    // The file check only runs when the dialog was opened for a file that still exists as a
    // regular file; a missing file is skipped, not refused.
    if (!FFile.isEmpty() && QFileInfo(FFile).isFile() && !checkFile(FFile, settings)) {
        FRefused = true;
        return;
    }
    // A write failure leaves FModified and FRefused as they are and keeps the dialog open.
    if (!writeSettings()) {
        UserDialogs::message(this, UserDialogs::Kind::Error, windowTitle(),
                             GetLangText("sSettingsWriteError") + QStringLiteral("\n") + FSettings->lastError());
        return;
    }
    // The rest of the program sees the written values before the dialog closes with Saved.
    GetConfig().ReloadImportSettings();
    FModified = false;
    done(Saved);
}

bool TFrmImportPluSet::writeSettings()
{
    // Each write is called before "&& written", so every control is still written after an earlier
    // failure.
    bool written = true;
    FSettings->beginBatch();
    for (QWidget* control : findChildren<QWidget*>()) {
        const int tag = control->property("tag").toInt();
        const QByteArray name = control->objectName().toLatin1();
        if (tag == kStoredByName) {
            if (auto* box = qobject_cast<QCheckBox*>(control))
                written = FSettings->writeBool(kSection, name, box->isChecked()) && written;
            else if (auto* list = qobject_cast<QComboBox*>(control))
                written = FSettings->writeString(kSection, name, CodePage::fromText(list->currentText())) && written;
            else if (auto* edit = qobject_cast<QLineEdit*>(control))
                written = FSettings->writeString(kSection, name, CodePage::fromText(edit->text())) && written;
        } else if (tag == kStoredByIndex) {
            if (auto* list = qobject_cast<QComboBox*>(control))
                written = FSettings->writeInteger(kSection, name, list->currentIndex()) && written;
        }
    }
    // The batch is committed even after a failed write, and both results count.
    return FSettings->commitBatch() && written;
}

void TFrmImportPluSet::reject()
{
    // Answering yes runs save, which may refuse and keep the dialog open. Answering no, or having
    // no changes, closes the dialog without writing.
    if (FModified && UserDialogs::askYesNo(this, windowTitle(), GetLangText("sParamNoSaveInValid"))) {
        save();
        return;
    }
    // Refused only when a save was refused during this opening.
    done(FRefused ? Refused : NotSaved);
}

bool TFrmImportPluSet::acceptFile(const QString& file)
{
    // Checks with the settings already in effect, not the controls. LFCodes may run up to
    // StoredLfCodeMax. The progress window sits over the parent widget, since this dialog is not
    // shown yet.
    const ImportSettings settings = ImportSettings::fromProcess();
    const ImportResult result = ImportTask::run(parentWidget(), QDir::toNativeSeparators(file), [&](ImportControl& control) {
        return CheckPluText(file, settings, ImportSettings::StoredLfCodeMax, &control);
    });
    // Messages go over the parent when there is one, as this dialog is still hidden.
    QWidget* parent = parentWidget() ? parentWidget() : this;
    switch (result.status) {
    case ImportResult::Status::Done:
        return true;
    case ImportResult::Status::Failed:
        UserDialogs::message(parent, UserDialogs::Kind::Warning, windowTitle(), result.failure->message());
        // After a failed check the dialog opens for the file. Its save re-checks the file with the
        // values shown, so true means the file passes the newly saved settings.
        return ShowImportSettings(file) == Saved;
    case ImportResult::Status::Unreadable:
    case ImportResult::Status::WriteFailed:
        UserDialogs::message(parent, UserDialogs::Kind::Error, windowTitle(),
                             GetLangText("sFileOpenError") + QStringLiteral(": ") + QDir::toNativeSeparators(file) + QStringLiteral("\n") + result.error);
        return false;
    case ImportResult::Status::Stopped:
        break;
    }
    return false;
}

void TFrmImportPluSet::convert()
{
    const QString caption = plainCaption(findChild<QPushButton*>(QStringLiteral("btnConvert")));
    const ImportSettings settings = shownSettings();
    // Starts at the opened file when there is one, else in the work directory.
    const QString folder = FFile.isEmpty() ? settings.workDirectory : QFileInfo(FFile).absolutePath();
    const QString source = UserDialogs::openFileName(this, caption, FFile.isEmpty() ? folder : FFile,
                                                     QStringLiteral("Text (*.txt *.TXT *.csv *.CSV);;* (*)"));
    if (source.isEmpty())
        return;
    // The proposed target sits in the work directory with the source's base name: "items.v2.csv"
    // becomes "items.v2.TXP". The name is joined directly, so workDirectory is taken to end with a
    // separator.
    QString target = UserDialogs::saveFileName(this, caption, settings.workDirectory + QFileInfo(source).completeBaseName() + QStringLiteral(".TXP"),
                                               QStringLiteral("PLU (*.TXP *.txp)"));
    if (target.isEmpty())
        return;
    // Only a name with no suffix gets ".TXP": "out" becomes "out.TXP", while "out.csv" is kept.
    if (QFileInfo(target).suffix().isEmpty())
        target += QStringLiteral(".TXP");
    // The source must pass the check with the shown values first; a refusal or a cancel stops
    // before anything is written.
    if (!checkFile(source, settings))
        return;
    const ImportResult result = ImportTask::run(this, QDir::toNativeSeparators(source), [&](ImportControl& control) {
        return convertPluTextTo(source, target, settings, &control);
    });
    const QString shownTarget = QDir::toNativeSeparators(target);
    switch (result.status) {
    case ImportResult::Status::Done:
        // A conversion that finishes with no lines written is reported as a warning, not as
        // success.
        if (result.lines > 0)
            UserDialogs::message(this, UserDialogs::Kind::Information, windowTitle(),
                                 FormatIndexed(GetLangText("sImportConverted"), { QString::number(result.lines), shownTarget }));
        else
            UserDialogs::message(this, UserDialogs::Kind::Warning, windowTitle(),
                                 FormatIndexed(GetLangText("sImportNothingConverted"), { QDir::toNativeSeparators(source) }));
        break;
    case ImportResult::Status::Failed:
        showFailure(*result.failure);
        break;
    case ImportResult::Status::Unreadable:
        UserDialogs::message(this, UserDialogs::Kind::Error, windowTitle(),
                             GetLangText("sFileOpenError") + QStringLiteral(": ") + QDir::toNativeSeparators(source) + QStringLiteral("\n") + result.error);
        break;
    case ImportResult::Status::WriteFailed:
        UserDialogs::message(this, UserDialogs::Kind::Error, windowTitle(),
                             FormatIndexed(GetLangText("sImportWriteError"), { shownTarget, result.error }));
        break;
    case ImportResult::Status::Stopped:
        break;
    }
}

void TFrmImportPluSet::showReadme()
{
    QString error;
    // Writes the help file when needed and returns its path. It returns an empty path on failure,
    // with the reason in error; the message then names the path it expected.
    const QString path = ImportReadMe::ensure(FProgramFolder, systemSettings().LanguageSuffix, &error);
    if (path.isEmpty()) {
        UserDialogs::message(this, UserDialogs::Kind::Error, windowTitle(),
                             FormatIndexed(GetLangText("sImportWriteError"),
                                           { QDir::toNativeSeparators(ImportReadMe::path(FProgramFolder, systemSettings().LanguageSuffix)), error }));
        return;
    }
    DesktopOpener::open(path);
}

void TFrmImportPluSet::showWeightUnits()
{
    // Modal; that dialog writes the shared settings itself when OK is pressed, apart from this
    // dialog's Save.
    TFrmWeightUnitSet units(FSettings, this);
    units.load();
    units.exec();
}
