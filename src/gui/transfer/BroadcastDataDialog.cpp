/*
 * Collects the choices for a broadcast: three file fields with browse buttons, eight option boxes
 * and a 1024 or 5120 PLU scale type. load fills the widgets from a BroadcastChoice and keeps the
 * work directory, execute runs the dialog modally and returns choice() on OK or nothing otherwise,
 * and choice reads the widgets back into a new BroadcastChoice. The work directory kept by load is
 * what the browse buttons start from and what chosen paths are made relative to, so load has to
 * come before any browsing. The double-byte font option is offered only for the "CHINESE" language
 * code, and only then can it be chosen.
 */
#include "BroadcastDataDialog.h"

#include "common/DialogParts.h"
#include "common/UserDialogs.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using DialogParts::named;

BroadcastDataDialog::BroadcastDataDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("BroadcastDataDlg"));
    setWindowTitle(QStringLiteral("Broadcast data"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* files = new QFormLayout;
    // Builds one file row and returns its line edit: the field, a narrow "..." button and a label
    // set as the field's buddy. Turning autoDefault off keeps the button from becoming the
    // dialog's default when it has focus, so Enter does not open a file chooser in place of OK.
    // The button's width is the advance of six dots plus 16 pixels. The label is captured and its
    // text is read at click time to serve as the file chooser's caption.
    const auto fileRow = [this, files](const char* labelName, const QString& caption, const char* fieldName,
                                       const char* buttonName, const char* filter) {
        auto* field = named<QLineEdit>(this, fieldName);
        field->setMinimumWidth(260);
        auto* browse = named<QPushButton>(this, buttonName, QStringLiteral("..."));
        browse->setAutoDefault(false);
        browse->setMaximumWidth(browse->fontMetrics().horizontalAdvance(QStringLiteral("......")) + 16);
        auto* label = named<QLabel>(this, labelName, caption);
        connect(browse, &QPushButton::clicked, this, [this, field, label, filter] { chooseFile(field, label->text(), filter); });
        label->setBuddy(field);
        auto* line = new QHBoxLayout;
        line->addWidget(field, 1);
        line->addWidget(browse);
        files->addRow(label, line);
        return field;
    };
    FPluFile = fileRow("lblPluFile", QStringLiteral("PLU file"), "edtPluFile", "btnPluFile", PluFilter);
    FLabelD0File = fileRow("lblLabelD0File", QStringLiteral("Label-D0 file"), "edtLabelD0File", "btnLabelD0File", LabelFilter);
    FLabelD1File = fileRow("lblLabelD1File", QStringLiteral("Label-D1 file"), "edtLabelD1File", "btnLabelD1File", LabelFilter);

    // The object names given here are how scripted callers find the widgets, for example findChild
    // by "cbLabelD0" in the screenshot tool.
    auto* optionGroup = named<QGroupBox>(this, "gbOptions");
    auto* options = new QVBoxLayout(optionGroup);
    FPlu = named<QCheckBox>(optionGroup, "cbPlu", QStringLiteral("PLU"));
    FLabelD0 = named<QCheckBox>(optionGroup, "cbLabelD0", QStringLiteral("Label-D0"));
    FLabelD1 = named<QCheckBox>(optionGroup, "cbLabelD1", QStringLiteral("Label-D1"));
    FFunctionSet = named<QCheckBox>(optionGroup, "cbFunctionSet", QStringLiteral("Function set"));
    FSingleFont = named<QCheckBox>(optionGroup, "cbSingleFont", QStringLiteral("Single byte scale font (eg. English)"));
    FDoubleFont = named<QCheckBox>(optionGroup, "cbDoubleFont", QStringLiteral("Double byte scale font (eg. Chinese)-LFZK"));
    FClearAccount = named<QCheckBox>(optionGroup, "cbClearAccount", QStringLiteral("Clear account data"));
    FUnits = named<QCheckBox>(optionGroup, "cbUserWeightUnit", QStringLiteral("User weight unit"));
    for (QCheckBox* box : { FPlu, FLabelD0, FLabelD1, FFunctionSet, FSingleFont, FDoubleFont, FClearAccount, FUnits })
        options->addWidget(box);

    auto* typeGroup = named<QGroupBox>(this, "gbScaleType");
    typeGroup->setTitle(QStringLiteral("Scale type"));
    F1024 = named<QRadioButton>(typeGroup, "rb1024", QStringLiteral("1024 PLU"));
    F5120 = named<QRadioButton>(typeGroup, "rb5120", QStringLiteral("5120 PLU"));
    auto* types = new QHBoxLayout(typeGroup);
    types->addWidget(F1024);
    types->addWidget(F5120);
    types->addStretch(1);

    auto* buttons = DialogParts::okCancelButtons(this);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(files);
    layout->addWidget(optionGroup);
    layout->addWidget(typeGroup);
    layout->addWidget(buttons);
}

// Every widget is overwritten from start, so nothing from an earlier run of the dialog survives.
void BroadcastDataDialog::load(const BroadcastChoice& start, const QByteArray& languageCode, const QString& workDirectory)
{
    FWorkDirectory = workDirectory;
    FPluFile->setText(start.pluFile);
    FLabelD0File->setText(start.labelD0File);
    FLabelD1File->setText(start.labelD1File);
    FPlu->setChecked(start.plu);
    FLabelD0->setChecked(start.labelD0);
    FLabelD1->setChecked(start.labelD1);
    FFunctionSet->setChecked(start.functionSet);
    FSingleFont->setChecked(start.singleFont);
    FDoubleFont->setChecked(start.doubleFont);
    FClearAccount->setChecked(start.clearAccount);
    FUnits->setChecked(start.units);
    // Only an exact "CHINESE" shows the option. Its checked state is still loaded while it is
    // hidden, and choice() discards it then.
    FDoubleFont->setVisible(languageCode == "CHINESE");
    (start.scaleType == BroadcastChoice::ScaleType::Plu1024 ? F1024 : F5120)->setChecked(true);
    // Hidden options give their room back.
    layout()->activate();
    // activate runs first so that sizeHint already reflects which options are visible. The resize
    // can therefore shrink the dialog as well as grow it.
    resize(sizeHint());
}

std::optional<BroadcastChoice> BroadcastDataDialog::execute(const BroadcastChoice& start, const QByteArray& languageCode,
                                                            const QString& workDirectory)
{
    load(start, languageCode, workDirectory);
    // Any result other than Accepted, including closing the window or pressing Esc, gives nullopt.
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    return choice();
}

BroadcastChoice BroadcastDataDialog::choice() const
{
    BroadcastChoice chosen;
    // Paths are trimmed, so spaces typed around a file name are not passed on.
    chosen.pluFile = FPluFile->text().trimmed();
    chosen.labelD0File = FLabelD0File->text().trimmed();
    chosen.labelD1File = FLabelD1File->text().trimmed();
    chosen.plu = FPlu->isChecked();
    chosen.labelD0 = FLabelD0->isChecked();
    chosen.labelD1 = FLabelD1->isChecked();
    chosen.functionSet = FFunctionSet->isChecked();
    chosen.singleFont = FSingleFont->isChecked();
    // Outside Chinese installations the option is not offered, so it is never sent.
    chosen.doubleFont = FDoubleFont->isVisibleTo(this) && FDoubleFont->isChecked();
    chosen.clearAccount = FClearAccount->isChecked();
    chosen.units = FUnits->isChecked();
    // Whenever 1024 is not checked the result is 5120, including the case where neither radio
    // button is checked.
    chosen.scaleType = F1024->isChecked() ? BroadcastChoice::ScaleType::Plu1024 : BroadcastChoice::ScaleType::Plu5120;
    return chosen;
}

void BroadcastDataDialog::chooseFile(QLineEdit* field, const QString& caption, const char* filter)
{
    // An empty result means the chooser was cancelled, and the field is left unchanged.
    const QString chosen = UserDialogs::openFileName(this, caption, FWorkDirectory, QString::fromLatin1(filter));
    if (chosen.isEmpty())
        return;
    // A file inside the work directory is kept relative with '/' separators; for example, with
    // work directory /w, /w/plu/a.txt becomes plu/a.txt. A path outside it, such as /x/b.txt,
    // comes back as ../x/b.txt, and relativeFilePath can also return a path that is still
    // absolute, as for another drive. In both of those cases the full path is stored with native
    // separators.
    const QString relative = QDir(FWorkDirectory).relativeFilePath(chosen);
    field->setText(relative.startsWith(QLatin1String("..")) || QFileInfo(relative).isAbsolute() ? QDir::toNativeSeparators(chosen)
                                                                                                 : relative);
}
