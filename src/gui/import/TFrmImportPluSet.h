#pragma once

#include "import/ImportSettings.h"

#include <QDialog>

#include <array>
#include <memory>

class IniFile;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
struct ImportFailure;

// "Data import": how foreign PLU text files are read, stored in SYSTEM.CFG [ImportPluSet].
// One row per PLU field (check box, position 1..50, and a length 1..50 that only fixed-width
// files use), the separator, ×100 or ×1000 for the unit price, and the weight unit: one fixed
// unit, or the unit text of each line through the unit value table.
//
// Controls are stored by their "tag" property: tag 2 under the control's own name (a check box
// as a boolean, a list or field as its text), tag 3 a list as its item index. A missing key shows
// the value the import takes when the key is missing.
//
// Save refuses, with the first failure's message: a name or LFCode not ticked or without a
// position, an empty custom separator, and, when the dialog was opened for an existing file, a
// line of that file that the check with the dialog's values (LFCode up to [PLU] "LfcodeLen"
// nines) does not pass; the focus then goes to the position of the field at fault.
// "Convert..." writes a ".TXP" file from a foreign file with the values shown.
class TFrmImportPluSet : public QDialog
{
    Q_OBJECT
public:
    enum Result { NotSaved = 0, Saved = 1, Refused = 2 };

    explicit TFrmImportPluSet(std::shared_ptr<IniFile> settings, QString programFolder, QWidget* parent = nullptr);

    // Opens the dialog for a foreign file (or none): Saved when the operator saved, Refused when
    // saving was tried and refused by the checks, else NotSaved.
    int ShowImportSettings(const QString& file);
    // Loads the stored values into the controls, for file.
    void load(const QString& file);
    // Checks a foreign file with the stored settings; when it fails, tells why and opens the
    // dialog for it. True when the file passed, or the operator then saved settings it passes.
    bool acceptFile(const QString& file);

    // The settings the controls show.
    ImportSettings shownSettings() const;
    // The foreign file the dialog was opened for (empty for none).
    QString file() const { return FFile; }
    bool modified() const { return FModified; }

    // Save: the checks, then the settings are written and the dialog closes with Saved.
    void save();
    // Convert...: a foreign file to a ".TXP" file of the operator's choosing.
    void convert();
    // instructions: the help text, written first when the file does not exist.
    void showReadme();
    void showWeightUnits();

    QComboBox* positionList(ImportField field) const { return FPositions[static_cast<int>(field)]; }

    void reject() override;

private:
    void createControls();
    void updateEnabling();
    void markModified();
    bool checkFile(const QString& file, const ImportSettings& settings);
    void showFailure(const ImportFailure& failure);
    bool writeSettings();

    std::shared_ptr<IniFile> FSettings;
    QString FProgramFolder;
    QString FFile;
    std::array<QCheckBox*, ImportSettings::FieldCount> FChecks {};
    std::array<QComboBox*, ImportSettings::FieldCount> FPositions {};
    std::array<QComboBox*, ImportSettings::FieldCount> FLengths {};
    QComboBox* FSeparator = nullptr;
    QLabel* FCustomLabel = nullptr;
    QLineEdit* FCustom = nullptr;
    QCheckBox* FDiv100 = nullptr;
    QCheckBox* FDiv1000 = nullptr;
    QCheckBox* FFixUnit = nullptr;
    QComboBox* FFixUnitList = nullptr;
    QPushButton* FWeightUnits = nullptr;
    bool FModified = false;
    bool FRefused = false;
    bool FLoading = false;
};
