/*
 * Shows the preferences dialog and moves its values between two settings files and a set of tab
 * pages. The constructor builds each page and keeps it in FPages, but adds no tab. load() reads a
 * Preferences value, fills the controls, and then adds only the pages this installation shows to
 * the tab widget. values() starts from the loaded Preferences and overwrites it with the controls'
 * contents. accept() checks the schedule and writes both files. Only then does it close the dialog
 * and emit applied(), so load() must run before the dialog is shown.
 */
#include "TPreferDlg.h"

#include "common/DialogParts.h"
#include "common/UserDialogs.h"
#include "images/TOtherFontDlg.h"

#include "app/ExternalProgram.h"
#include "config/CodePage.h"
#include "config/IniFile.h"
#include "config/LanguageTable.h"
#include "config/SystemSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

using DialogParts::named;

namespace {

// The position in this list is the stored weight value: load() clamps it to 0..9 and values()
// stores the combo index. showSample() maps index n to QFont weight n*100.
const char* const kWeights[] = { "DON'T CARE", "THIN", "ULTRALIGHT", "LIGHT", "NORMAL", "MEDIUM", "SEMIBOLD", "BOLD", "ULTRABOLD", "HEAVY" };
// Labels for the non-certified unit slots 0 to 8 in unitLabel().
const char* const kOwnUnits[] = { "50g", "g", "10g", "100g", "Kg", "oz", "Lb", "500g", "600g" };
// unitLabel() tests this slot before anything else, so row 24 reads as currency whether the scale
// is certified or not.
constexpr int kCurrencySlot = 24;

// Named spin box limited to the closed range low..high.
QSpinBox* spin(QWidget* parent, const char* name, int low, int high)
{
    auto* box = named<QSpinBox>(parent, name);
    box->setRange(low, high);
    return box;
}

// Named combo box filled from kWeights, so its indices match the stored weight values.
QComboBox* weightList(QWidget* parent, const char* name)
{
    auto* box = named<QComboBox>(parent, name);
    for (const char* weight : kWeights)
        box->addItem(QLatin1String(weight));
    return box;
}

// Stored settings are bytes in the program's code page, and CodePage converts them to and from
// QString for the controls.
QString text(const QByteArray& bytes)
{
    return CodePage::toText(bytes);
}

QByteArray bytes(const QString& text)
{
    return CodePage::fromText(text);
}

// The meaning of a user weight unit slot in the first column.
QString unitLabel(int slot, bool certified)
{
    // Example: row 24 is the currency label. Row 4 is "Kg" when certified, "Kg" from kOwnUnits
    // when not.
    if (slot == kCurrencySlot)
        return GetLangText("sCurrency");
    if (certified)
        return slot == 4 ? QStringLiteral("Kg") : slot == 10 ? QStringLiteral("PCS(Kg)") : QString();
    if (slot < 9)
        return QLatin1String(kOwnUnits[slot]);
    // Rows from 9 up count PCS types from 1, so row 9 is type 1 and row 12 is type 4.
    return GetLangText("sPCSType") + QLatin1Char(' ') + QString::number(slot - 8);
}

} // namespace

