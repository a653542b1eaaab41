/*
 * Builds the download options dialog, restores its check boxes from the settings, and turns them
 * into the choice for a run when OK is pressed. load takes the rules, reads the remembered choice
 * with the rules' defaults and shows only the options the rules allow. accept starts from that
 * same FRemembered choice, copies back only the visible boxes, saves it, and stores FRules.forRun
 * of it in FChoice, which execute returns. The logo box and the factory button run side jobs: a
 * picture chooser and an external program.
 */
#include "DownloadDataDialog.h"

#include "common/DialogParts.h"
#include "common/UserDialogs.h"

#include "app/ExternalProgram.h"
#include "config/CodePage.h"
#include "config/IniFile.h"
#include "config/LanguageTable.h"
#include "config/SystemSettings.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using DialogParts::named;

DownloadDataDialog::DownloadDataDialog(std::shared_ptr<IniFile> settings, QString programFolder, QWidget* parent)
    : QDialog(parent)
    , FSettings(std::move(settings))
    , FProgramFolder(std::move(programFolder))
{
    setObjectName(QStringLiteral("DownloadDataDlg"));
    setWindowTitle(QStringLiteral("Download data"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    FPlu = named<QCheckBox>(this, "cbPlu", QStringLiteral("PLU"));
    FLabelD0 = named<QCheckBox>(this, "cbLabelD0", QStringLiteral("Label-D0"));
    FLabelD1 = named<QCheckBox>(this, "cbLabelD1", QStringLiteral("Label-D1"));
    FFunctionSet = named<QCheckBox>(this, "cbFunctionSet", QStringLiteral("Function set"));
    FSingleFont = named<QCheckBox>(this, "cbSingleFont", QStringLiteral("Single byte scale font (eg. English)"));
    FDoubleFont = named<QCheckBox>(this, "cbDoubleFont", QStringLiteral("Double byte scale font (eg. Chinese)-LFZK"));
    FClearAccount = named<QCheckBox>(this, "cbClearAccount", QStringLiteral("Clear account data"));
    FUnits = named<QCheckBox>(this, "cbUserWeightUnit", QStringLiteral("User weight unit"));
    FInputMethod = named<QCheckBox>(this, "cbInputMethod", QStringLiteral("Input method"));
    FFactory = named<QCheckBox>(this, "cbFactory", QStringLiteral("Download factory parameters"));
    FOtherFont = named<QCheckBox>(this, "cbOtherFont", QStringLiteral("down load other font"));
    FLogo = named<QCheckBox>(this, "cbLogo", QStringLiteral("Logo..."));
    // clicked, unlike toggled, is not emitted by setChecked, so load checking the box from the
    // settings never opens the picture chooser.
    connect(FLogo, &QCheckBox::clicked, this, &DownloadDataDialog::logoClicked);
    FFactoryTool = new QPushButton(QStringLiteral("Factory tool..."), this);
    FFactoryTool->setObjectName(QStringLiteral("btnFactory"));
    connect(FFactoryTool, &QPushButton::clicked, this, &DownloadDataDialog::startFactoryTool);

    auto* options = new QVBoxLayout;
    // FFactory is left out of this list because it sits in its own row beside the factory-tool
    // button below.
    for (QCheckBox* box : { FPlu, FLabelD0, FLabelD1, FFunctionSet, FSingleFont, FDoubleFont, FClearAccount, FUnits,
                            FInputMethod, FOtherFont, FLogo })
        options->addWidget(box);
    auto* factory = new QHBoxLayout;
    // Stretch 1 gives the spare width to the check box, so the button keeps its natural size at
    // the right.
    factory->addWidget(FFactory, 1);
    factory->addWidget(FFactoryTool);
    options->addLayout(factory);

    FScaleFonts = DialogParts::named<QPushButton>(this, "btnScaleFont", QStringLiteral("Scale fonts..."));
    connect(FScaleFonts, &QPushButton::clicked, this, &DownloadDataDialog::fontPageRequested);
    options->addWidget(FScaleFonts);

    auto* buttons = DialogParts::okCancelButtons(this);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(options);
    layout->addWidget(buttons);
}

void DownloadDataDialog::load(const DownloadOptionRules& rules)
{
    FRules = rules;
    // FRemembered holds the full choice, hidden options included, so accept can start from it and
    // pass hidden values through unchanged.
    FRemembered = DownloadChoice::load(*FSettings, rules.defaults());
    const DownloadChoice& r = FRemembered;
    const std::pair<QCheckBox*, bool> states[] = {
        { FPlu, r.plu }, { FLabelD0, r.labelD0 }, { FLabelD1, r.labelD1 }, { FFunctionSet, r.functionSet },
        { FSingleFont, r.singleFont }, { FDoubleFont, r.doubleFont }, { FClearAccount, r.clearAccount },
        { FUnits, r.units }, { FInputMethod, r.inputMethod }, { FFactory, r.factory }, { FOtherFont, r.otherFont },
        { FLogo, r.logo },
    };
    for (const auto& [box, on] : states)
        box->setChecked(on);
    FSingleFont->setVisible(rules.singleFontShown);
    FDoubleFont->setVisible(rules.doubleFontShown);
    FInputMethod->setVisible(rules.inputMethodShown);
    FFactory->setVisible(rules.factoryShown);
    FFactoryTool->setVisible(rules.factoryShown);
    // The other-font option is hidden whatever the rules say, so accept never reads that box and
    // its remembered value is saved as it was loaded.
    FOtherFont->setVisible(false);
    FLogo->setVisible(rules.logoShown);
    // Runs even when the logo option is hidden, so the remembered picture stays in FLogoPicture
    // for a later save.
    setLogoPicture(r.logoPicture);
    // Hidden options give their room back.
    layout()->activate();
    // Without resizing to the new size hint the dialog would keep the height of the options it had
    // shown before.
    resize(sizeHint());
}

std::optional<DownloadChoice> DownloadDataDialog::execute(const DownloadOptionRules& rules)
{
    load(rules);
    // FChoice is set only in accept, so a cancelled dialog returns nothing instead of a choice
    // left over from an earlier run.
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    return FChoice;
}

void DownloadDataDialog::accept()
{
    DownloadChoice chosen = FRemembered;
    // Only what the operator can see changes; a hidden option keeps its remembered value.
    const std::pair<QCheckBox*, bool*> fields[] = {
        { FPlu, &chosen.plu }, { FLabelD0, &chosen.labelD0 }, { FLabelD1, &chosen.labelD1 },
        { FFunctionSet, &chosen.functionSet }, { FSingleFont, &chosen.singleFont }, { FDoubleFont, &chosen.doubleFont },
        { FClearAccount, &chosen.clearAccount }, { FUnits, &chosen.units }, { FInputMethod, &chosen.inputMethod },
        { FFactory, &chosen.factory }, { FOtherFont, &chosen.otherFont }, { FLogo, &chosen.logo },
    };
    for (const auto& [box, value] : fields) {
        // isVisibleTo(this) judges visibility relative to the dialog, so the check gives the right
        // answer even while the dialog itself is being closed.
        if (box->isVisibleTo(this))
            *value = box->isChecked();
    }
    // The picture is taken only from a visible logo option; otherwise the remembered picture is
    // kept.
    if (FLogo->isVisibleTo(this))
        chosen.logoPicture = FLogoPicture;
    // A settings file that cannot be written does not stop the download; the operator is told.
    if (!chosen.save(*FSettings))
        UserDialogs::message(this, UserDialogs::Kind::Error, CodePage::toText(systemSettings().MainCaption),
                             GetLangText("sSettingsWriteError") + QStringLiteral("\n") + FSettings->lastError());
    FRemembered = chosen;
    // The settings get the operator's own choice, while the run gets the choice as FRules.forRun
    // maps it.
    FChoice = FRules.forRun(chosen);
    // Called last so that exec ends with Accepted only after FChoice already holds the new choice
    // that execute returns.
    QDialog::accept();
}

void DownloadDataDialog::setLogoPicture(const QString& picture)
{
    FLogoPicture = picture;
    // The tool tip shows the full path with the platform's own separators.
    FLogo->setToolTip(QDir::toNativeSeparators(picture));
}

void DownloadDataDialog::logoClicked(bool on)
{
    // Switching the box off keeps FLogoPicture, so switching it on again opens the chooser at the
    // last picture.
    if (!on)
        return;
    const QString picture = UserDialogs::openFileName(this, GetLangText("sChooseLogoPicture"), FLogoPicture,
                                                      QStringLiteral("Pictures (*.bmp *.png *.jpg *.jpeg)"));
    // With no picture named the box is unchecked again and the previous picture is kept.
    if (picture.isEmpty()) {
        FLogo->setChecked(false);
        return;
    }
    setLogoPicture(picture);
}

void DownloadDataDialog::startFactoryTool()
{
    // Starts the tool from the program folder, with that folder as its working directory and one
    // fixed argument.
    const ExternalProgram::Result result =
        ExternalProgram::start(ExternalProgram::pathIn(FProgramFolder, DownloadOptionRules::FactoryTool),
                               { QString::fromLatin1(DownloadOptionRules::FactoryToolArgument) }, FProgramFolder);
    // Only a failure to start is reported; the dialog does not wait for the tool to finish.
    if (!result.started())
        UserDialogs::message(this, UserDialogs::Kind::Error, CodePage::toText(systemSettings().MainCaption), result.message());
}
