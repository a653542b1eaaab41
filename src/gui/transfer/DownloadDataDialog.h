#pragma once

#include "app/DownloadOptionRules.h"
#include "transfer/DownloadChoice.h"

#include <QDialog>

#include <memory>
#include <optional>

class IniFile;
class QCheckBox;
class QPushButton;

// "Download data": the images to send to every selected scale. Opening restores the options
// from SYSTEM.CFG [ChoiceDownLoad]; OK writes them back and hands the choice to the run, Cancel
// leaves SYSTEM.CFG untouched. Which options show depends on the installation and on the scale
// read last (DownloadOptionRules); a hidden option's remembered value is kept as it was.
// Beside the factory option a button starts the factory tool.
class DownloadDataDialog : public QDialog
{
    Q_OBJECT
public:
    DownloadDataDialog(std::shared_ptr<IniFile> settings, QString programFolder, QWidget* parent = nullptr);

    // Fills the options from [ChoiceDownLoad] and shows or hides them by the rules.
    void load(const DownloadOptionRules& rules);
    // Shows the dialog; the choice for the run when it was closed with OK.
    std::optional<DownloadChoice> execute(const DownloadOptionRules& rules);
    // The choice for the run that OK made.
    DownloadChoice choice() const { return FChoice; }

    void accept() override;

    // The picture the logo is made from; chosen when "Logo..." is switched on.
    QString logoPicture() const { return FLogoPicture; }
    void setLogoPicture(const QString& picture);

signals:
    // The scale-font button: the preferences on their scale-font tab.
    void fontPageRequested();

private:
    void startFactoryTool();
    // "Logo..." switched on asks for the picture; without one the option goes off again.
    void logoClicked(bool on);

    std::shared_ptr<IniFile> FSettings;
    QString FProgramFolder;
    DownloadOptionRules FRules;
    DownloadChoice FRemembered;
    DownloadChoice FChoice;
    QCheckBox* FPlu;
    QCheckBox* FLabelD0;
    QCheckBox* FLabelD1;
    QCheckBox* FFunctionSet;
    QCheckBox* FSingleFont;
    QCheckBox* FDoubleFont;
    QCheckBox* FClearAccount;
    QCheckBox* FUnits;
    QCheckBox* FInputMethod;
    QCheckBox* FFactory;
    QCheckBox* FOtherFont;
    QCheckBox* FLogo;
    QPushButton* FFactoryTool;
    QPushButton* FScaleFonts;
    QString FLogoPicture;
};