// Pages are built in Tab order into FPages. The Users page is a bare widget, and load() never
// shows it.
TPreferDlg::TPreferDlg(std::shared_ptr<IniFile> settings, QString programFolder, QWidget* parent)
    : QDialog(parent)
    , FSettings(std::move(settings))
    , FProgramFolder(std::move(programFolder))
{
    setObjectName(QStringLiteral("PreferDlg"));
    setWindowTitle(QStringLiteral("Preferences"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // FTabs must exist before load(), which clears it and fills it with the pages to show.
    FTabs = named<QTabWidget>(this, "PageControl1");
    FPages[General] = generalTab();
    FPages[Users] = named<QWidget>(this, "TabUser");
    FPages[WeightUnit] = weightUnitTab();
    FPages[ScaleFonts] = scaleFontsTab();
    FPages[Schedule] = scheduleTab();
    FPages[TcpIp] = tcpipTab();
    FPages[Ftp] = ftpTab();
    FPages[ExternalProgram] = externalProgramTab();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FTabs);
    // The OK and Cancel buttons reach accept() and reject().
    layout->addWidget(DialogParts::okCancelButtons(this));
}

QWidget* TPreferDlg::generalTab()
{
    auto* page = named<QWidget>(this, "TabGeneral");
    auto* form = new QFormLayout(page);
    FWorkDir = named<QLineEdit>(page, "edtWorkDir");
    auto* browse = named<QPushButton>(page, "btnWorkDir", QStringLiteral("..."));
    connect(browse, &QPushButton::clicked, this, [this] { chooseDirectory(FWorkDir); });
    auto* workRow = new QHBoxLayout;
    workRow->addWidget(FWorkDir);
    workRow->addWidget(browse);
    form->addRow(QStringLiteral("Work directory:"), workRow);
    // The spin value is the stored decimal position, from 0 to 2 places.
    FDecimal = spin(page, "seDecimal", 0, 2);
    FDecimal->setToolTip(QStringLiteral("0: 0\n1: 0.0\n2: 0.00"));
    form->addRow(QStringLiteral("System decimal position:"), FDecimal);
    FFullCode = named<QCheckBox>(page, "cbFullCode", QStringLiteral("Use full charset for LFZK"));
    form->addRow(FFullCode);
    FRebateWay = named<QComboBox>(page, "cbRebateWay");
    // The combo index is what gets stored: index 0 means sNeedNot here, but sAlwaysSo in the
    // hotkey list below.
    FRebateWay->addItems({ GetLangText("sNeedNot"), GetLangText("sAlwaysSo") });
    form->addRow(QStringLiteral("Auto download rebate schedule ?"), FRebateWay);
    FHotkeyWay = named<QComboBox>(page, "cbHotkeyWay");
    FHotkeyWay->addItems({ GetLangText("sAlwaysSo"), GetLangText("sNeedNot") });
    form->addRow(QStringLiteral("Auto download hotkey ?"), FHotkeyWay);
    FFilterPlu = named<QCheckBox>(page, "cbFilterPLU", QStringLiteral("Filter PLU data by IP"));
    // The box is never added to the form, yet load() and values() still carry its value.
    FFilterPlu->setVisible(false);
    FTraceCodeDir = named<QLineEdit>(page, "edtTraceCodeDir");
    auto* traceBrowse = named<QPushButton>(page, "btnTraceCodeDir", QStringLiteral("..."));
    connect(traceBrowse, &QPushButton::clicked, this, [this] { chooseDirectory(FTraceCodeDir); });
    // Kept so load() can hide the button together with its label and field.
    FTraceCodeButton = traceBrowse;
    auto* traceRow = new QHBoxLayout;
    traceRow->addWidget(FTraceCodeDir);
    traceRow->addWidget(traceBrowse);
    FTraceCodeLabel = new QLabel(QStringLiteral("Trace code directory:"), page);
    form->addRow(FTraceCodeLabel, traceRow);
    // Limited to 1..98 sessions.
    FParallel = spin(page, "seParallelSessions", 1, 98);
    FParallel->setToolTip(QStringLiteral("How many scales reached by IP address a run serves at once"));
    form->addRow(QStringLiteral("Parallel sessions:"), FParallel);
    return page;
}

QWidget* TPreferDlg::weightUnitTab()
{
    auto* page = named<QWidget>(this, "TabWeightUnit");
    // One row per weight unit slot. load() fills column 0 with labels and column 1 with the stored
    // texts.
    FUnits = named<QTableWidget>(page, "grdWeightUnit");
    FUnits->setRowCount(Preferences::WeightUnitCount);
    FUnits->setColumnCount(2);
    FUnits->setHorizontalHeaderLabels({ QStringLiteral("Unit"), QStringLiteral("Text") });
    FUnits->verticalHeader()->setVisible(false);
    FUnits->horizontalHeader()->setStretchLastSection(true);
    for (int row = 0; row < Preferences::WeightUnitCount; ++row) {
        auto* label = new QTableWidgetItem;
        // Column 0 has only ItemIsEnabled, so the operator can't edit the label.
        label->setFlags(Qt::ItemIsEnabled);
        FUnits->setItem(row, 0, label);
        FUnits->setItem(row, 1, new QTableWidgetItem);
    }
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(FUnits);
    return page;
}

QWidget* TPreferDlg::scaleFontsTab()
{
    auto* page = named<QWidget>(this, "TabScaleFont");
    auto* single = new QGroupBox(QStringLiteral("Single byte scale font (eg. English)"), page);
    FSbcsFace = named<QFontComboBox>(single, "cbSbcsName");
    FSbcsWeight = weightList(single, "cbSbcsWeight");
    auto* singleForm = new QFormLayout(single);
    singleForm->addRow(QStringLiteral("Face:"), FSbcsFace);
    singleForm->addRow(QStringLiteral("Weight:"), FSbcsWeight);
    auto* twin = new QGroupBox(QStringLiteral("Double byte scale font (eg. Chinese)"), page);
    FDbcsGroup = twin;
    FDbcsFace = named<QFontComboBox>(twin, "cbDbcsName");
    FDbcsWeight = weightList(twin, "cbDbcsWeight");
    auto* rare = named<QPushButton>(twin, "btnOtherFont", QStringLiteral("Rare characters..."));
    // The rare-character dialog loads and runs modally on its own, and this dialog reads nothing
    // back from it.
    connect(rare, &QPushButton::clicked, this, [this] {
        TOtherFontDlg dialog(FProgramFolder, this);
        dialog.load();
        dialog.exec();
    });
    auto* twinForm = new QFormLayout(twin);
    twinForm->addRow(QStringLiteral("Face:"), FDbcsFace);
    twinForm->addRow(QStringLiteral("Weight:"), FDbcsWeight);
    twinForm->addRow(rare);
    FSample = named<QLabel>(page, "lblSample", QStringLiteral("AaBbYyZz 0123456789 中文"));
    FSample->setMinimumHeight(40);
    // The font combo boxes are cast to QComboBox so all four fit one initializer list. Any change
    // of face or weight redraws the sample.
    for (QComboBox* box : { static_cast<QComboBox*>(FSbcsFace), FSbcsWeight, static_cast<QComboBox*>(FDbcsFace), FDbcsWeight })
        connect(box, &QComboBox::currentIndexChanged, this, &TPreferDlg::showSample);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(single);
    layout->addWidget(twin);
    layout->addWidget(FSample);
    layout->addStretch();
    return page;
}

QWidget* TPreferDlg::scheduleTab()
{
    auto* page = named<QWidget>(this, "TabSchedule");
    const char* const titles[] = { "Download PLU", "Update PLU", "Update price", "Update PLU && upload account" };
    // The repeat interval's range in minutes; the update jobs add seconds.
    const int lowest[] = { 1, 0, 0, 15 };
    auto* layout = new QGridLayout(page);
    // Each timed job gets its own group box, and its controls go into FJobs at the job's index.
    for (int kind = 0; kind < TimedJobCount; ++kind) {
        auto* group = new QGroupBox(QString::fromLatin1(titles[kind]), page);
        group->setObjectName(QStringLiteral("gbJob%1").arg(kind));
        JobControls& job = FJobs[static_cast<size_t>(kind)];
        job.enabled = new QCheckBox(QStringLiteral("Daily start at"), group);
        job.hour = spin(group, "seHour", 0, 23);
        job.minute = spin(group, "seMinute", 0, 59);
        job.repeat = new QCheckBox(QStringLiteral("Repeat"), group);
        // The repeat interval is entered as minutes from lowest[kind] to 480, plus seconds for the
        // update jobs.
        job.minutes = spin(group, "seMinutes", lowest[kind], 480);
        job.minutes->setSuffix(QStringLiteral(" min"));
        auto* grid = new QGridLayout(group);
        grid->addWidget(job.enabled, 0, 0);
        grid->addWidget(job.hour, 0, 1);
        grid->addWidget(job.minute, 0, 2);
        grid->addWidget(job.repeat, 1, 0);
        grid->addWidget(job.minutes, 1, 1);
        // Only the two update jobs get a seconds box. For the other jobs, seconds stays null, and
        // load() and values() test for that.
        if (kind == static_cast<int>(ScheduleJob::UpdatePlu) || kind == static_cast<int>(ScheduleJob::UpdatePrice)) {
            job.seconds = spin(group, "seSeconds", 0, 60);
            job.seconds->setSuffix(QStringLiteral(" s"));
            grid->addWidget(job.seconds, 1, 2);
        }
        if (kind == static_cast<int>(ScheduleJob::UpdatePlu)) {
            FAutoUpdate = named<QCheckBox>(group, "cbAutoUpdatePLU", QStringLiteral("Auto"));
            grid->addWidget(FAutoUpdate, 2, 0);
        }
        // Two groups per row: job 0 at (0,0), job 1 at (0,1), job 2 at (1,0), job 3 at (1,1).
        layout->addWidget(group, kind / 2, kind % 2);
    }
    return page;
}

QWidget* TPreferDlg::tcpipTab()
{
    auto* page = named<QWidget>(this, "TabTCPIP");
    auto* form = new QFormLayout(page);
    FUseTcpip = named<QCheckBox>(page, "cbUseTCPIP", QStringLiteral("Use TCP/IP to exchange data with other program"));
    FTcpAddress = named<QLineEdit>(page, "edtAddress");
    FTcpPort = spin(page, "sePort", 1, 65535);
    form->addRow(FUseTcpip);
    form->addRow(QStringLiteral("Address:"), FTcpAddress);
    form->addRow(QStringLiteral("Port:"), FTcpPort);
    return page;
}

QWidget* TPreferDlg::ftpTab()
{
    auto* page = named<QWidget>(this, "TabFTP");
    auto* form = new QFormLayout(page);
    FUseFtp = named<QCheckBox>(page, "cbUseFtp", QStringLiteral("Use FTP  to get PLU file"));
    FFtpHost = named<QLineEdit>(page, "edtHost");
    FFtpPort = spin(page, "seFtpPort", 1, 65535);
    FFtpUser = named<QLineEdit>(page, "edtUser");
    FFtpPassword = named<QLineEdit>(page, "edtPassword");
    FFtpPassword->setEchoMode(QLineEdit::Password);
    FFtpDir = named<QLineEdit>(page, "edtDir");
    FFtpMode = named<QComboBox>(page, "cbTransferMode");
    FFtpMode->addItems({ QStringLiteral("Ascii"), QStringLiteral("Binary") });
    form->addRow(FUseFtp);
    form->addRow(QStringLiteral("Host"), FFtpHost);
    form->addRow(QStringLiteral("Port"), FFtpPort);
    form->addRow(QStringLiteral("User ID"), FFtpUser);
    form->addRow(QStringLiteral("Password"), FFtpPassword);
    form->addRow(QStringLiteral("Directory"), FFtpDir);
    form->addRow(QStringLiteral("Transfer mode"), FFtpMode);
    return page;
}

QWidget* TPreferDlg::externalProgramTab()
{
    auto* page = named<QWidget>(this, "TabExternal");
    auto* form = new QFormLayout(page);
    FStartExternal = named<QCheckBox>(page, "cbStartExternal", QStringLiteral("Start external program  to generate PLU file"));
    form->addRow(FStartExternal);
    FApp1 = named<QLineEdit>(page, "edtApp1");
    FApp2 = named<QLineEdit>(page, "edtApp2");
    for (const auto& [field, caption] : { std::pair { FApp1, "Download PLU program" }, std::pair { FApp2, "Update PLU program" } }) {
        auto* row = new QHBoxLayout;
        auto* browse = new QPushButton(QStringLiteral("Browse"), page);
        auto* execute = new QPushButton(QStringLiteral("Execute!"), page);
        QLineEdit* target = field;
        connect(browse, &QPushButton::clicked, this, [this, target] { browseProgram(target); });
        connect(execute, &QPushButton::clicked, this, [this, target] { executeProgram(target); });
        row->addWidget(field);
        row->addWidget(browse);
        row->addWidget(execute);
        form->addRow(QString::fromLatin1(caption), row);
    }
    return page;
}

void TPreferDlg::load(const QByteArray& languageCode, const QByteArray& area, bool showTraceCode, bool exchangeClientsReady)
{
    FLanguageCode = languageCode;
    // Preferences::read takes both the shared settings and ParamCfg.dat from the program folder.
    const IniFile local(QDir(FProgramFolder).filePath(QStringLiteral("ParamCfg.dat")));
    // The loaded copy is kept, so values() can start from it and keep every field that has no
    // control.
    FLoaded = Preferences::read(*FSettings, local, FProgramFolder);
    const Preferences& p = FLoaded;
    FWorkDir->setText(text(p.workDir));
    FDecimal->setValue(p.decimalPosition);
    FFullCode->setChecked(p.fullCode);
    FRebateWay->setCurrentIndex(p.rebateWay);
    FHotkeyWay->setCurrentIndex(p.hotkeyWay);
    FFilterPlu->setChecked(p.filterPluByIp);
    FTraceCodeDir->setText(text(p.traceCodeDir));
    FParallel->setValue(p.parallelSessions);
    // The unit labels depend on CertiStatus being exactly "1" after trimming. Any other or missing
    // value means not certified.
    const bool certified = FSettings->readString("WeightUnit", "CertiStatus", "0").trimmed() == "1";
    for (int row = 0; row < Preferences::WeightUnitCount; ++row) {
        FUnits->item(row, 0)->setText(unitLabel(row, certified));
        FUnits->item(row, 1)->setText(text(p.weightUnits[static_cast<size_t>(row)]));
    }
    // An empty stored name leaves the list on its current face.
    if (!p.sbcsName.isEmpty())
        FSbcsFace->setCurrentFont(QFont(text(p.sbcsName)));
    FSbcsWeight->setCurrentIndex(std::clamp(p.sbcsWeight, 0, 9));
    if (!p.dbcsName.isEmpty())
        FDbcsFace->setCurrentFont(QFont(text(p.dbcsName)));
    FDbcsWeight->setCurrentIndex(std::clamp(p.dbcsWeight, 0, 9));
    // Read only after both faces are set, because values() compares the lists against these names
    // to decide whether to replace the stored names.
    FShownSbcsFace = FSbcsFace->currentFont().family();
    FShownDbcsFace = FDbcsFace->currentFont().family();
    for (int kind = 0; kind < TimedJobCount; ++kind) {
        const TimedJobSettings& stored = p.schedule.jobs[static_cast<size_t>(kind)];
        JobControls& job = FJobs[static_cast<size_t>(kind)];
        job.enabled->setChecked(stored.enabled);
        job.hour->setValue(stored.hour);
        job.minute->setValue(stored.minute);
        job.repeat->setChecked(stored.repeat);
        // The stored interval is in seconds. For example, 930 s shows as 15 min and 30 s. A job
        // without a seconds box shows only whole minutes, so 90 s shows as 1 min.
        job.minutes->setValue(stored.intervalSeconds / 60);
        if (job.seconds)
            job.seconds->setValue(stored.intervalSeconds % 60);
    }
    FAutoUpdate->setChecked(p.schedule.autoUpdatePlu);
    const ExchangeSettings& x = p.exchange;
    FUseTcpip->setChecked(x.UseTCPIP);
    FTcpAddress->setText(text(x.Address));
    FTcpPort->setValue(x.Port);
    FUseFtp->setChecked(x.UseFtp);
    FFtpHost->setText(text(x.FtpHost));
    FFtpPort->setValue(x.FtpPort);
    FFtpUser->setText(text(x.FtpUser));
    FFtpPassword->setText(text(x.FtpPassword));
    FFtpDir->setText(text(x.FtpDir));
    FFtpMode->setCurrentIndex(x.FtpBinaryMode ? 1 : 0);
    FStartExternal->setChecked(x.StartExternalProgram);
    FApp1->setText(text(x.App1));
    FApp2->setText(text(x.App2));
    // The checkboxes still show the stored state when disabled, and values() returns that state
    // unchanged.
    FUseTcpip->setEnabled(exchangeClientsReady);
    FUseFtp->setEnabled(exchangeClientsReady);

    const PreferenceVisibility shown = PreferenceVisibility::of(languageCode, area, showTraceCode);
    FFullCode->setVisible(shown.doubleByteFont);
    FDbcsGroup->setVisible(shown.doubleByteFont);
    FTraceCodeLabel->setVisible(shown.traceCodeDir);
    FTraceCodeDir->setVisible(shown.traceCodeDir);
    FTraceCodeButton->setVisible(shown.traceCodeDir);
    // General, Scale fonts, Schedule and FTP are always shown, Users never is, and the other three
    // follow PreferenceVisibility.
    FShown.fill(true);
    FShown[Users] = false;
    FShown[WeightUnit] = shown.weightUnitTab;
    FShown[TcpIp] = shown.tcpipTab;
    FShown[ExternalProgram] = shown.externalProgramTab;
    const QString titles[TabCount] = { QStringLiteral("General"), QStringLiteral("User&&password"), QStringLiteral("Weight unit"),
                                       QStringLiteral("Scale fonts"), QStringLiteral("Schedule"), QStringLiteral("TCP/IP"),
                                       QStringLiteral("FTP"), QStringLiteral("External program") };
    // clear() removes the tabs without deleting the pages. That lets load() run again and rebuild
    // the tab set.
    FTabs->clear();
    for (int tab = 0; tab < TabCount; ++tab) {
        QWidget* page = FPages[static_cast<size_t>(tab)];
        if (FShown[static_cast<size_t>(tab)]) {
            FTabs->addTab(page, titles[tab]);
        } else {
            // A hidden tab keeps its controls, and their values go back unchanged.
            page->setParent(this);
            page->hide();
        }
    }
    // Index 0 is General, which is always added first.
    FTabs->setCurrentIndex(0);
    showSample();
}

bool TPreferDlg::tabShown(Tab tab) const
{
    // True only for pages that the last load() added. Before any load() the tab widget is empty,
    // so this is false.
    return FTabs->indexOf(FPages[tab]) >= 0;
}

void TPreferDlg::showTab(Tab tab)
{
    const int index = FTabs->indexOf(FPages[tab]);
    // A hidden tab is not selected, and the call does nothing.
    if (index >= 0)
        FTabs->setCurrentIndex(index);
}

Preferences TPreferDlg::values() const
{
    // Starting from the loaded copy keeps the fields that no control edits.
    Preferences p = FLoaded;
    p.workDir = bytes(FWorkDir->text().trimmed());
    p.decimalPosition = FDecimal->value();
    p.fullCode = FFullCode->isChecked();
    p.rebateWay = FRebateWay->currentIndex();
    p.hotkeyWay = FHotkeyWay->currentIndex();
    p.filterPluByIp = FFilterPlu->isChecked();
    p.traceCodeDir = bytes(FTraceCodeDir->text().trimmed());
    p.parallelSessions = FParallel->value();
    for (int row = 0; row < Preferences::WeightUnitCount; ++row)
        p.weightUnits[static_cast<size_t>(row)] = bytes(FUnits->item(row, 1)->text());
    // The stored name is replaced only when the operator picked a face other than the one shown
    // after loading.
    if (FSbcsFace->currentFont().family() != FShownSbcsFace)
        p.sbcsName = bytes(FSbcsFace->currentFont().family());
    p.sbcsWeight = FSbcsWeight->currentIndex();
    if (FDbcsFace->currentFont().family() != FShownDbcsFace)
        p.dbcsName = bytes(FDbcsFace->currentFont().family());
    p.dbcsWeight = FDbcsWeight->currentIndex();
    for (int kind = 0; kind < TimedJobCount; ++kind) {
        const JobControls& job = FJobs[static_cast<size_t>(kind)];
        TimedJobSettings& stored = p.schedule.jobs[static_cast<size_t>(kind)];
        stored.enabled = job.enabled->isChecked();
        stored.hour = job.hour->value();
        stored.minute = job.minute->value();
        stored.repeat = job.repeat->isChecked();
        // For example, 2 min and 45 s store 165. Jobs without a seconds box store whole minutes.
        stored.intervalSeconds = job.minutes->value() * 60 + (job.seconds ? job.seconds->value() : 0);
    }
    p.schedule.autoUpdatePlu = FAutoUpdate->isChecked();
    ExchangeSettings& x = p.exchange;
    x.UseTCPIP = FUseTcpip->isChecked();
    x.Address = bytes(FTcpAddress->text().trimmed());
    // The spin range 1..65535 fits quint16.
    x.Port = static_cast<quint16>(FTcpPort->value());
    x.UseFtp = FUseFtp->isChecked();
    x.FtpHost = bytes(FFtpHost->text().trimmed());
    x.FtpPort = static_cast<quint16>(FFtpPort->value());
    x.FtpUser = bytes(FFtpUser->text());
    x.FtpPassword = bytes(FFtpPassword->text());
    x.FtpDir = bytes(FFtpDir->text());
    // Index 1 is "Binary" in the transfer mode list.
    x.FtpBinaryMode = FFtpMode->currentIndex() == 1;
    x.StartExternalProgram = FStartExternal->isChecked();
    x.App1 = bytes(FApp1->text());
    x.App2 = bytes(FApp2->text());
    return p;
}

void TPreferDlg::accept()
{
    const Preferences chosen = values();
    // A non-empty result is a language key for the warning. Its %d becomes the minimum repeat in
    // seconds.
    const QByteArray problem = chosen.scheduleProblem();
    if (!problem.isEmpty()) {
        // The Schedule tab is brought forward and the dialog stays open without writing anything.
        showTab(Schedule);
        UserDialogs::message(this, UserDialogs::Kind::Warning, CodePage::toText(systemSettings().MainCaption),
                             GetLangText(problem).replace(QLatin1String("%d"), QString::number(Preferences::MinimumRepeatSeconds)));
        return;
    }
    IniFile local(QDir(FProgramFolder).filePath(QStringLiteral("ParamCfg.dat")));
    // Both files are written. If writing fails, the dialog stays open, and the shared settings'
    // error is shown first, falling back to ParamCfg.dat's error.
    if (!chosen.write(*FSettings, local)) {
        const QString reason = FSettings->lastError().isEmpty() ? local.lastError() : FSettings->lastError();
        UserDialogs::message(this, UserDialogs::Kind::Error, CodePage::toText(systemSettings().MainCaption),
                             GetLangText("sSettingsWriteError") + QStringLiteral("\n") + reason);
        return;
    }
    // Compared before FLoaded is replaced, because afterwards both sides would hold the new value.
    const bool fullCodeChanged = chosen.fullCode != FLoaded.fullCode;
    FLoaded = chosen;
    // The dialog is closed first, and receivers of applied() get the values that were just
    // written.
    QDialog::accept();
    emit applied(chosen, fullCodeChanged);
}

void TPreferDlg::chooseDirectory(QLineEdit* field)
{
    const QString current = field->text().trimmed();
    // The chooser opens at the field's folder if it exists, and at the program folder otherwise.
    const QString start = QFileInfo(current).isDir() ? current : FProgramFolder;
    const QString chosen = UserDialogs::directory(this, QStringLiteral("Select work directory"), start);
    if (!chosen.isEmpty())
        field->setText(Preferences::storedDirectory(QDir::toNativeSeparators(chosen)));
}

void TPreferDlg::browseProgram(QLineEdit* field)
{
    const QString program = UserDialogs::openFileName(this, QStringLiteral("Browse"), FProgramFolder, QStringLiteral("Programs (*.exe);;All files (*)"));
    // An empty result from a cancelled chooser leaves the field unchanged.
    if (!program.isEmpty())
        field->setText(QDir::toNativeSeparators(program));
}

void TPreferDlg::executeProgram(QLineEdit* field)
{
    const QString program = field->text().trimmed();
    // An empty or blank field starts nothing.
    if (program.isEmpty())
        return;
    // The program starts with an empty argument list and the program folder. Only a failed start
    // is reported.
    const ExternalProgram::Result result = ExternalProgram::start(program, {}, FProgramFolder);
    if (!result.started())
        UserDialogs::message(this, UserDialogs::Kind::Error, CodePage::toText(systemSettings().MainCaption), result.message());
}

void TPreferDlg::showSample()
{
    // A face list's weight index maps onto QFont's 100..900 scale; "DON'T CARE" keeps normal.
    const auto weightOf = [](int index) { return index <= 0 ? QFont::Normal : static_cast<QFont::Weight>(std::min(index * 100, 900)); };
    // Only the single-byte face and weight shape the sample, drawn at 14 points.
    QFont sample = FSbcsFace->currentFont();
    sample.setPointSize(14);
    sample.setWeight(weightOf(FSbcsWeight->currentIndex()));
    FSample->setFont(sample);
}
