/*
 * Main window of the desktop program. It holds the scale list model and document, the file list
 * beside the grid, the status bar, the tray icon and the dialogs, and turns menu, toolbar and tray
 * commands into workflows. A workflow gets a snapshot of the list from the document and is started
 * through the RunController in one of three ways: in the transfer status window, in the progress
 * window for a broadcast, or as a queued download. A refused start shows the busy message. The
 * constructor builds the settings, document and run controller, then the widgets and commands,
 * then the unattended timers, the skin, the work folder and the startup lists. The first show
 * applies language, fonts and column widths; closing asks, saves and stops everything.
 */
#include "TFerrumForm.h"

#include "FerrumTray.h"
#include "ProgramIcon.h"
#include "Skin.h"
#include "TfrmExitConfirm.h"

#include "LanguageApply.h"
#include "LfzkPrint.h"
#include "common/DesktopOpener.h"
#include "common/UserDialogs.h"
#include "diagnostics/TALinestatusfrm.h"
#include "diagnostics/TDetectPortDlg.h"
#include "diagnostics/TReverseTestDlg.h"
#include "function/TSetFunForm.h"
#include "import/TFrmImportPluSet.h"
#include "import/TFrmWeightUnitSet.h"
#include "link/TCommDlg.h"
#include "link/TConnectDlg.h"
#include "link/TTestDlg.h"
#include "scalelist/ScaleFileList.h"
#include "scalelist/ScaleListGrid.h"
#include "status/TProgressForm.h"
#include "status/TStatusForm.h"
#include "transfer/BroadcastDataDialog.h"
#include "transfer/DownloadDataDialog.h"
#include "app/TPreferDlg.h"
#include "hotkeys/TFrmHotKeySet.h"

#include "app/DownloadOptionRules.h"
#include "app/ExternalProgram.h"
#include "app/GridColumnWidths.h"
#include "app/LangFormat.h"
#include "app/MenuVisibility.h"
#include "config/CodePage.h"
#include "config/FileNames.h"
#include "config/FormFont.h"
#include "config/IniFile.h"
#include "config/LanguageTable.h"
#include "config/SystemSettings.h"
#include "config/TConfig.h"
#include "config/TextRules.h"
#include "config/WorkDirectory.h"
#include "function/CustomBarcode.h"
#include "function/FunctionSetDownloadWorkflow.h"
#include "transfer/DownloadPluWorkflow.h"
#include "transfer/UpdateNotice.h"
#include "transfer/UpdatePluWorkflow.h"
#include "transfer/UpdatePriceWorkflow.h"
#include "function/UploadParameterWorkflow.h"
#include "hotkeys/DownloadHotkeyWorkflow.h"
#include "transfer/ProgramUpdateWorkflow.h"
#include "images/ImageSettings.h"
#include "sales/SalesSettings.h"
#include "exchange/UpdatePluAndUploadAccountWorkflow.h"
#include "sales/SalesWriter.h"
#include "sales/OperatorReportWorkflow.h"
#include "sales/SecurityLogWorkflow.h"
#include "sales/UploadAccountWorkflow.h"
#include "scalelist/FileCellRules.h"
#include "scalelist/ScaleListDocument.h"
#include "schedule/ScheduleLock.h"
#include "schedule/TraceCodeTimer.h"
#include "schedule/UnattendedJobs.h"
#include "status/DayLog.h"
#include "transfer/BroadcastChoice.h"
#include "transfer/BroadcastWorkflow.h"
#include "transfer/DownloadWorkflow.h"
#include "workflow/NetworkTestWorkflow.h"
#include "workflow/OnlineIndicator.h"
#include "workflow/WorkflowRunner.h"
#include "sales/SaleViews.h"
#include "sales/SaleReportPanel.h"
#include "sales/TFrmSaleDetailReport.h"
#include "sales/central/CentralSettings.h"
#include "sales/TFrmWeightCalibrationRemindSet.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QVBoxLayout>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

using namespace ScaleListLayout;

namespace {

constexpr char kWindowName[] = "FerrumForm";
constexpr char kGridName[] = "StringGrid1";
constexpr char kNIManager[] = "ZAD.exe";

// The stored name is trimmed, converted from the code page and given forward slashes, so QFileInfo
// finds the file name on every platform. For example, "C:\LISTS\SHOP.L32" gives "SHOP.L32".
QString nameOfStoredList(const QByteArray& stored)
{
    QString text = CodePage::toText(TextRules::trimmed(stored));
    text.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QFileInfo(text).fileName();
}

} // namespace

TFerrumForm::TFerrumForm(Options options, QWidget* parent)
    : QMainWindow(parent)
    , FOptions(std::move(options))
    , FReport(FOptions.Report)
    , FSettings(systemSettings().SettingsFile)
    , FProgramFolder(systemSettings().ProgramFolder)
{
    setObjectName(QString::fromLatin1(kWindowName));
    setWindowIcon(programIcon());
    // Without a program folder from the settings, the current folder is used, with the trailing
    // slash the other path joins expect.
    if (FProgramFolder.isEmpty())
        FProgramFolder = QDir::currentPath() + QLatin1Char('/');
    // When no settings file was loaded, the window opens its own on SYSTEM.CFG, found in the
    // program folder without regard to case.
    if (!FSettings)
        FSettings = std::make_shared<IniFile>(FileNames::findNoCase(FProgramFolder, QStringLiteral("SYSTEM.CFG")));
    FMachines.setProgramDirectory(FProgramFolder);
    FDocument = std::make_unique<ScaleListDocument>(FModel, FMachines, FSettings);
    // Made before createWidgets, because the progress window is built on the controller's progress
    // model.
    FRuns = std::make_unique<RunController>(*this);
    // Broadcasts are made through this member factory, not directly in broadcastData.
    FBroadcastFactory = [](ScaleListSnapshot list, BroadcastChoice choice, ImageSettings settings) {
        return std::make_shared<BroadcastWorkflow>(std::move(list), std::move(choice), std::move(settings));
    };

    createWidgets();
    connectCommands();
    // Only after createWidgets, once the status and progress windows exist; the controller needs
    // them before any run.
    FRuns->setWindows(*FStatusForm, *FProgressForm);
    connect(FRuns.get(), &RunController::statusWindowWanted, this, &TFerrumForm::showStatusWindow);
    connect(FRuns.get(), &RunController::note, FTip, &QLabel::setText);
    // The timers all start their work through FRuns, so they come after it; as children of the
    // window they are deleted with it.
    FTraceCodes = new TraceCodeTimer(*FRuns, UnattendedJobs::traceCodeTick(listSource()), FProgramFolder, this);
    FSchedule = new ScheduleTimer(*FRuns, scheduleHost(), this);
    FMachineTasks = new MachineTaskRunner(*FRuns, FMachines, machineTransfers(), this);
    // Must come before the trace-code timer is switched on: only the holder of the folder's
    // schedule lock runs trace codes and scheduled jobs.
    takeUnattendedWork();
    FTraceCodes->setOn(runsUnattendedWork() && GetConfig().isShowTraceCode);

    // On a screen with 256 colours or fewer the Change Skin command is disabled and no skin is
    // loaded.
    FSkinsOn = Skin::available(this);
    FActions.ChangeSkin->setEnabled(FSkinsOn);
    if (FSkinsOn) {
        QImageReader skin(Skin::path(FProgramFolder));
        // A skin is applied at start only when the file exists; otherwise the bars keep their
        // default palette.
        if (QFileInfo::exists(skin.fileName()))
            Skin::apply({ FActions.MainBar, FActions.LinkBar, FActions.EditBar }, skin.read());
    }

    // Relative paths used from here on resolve in the program folder.
    QDir::setCurrent(FProgramFolder);
    FWorkDirectory = WorkDirectory::resolve(FSettings.get(), FProgramFolder);
    // The bak folder is made when it is missing; an existing one is left as it is.
    QDir(FProgramFolder).mkpath(QStringLiteral("bak"));
    FFileList->setDirectory(FWorkDirectory);
    // The mask of the department mark column, the cell that the first show selects.
    FFileList->setMask(QString::fromLatin1(fileListMask(ColDepartmentMark)));

    FMachines.setPerScaleFilesFrom(FSettings.get());
    // After the work folder is known, because a list named on the command line is looked up there.
    loadStartupLists();
    applyVisibility();
    // The indicator asks the model for a row's address each time, so edits to the grid reach it
    // without reconnecting.
    FOnlineIndicator = std::make_unique<OnlineIndicator>([this](int row) { return FModel.row(row).address(); });
    connect(FOnlineIndicator.get(), &OnlineIndicator::statusText, FOnline, &QLabel::setText);
    FOnlineIndicator->start();
    QDir(FProgramFolder).mkpath(QStringLiteral("DB"));
    updateCaption();

    // On every return to the program the current folder goes back to the program folder, so
    // relative paths keep resolving there.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            QDir::setCurrent(FProgramFolder);
    });
}

TFerrumForm::~TFerrumForm()
{
    // The indicator and the run controller go first and in this order, before the other members;
    // the controller's connections point at the status windows.
    FOnlineIndicator.reset();
    FRuns.reset();
}

void TFerrumForm::createWidgets()
{
    // The actions, menus and bars come first; the grid, tray and skin code below refer to them.
    FActions.create(this);

    FGrid = new ScaleListGrid(FModel, this);
    FFileList = new ScaleFileList(this);
    FFileList->setMinimumWidth(160);
    FSplitter = new QSplitter(Qt::Horizontal, this);
    FSplitter->setObjectName(QStringLiteral("Splitter1"));
    FSplitter->addWidget(FGrid);
    FSplitter->addWidget(FFileList);
    // When the window is resized, only the grid grows; the file list keeps its width, and neither
    // side can collapse.
    FSplitter->setStretchFactor(0, 1);
    FSplitter->setStretchFactor(1, 0);
    FSplitter->setChildrenCollapsible(false);
    // The sale report's selection panel sits in front of the scale list while it is asked for.
    auto* central = new QWidget(this);
    auto* centralLayout = new QVBoxLayout(central);
    centralLayout->setContentsMargins(0, 0, 0, 0);
    centralLayout->setSpacing(0);
    FSaleReportPanel = new SaleReportPanel(central);
    centralLayout->addWidget(FSaleReportPanel);
    centralLayout->addWidget(FSplitter, 1);
    setCentralWidget(central);

    auto* bar = new QStatusBar(this);
    bar->setObjectName(QStringLiteral("StatusBar1"));
    setStatusBar(bar);
    FTip = new QLabel(bar);
    FTip->setObjectName(QStringLiteral("lblTip"));
    FOnline = new QLabel(bar);
    FOnline->setObjectName(QStringLiteral("lblOnline"));
    // Wide enough for the longest text the indicator can show, so the bar does not jump as
    // addresses change.
    FOnline->setMinimumWidth(FOnline->fontMetrics().horizontalAdvance(QStringLiteral("255.255.255.255 offline")) + 8);
    // Shown only when another program runs the scheduled jobs of this folder.
    FScheduleNote = new QLabel(bar);
    FScheduleNote->setObjectName(QStringLiteral("lblScheduleNote"));
    FScheduleNote->hide();
    bar->addWidget(FTip, 1);
    bar->addPermanentWidget(FScheduleNote);
    bar->addPermanentWidget(FOnline);
    // The filter on the bar, the tip and the online label makes a click on any of them open the
    // line status window.
    for (QWidget* clickable : { static_cast<QWidget*>(bar), static_cast<QWidget*>(FTip), static_cast<QWidget*>(FOnline) })
        clickable->installEventFilter(this);

    // F5 refreshes the file list from anywhere in this window.
    auto* refresh = new QAction(this);
    refresh->setObjectName(QStringLiteral("RefreshFileList"));
    refresh->setShortcut(Qt::Key_F5);
    refresh->setShortcutContext(Qt::WindowShortcut);
    connect(refresh, &QAction::triggered, FFileList, &ScaleFileList::refresh);
    addAction(refresh);

    FTray = new FerrumTray(this);
    // The tray hint starts as the base caption; the schedule later changes it through showHint.
    FTray->setHint(baseCaption());

    FCommDlg = new TCommDlg(FSettings, this);
    FConnectDlg = new TConnectDlg(FSettings, this);
    FDetectPortDlg = new TDetectPortDlg(FSettings, this);
    FReverseTestDlg = new TReverseTestDlg(FSettings, this);
    FLineStatus = new TALinestatusfrm(FMachines, this);
    FStatusForm = new TStatusForm(this);
    FProgressForm = new TProgressForm(FRuns->progress(), this);
    FTestDlg = new TTestDlg(this);
    FDownloadDlg = new DownloadDataDialog(FSettings, FProgramFolder, this);
    FPreferDlg = new TPreferDlg(FSettings, FProgramFolder, this);
    FBroadcastDlg = new BroadcastDataDialog(this);
    FImportDlg = new TFrmImportPluSet(FSettings, FProgramFolder, this);
    FSetFunForm = new TSetFunForm(this);
    resize(1100, 700);
}

void TFerrumForm::connectCommands()
{
    FerrumActions& a = FActions;
    connect(a.New, &QAction::triggered, this, &TFerrumForm::newList);
    connect(a.Open, &QAction::triggered, this, &TFerrumForm::openList);
    connect(a.Save, &QAction::triggered, this, &TFerrumForm::saveList);
    connect(a.SaveAs, &QAction::triggered, this, &TFerrumForm::saveListAs);
    connect(a.Font, &QAction::triggered, this, &TFerrumForm::changeFont);
    connect(a.ChangeSkin, &QAction::triggered, this, &TFerrumForm::changeSkin);
    // An empty path opens the import settings without a file.
    connect(a.DataImport, &QAction::triggered, this, [this] { FImportDlg->ShowImportSettings({}); });
    connect(a.SetFunction, &QAction::triggered, this, [this] {
        // The editor is told the scale kind of the last run before it opens, so it shows that
        // kind's functions.
        FSetFunForm->setLastScaleKind(FRuns->lastCapabilities().scaleKind);
        FSetFunForm->OpenFunctionEditor(true);
    });
    connect(a.WeightUnitSet, &QAction::triggered, this, [this] {
        // A local modal dialog: it is loaded on each use and destroyed when exec returns.
        TFrmWeightUnitSet units(FSettings, this);
        units.load();
        units.exec();
    });
    connect(a.Preferences, &QAction::triggered, this, [this] { openPreferences(TPreferDlg::General); });
    connect(FPreferDlg, &TPreferDlg::applied, this, &TFerrumForm::preferencesApplied);
    // The download dialog's font request opens the preferences on the scale fonts page.
    connect(FDownloadDlg, &DownloadDataDialog::fontPageRequested, this, [this] { openPreferences(TPreferDlg::ScaleFonts); });
    connect(a.Exit, &QAction::triggered, this, &TFerrumForm::close);
    connect(a.CommSet, &QAction::triggered, FCommDlg, &TCommDlg::execute);
    connect(a.DetectPort, &QAction::triggered, FDetectPortDlg, &QDialog::exec);
    connect(a.ReverseTest, &QAction::triggered, FReverseTestDlg, &QDialog::exec);
    connect(a.ViewLog, &QAction::triggered, this, &TFerrumForm::viewLog);
    connect(a.TestNetwork, &QAction::triggered, this, &TFerrumForm::testNetwork);
    connect(a.CycleTest, &QAction::triggered, this, &TFerrumForm::cycleTest);
    connect(a.UploadAccount, &QAction::triggered, this, &TFerrumForm::uploadAccount);
    connect(a.UpdatePluAndUploadAccount, &QAction::triggered, this, &TFerrumForm::updatePluAndUploadAccount);
    connect(a.OperatorReport, &QAction::triggered, this, &TFerrumForm::operatorReport);
    connect(a.UploadSecurityLog, &QAction::triggered, this, &TFerrumForm::uploadSecurityLog);
    connect(a.UploadParameter, &QAction::triggered, this, &TFerrumForm::uploadParameter);
    connect(a.UpdateProgram, &QAction::triggered, this, &TFerrumForm::updateProgram);
    connect(a.DownloadHotkey, &QAction::triggered, this, &TFerrumForm::downloadHotkey);
    // Queued, so the run starts from the event loop after the editor's signal handler has
    // returned.
    connect(FSetFunForm, &TSetFunForm::uploadRequested, this, &TFerrumForm::uploadParameterForEditor, Qt::QueuedConnection);
    connect(FSetFunForm, &TSetFunForm::downloadRequested, this, &TFerrumForm::downloadFunctionSet, Qt::QueuedConnection);
    // The editor asks this before its upload or download, so it can say the runner is busy.
    FSetFunForm->setBusyCheck([this] { return FRuns->runner().isBusy(); });
    connect(a.DownloadData, &QAction::triggered, this, &TFerrumForm::downloadData);
    connect(a.DownloadPlu, &QAction::triggered, this, &TFerrumForm::downloadPlu);
    connect(a.UpdatePlu, &QAction::triggered, this, &TFerrumForm::updatePlu);
    connect(a.UpdatePrice, &QAction::triggered, this, &TFerrumForm::updatePrice);
    connect(a.BroadcastData, &QAction::triggered, this, &TFerrumForm::broadcastData);
    connect(a.BroadcastButton, &QAction::triggered, this, &TFerrumForm::broadcastData);
    connect(a.ViewLogFile, &QAction::triggered, this, &TFerrumForm::viewLogFile);
    connect(a.LabelEditor, &QAction::triggered, this, &TFerrumForm::startLabelEditor);
    connect(a.PluManager, &QAction::triggered, this, &TFerrumForm::startPluManager);
    connect(a.NIManager, &QAction::triggered, this, &TFerrumForm::startNIManager);
    connect(a.About, &QAction::triggered, this, &TFerrumForm::about);
    connect(a.SaleDetail, &QAction::triggered, this, &TFerrumForm::openSaleDetail);
    // The central sale detail command is shown only when central settings can be read from the
    // configuration.
    a.CentralSaleDetail->setVisible(CentralSettings::read(GetConfig().file()).has_value());
    connect(a.CentralSaleDetail, &QAction::triggered, this, [this] { TFrmSaleDetailReport::open(SaleView::Central, FProgramFolder, this); });
    connect(a.SaleReport, &QAction::triggered, this, &TFerrumForm::saleReport);
    connect(a.ViewLfzkCode, &QAction::triggered, this, [this] { LfzkPrint::viewCode(this, baseCaption()); });
    connect(a.PrintLfzk, &QAction::triggered, this, [this] { LfzkPrint::printWithDialog(this, FActions.PrintLfzk); });

    // Any cell change or reset updates the caption, so the "*" for unsaved changes follows the
    // model.
    connect(&FModel, &QAbstractItemModel::dataChanged, this, &TFerrumForm::updateCaption);
    connect(&FModel, &QAbstractItemModel::modelReset, this, &TFerrumForm::updateCaption);
    connect(FGrid, &ScaleListGrid::currentCellChanged, this, &TFerrumForm::currentCellChanged);
    connect(FGrid, &ScaleListGrid::editorRequested, this, &TFerrumForm::startCellEditor);
    connect(FGrid, &ScaleListGrid::fileNameRequested, this, &TFerrumForm::askFileName);
    connect(FGrid, &ScaleListGrid::fileDropped, this, &TFerrumForm::dropFile);
    connect(FFileList, &ScaleFileList::fileChosen, this, &TFerrumForm::takeFileFromList);

    connect(FTray, &FerrumTray::restoreRequested, this, &TFerrumForm::restoreFromTray);
    connect(FTray->About, &QAction::triggered, this, &TFerrumForm::about);
    connect(FTray->ViewLogFile, &QAction::triggered, this, &TFerrumForm::viewLogFile);
    connect(FTray->LabelEditor, &QAction::triggered, this, &TFerrumForm::startLabelEditor);
    connect(FTray->PluManager, &QAction::triggered, this, &TFerrumForm::startPluManager);
    connect(FTray->Close, &QAction::triggered, this, [this] {
        restoreFromTray();
        close();
    });
    connect(FTray->Exit, &QAction::triggered, this, &TFerrumForm::exitNow);
}

void TFerrumForm::showStatusWindow()
{
    // The five columns shown in the status window, in the order of the widths array; the two must
    // keep the same order.
    static constexpr int kShownColumns[] = { ColRowNumber, ColDepartmentMark, ColDepartment, ColLabelScale, ColAddress };
    std::array<int, 5> widths {};
    for (size_t i = 0; i < widths.size(); ++i)
        widths[i] = FGrid->columnWidth(kShownColumns[i]);
    FStatusForm->ShowFor(FModel, widths);
}

void TFerrumForm::testNetwork()
{
    // The commands below share this pattern: a snapshot of the list taken now, a run in the status
    // window, and the busy message when the runner refuses.
    if (!FRuns->startStatusRun(std::make_shared<NetworkTestWorkflow>(FDocument->snapshot(), FWorkDirectory)))
        UserDialogs::message(this, UserDialogs::Kind::Information, baseCaption(), GetLangText(WorkflowRunner::BusyMessageKey));
}

void TFerrumForm::cycleTest()
{
    FTestDlg->execute(FDocument->snapshot());
}

SalesWriter& TFerrumForm::salesWriter()
{
    // Made on first use and kept, so later runs share one writer; its settings are read at that
    // first use only.
    if (!FSalesWriter) {
        const SalesSettings settings = SalesSettings::fromProcess();
        FSalesWriter = std::make_unique<SalesWriter>(settings);
    }
    return *FSalesWriter;
}

void TFerrumForm::uploadAccount()
{
    if (!FRuns->startStatusRun(std::make_shared<UploadAccountWorkflow>(FDocument->snapshot(), salesWriter())))
        UserDialogs::message(this, UserDialogs::Kind::Information, baseCaption(), GetLangText(WorkflowRunner::BusyMessageKey));
}

void TFerrumForm::updatePluAndUploadAccount()
{
    const auto run = std::make_shared<UpdatePluAndUploadAccountWorkflow>(FDocument->snapshot(), ImageSettings::fromProcess(), salesWriter());
    if (!FRuns->startStatusRun(run))
        UserDialogs::message(this, UserDialogs::Kind::Information, baseCaption(), GetLangText(WorkflowRunner::BusyMessageKey));
}

void TFerrumForm::operatorReport()
{
    auto workflow = std::make_shared<OperatorReportWorkflow>(FDocument->snapshot());
    if (!FRuns->startStatusRun(workflow)) {
        UserDialogs::message(this, UserDialogs::Kind::Information, baseCaption(), GetLangText(WorkflowRunner::BusyMessageKey));
        return;
    }
    // The report opens once this run has ended, if the run wrote it.
    auto opened = std::make_shared<QMetaObject::Connection>();
    *opened = connect(&FRuns->runner(), &WorkflowRunner::finished, this, [workflow, opened](const QString&, bool) {
        QObject::disconnect(*opened);
        // A run that was stopped or failed before writing the report opens nothing.
        if (workflow->reportWritten())
            DesktopOpener::openText(workflow->reportPath());
    });
}

void TFerrumForm::uploadSecurityLog()
{
    if (!FRuns->startStatusRun(std::make_shared<SecurityLogWorkflow>(FDocument->snapshot())))
        UserDialogs::message(this, UserDialogs::Kind::Information, baseCaption(), GetLangText(WorkflowRunner::BusyMessageKey));
}

void TFerrumForm::downloadHotkey()
{
    const auto workflow = std::make_shared<DownloadHotkeyWorkflow>(FDocument->snapshot(), ImageSettings::fromProcess(), GetConfig().isShowCusHotKeyFun);
    if (!FRuns->startStatusRun(workflow))
        UserDialogs::message(this, UserDialogs::Kind::Information, baseCaption(), GetLangText(WorkflowRunner::BusyMessageKey));
}

void TFerrumForm::uploadParameter()
{
    // No callback: nothing happens after a plain upload but the barcode update.
    startParameterUpload({});
}

void TFerrumForm::uploadParameterForEditor()
{
    startParameterUpload([this](bool ok) {
        // After a failure the status window stays with its marks and lines: the editor would
        // otherwise show the old settings as if they had come from the scales.
        if (!ok)
            return;
        FStatusForm->close();
        FSetFunForm->setLastScaleKind(FRuns->lastCapabilities().scaleKind);
        FSetFunForm->OpenFunctionEditor(true);
    });
}

void TFerrumForm::updateProgram()
{
    // A cancelled file dialog starts nothing.
    const QString file = UserDialogs::openFileName(this, QStringLiteral("Update!"), FProgramFolder, QString());
    if (file.isEmpty())
        return;
    if (!FRuns->startStatusRun(std::make_shared<ProgramUpdateWorkflow>(FDocument->snapshot(), file)))
        UserDialogs::message(this, UserDialogs::Kind::Information, baseCaption(), GetLangText(WorkflowRunner::BusyMessageKey));
}

bool TFerrumForm::startParameterUpload(std::function<void(bool ok)> finished)
{
    const auto workflow = std::make_shared<UploadParameterWorkflow>(FDocument->snapshot());
    if (!FRuns->startStatusRun(workflow)) {
        UserDialogs::message(this, UserDialogs::Kind::Information, baseCaption(), GetLangText(WorkflowRunner::BusyMessageKey));
        return false;
    }
    // The run wrote the custom barcode to SYSTEM.CFG; the program's own copy follows it. The end
    // of the run arrives through this thread's event loop, so connecting now misses nothing.
    const auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(&FRuns->runner(), &WorkflowRunner::finished, this,
                          [workflow, connection, finished = std::move(finished)](const QString&, bool ok) {
                              QObject::disconnect(*connection);
                              // The barcode is taken whenever the run produced one, even if some
                              // scales failed. The callback, however, hears success only when the
                              // run ended well and every scale was done.
                              if (const std::optional<TCustomBarcode> barcode = workflow->uploadedBarcode())
                                  SetCustomBarcode(*barcode);
                              if (finished)
                                  finished(ok && workflow->summary().allDone());
                          });
    return true;
}

void TFerrumForm::downloadFunctionSet()
{
    if (!FRuns->startStatusRun(std::make_shared<FunctionSetDownloadWorkflow>(FDocument->snapshot())))
        UserDialogs::message(this, UserDialogs::Kind::Information, baseCaption(), GetLangText(WorkflowRunner::BusyMessageKey));
}

void TFerrumForm::openPreferences(int tab)
{
    // An open preferences dialog is brought to the front rather than reloaded, so unsaved edits in
    // it stay.
    if (FPreferDlg->isVisible()) {
        FPreferDlg->raise();
        FPreferDlg->activateWindow();
        return;
    }
    const SystemSettings& settings = systemSettings();
    FPreferDlg->load(settings.LanguageCode, settings.Area, GetConfig().isShowTraceCode);
    FPreferDlg->showTab(static_cast<TPreferDlg::Tab>(tab));
    // open() does not block; the values come back through the applied signal to
    // preferencesApplied.
    FPreferDlg->open();
}

void TFerrumForm::preferencesApplied(const Preferences& values, bool fullCodeChanged)
{
    SystemSettings& settings = systemSettings();
    settings.DecimalPosition = values.decimalPosition;
    settings.ParallelSessions = values.parallelSessions;
    settings.FullCode = values.fullCode;
    // While the service runs this folder's schedule, the window's timer stays off.
    if (runsUnattendedWork())
        FSchedule->setScheduler(Scheduler(values.schedule, systemClock()));
    // The work folder is resolved again, since the preferences may have changed it, and the file
    // list follows.
    FWorkDirectory = WorkDirectory::resolve(FSettings.get(), FProgramFolder);
    FFileList->setDirectory(FWorkDirectory);
    FMachines.setPerScaleFiles(values.filterPluByIp);
    // The notice is shown only when the full code changed and the language is "CHINESE".
    if (fullCodeChanged && settings.LanguageCode == "CHINESE")
        UserDialogs::message(this, UserDialogs::Kind::Information, QStringLiteral("TESSRA"), GetLangText("sFullCodeChanged"));
}

void TFerrumForm::downloadData()
{
    // The choices offered depend on the installation's settings, the program folder and the scale
    // kind of the last run.
    const DownloadOptionRules rules = DownloadOptionRules::ofInstallation(systemSettings(), FProgramFolder, FRuns->lastCapabilities().scaleKind);
    const std::optional<DownloadChoice> choice = FDownloadDlg->execute(rules);
    // A cancelled dialog, or clearing the accounts without confirmation, starts nothing.
    if (!choice || (choice->clearAccount && !confirmClearAccount()))
        return;
    // The choice is copied into the factory, but the snapshot is taken only when the download
    // really starts, which may be after a busy run has ended.
    FRuns->queueDownload([this, chosen = *choice] {
        return std::make_shared<DownloadWorkflow>(FDocument->snapshot(), chosen, ImageSettings::fromProcess());
    });
}

UnattendedJobs::ListSource TFerrumForm::listSource()
{
    // Each call takes a new snapshot, so unattended jobs see the list as it is when they run.
    return [this] { return FDocument->snapshot(); };
}

MachineTaskRunner::TransferFactory TFerrumForm::machineTransfers()
{
    return UnattendedJobs::machineTransfers(listSource());
}

ScheduleTimer::Host TFerrumForm::scheduleHost()
{
    ScheduleTimer::Host host;
    host.make = UnattendedJobs::scheduledJobs(listSource(), [this]() -> SalesWriter& { return salesWriter(); });
    // Scheduled jobs wait while any modal dialog is open.
    host.mainWindowFree = [] { return QApplication::activeModalWidget() == nullptr; };
    // The schedule is paused while the import dialog is visible.
    host.paused = [this] { return FImportDlg->isVisible(); };
    // Each check also shows the watched update file's path in the status tip.
    host.updateFileChanged = [this] {
        const ScaleListSnapshot list = FDocument->snapshot();
        FTip->setText(QDir::toNativeSeparators(FWorkDirectory + UnattendedJobs::watchedUpdateFile(list)));
        return UnattendedJobs::watchedUpdateFileChanged(list);
    };
    host.showHint = [this](const QString& hint) { FTray->setHint(hint); };
    host.baseCaption = [this] { return baseCaption(); };
    return host;
}

void TFerrumForm::downloadPlu()
{
    // A plain download uses the default options, without the platform notice the updates carry.
    FRuns->queueDownload([this] {
        PluRunOptions options;
        return std::make_shared<DownloadPluWorkflow>(FDocument->snapshot(), ImageSettings::fromProcess(), options);
    });
}

void TFerrumForm::updatePlu()
{
    // When the city is "SZECHWAN", Update PLU does nothing.
    if (systemSettings().City == "SZECHWAN")
        return;
    PluRunOptions options;
    options.notice = UpdateNotice::platform();
    if (!FRuns->startStatusRun(std::make_shared<UpdatePluWorkflow>(FDocument->snapshot(), ImageSettings::fromProcess(), options)))
        UserDialogs::message(this, UserDialogs::Kind::Information, baseCaption(), GetLangText(WorkflowRunner::BusyMessageKey));
}

void TFerrumForm::updatePrice()
{
    PluRunOptions options;
    options.notice = UpdateNotice::platform();
    if (!FRuns->startStatusRun(std::make_shared<UpdatePriceWorkflow>(FDocument->snapshot(), ImageSettings::fromProcess(), options)))
        UserDialogs::message(this, UserDialogs::Kind::Information, baseCaption(), GetLangText(WorkflowRunner::BusyMessageKey));
}

bool TFerrumForm::confirmClearAccount()
{
    return UserDialogs::askYesNo(this, baseCaption(), GetLangText("sClearAccountConfirm"));
}

void TFerrumForm::broadcastData()
{
    // The snapshot is taken before the dialog opens. The dialog's files come from its first
    // selected row, and the broadcast runs on this same snapshot.
    ScaleListSnapshot list = FDocument->snapshot();
    const std::optional<BroadcastChoice> choice =
        FBroadcastDlg->execute(BroadcastChoice::withFilesOfFirstSelectedRow(list), systemSettings().LanguageCode, FWorkDirectory);
    if (!choice || (choice->clearAccount && !confirmClearAccount()))
        return;
    // A broadcast runs in the progress window, not the status window.
    if (!FRuns->startProgressRun(FBroadcastFactory(std::move(list), *choice, ImageSettings::fromProcess())))
        UserDialogs::message(this, UserDialogs::Kind::Information, baseCaption(), GetLangText(WorkflowRunner::BusyMessageKey));
}

void TFerrumForm::stopRun()
{
    FRuns->stop();
}

QString TFerrumForm::onlineText() const
{
    return FOnline->text();
}

void TFerrumForm::keyPressEvent(QKeyEvent* event)
{
    // Only a plain Esc stops the run; Esc with modifiers and all other keys go to the base class.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        stopRun();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void TFerrumForm::applyVisibility()
{
    // The label editor command is shown only when that program exists in the program folder.
    const QByteArray labelEditor = GetConfig().LabelAppName;
    const MenuVisibility v = MenuVisibility::of(systemSettings().LanguageCode, systemSettings().CompanyID,
                                                ExternalProgram::exists(FProgramFolder, labelEditor));
    FerrumActions& a = FActions;
    a.SaleReport->setVisible(v.SaleReport);
    a.ViewLfzkCode->setVisible(v.LfzkCommands);
    a.PrintLfzk->setVisible(v.LfzkCommands);
    a.ReverseTest->setVisible(v.ReverseTest);
    a.BroadcastData->setVisible(v.BroadcastMenu);
    a.BroadcastButton->setVisible(v.BroadcastButton);
    a.NIManager->setVisible(v.NIManager);
    // The whole communication menu is hidden through its menu action, together with its toolbar
    // button.
    a.CommunicationMenu->menuAction()->setVisible(v.CommunicationMenu);
    a.CommSettingsButton->setVisible(v.CommunicationMenu);
    a.LabelEditor->setVisible(v.LabelEditor);
    // The tray menu's label editor follows the main menu's.
    FTray->LabelEditor->setVisible(v.LabelEditor);
    a.UpdateProgram->setVisible(v.UpdateProgram);
    a.ViewLog->setVisible(v.ViewLog);
    a.UploadSecurityLog->setVisible(v.UploadSecurityLog);
    a.UploadParameter->setVisible(v.UploadParameter);
    a.DownloadData->setVisible(v.DownloadData);
}

void TFerrumForm::takeUnattendedWork()
{
    // One lock per program folder. When it is taken, this window runs the unattended work and
    // nothing is shown.
    FScheduleLock = std::make_unique<ScheduleLock>(FProgramFolder);
    if (FScheduleLock->tryLock())
        return;
    // Otherwise the note naming the holder is shown in the status bar and also written to the day
    // log.
    const QString note = LangFormat("sUnattendedWorkElsewhere", { FScheduleLock->holder() });
    FScheduleNote->setText(note);
    FScheduleNote->setToolTip(note);
    FScheduleNote->show();
    FRuns->statusText().AddDayLogLine(note);
}

bool TFerrumForm::runsUnattendedWork() const
{
    // False before takeUnattendedWork has made the lock, as well as when another program holds it.
    return FScheduleLock && FScheduleLock->isLocked();
}

QString TFerrumForm::unattendedWorkNote() const
{
    // Empty while the note is hidden, that is, while this window holds the lock.
    return FScheduleNote->isHidden() ? QString() : FScheduleNote->text();
}

void TFerrumForm::loadStartupLists()
{
    const QByteArray stored = FSettings->readString(ScaleListDocument::SettingsSection, ScaleListDocument::SettingsKey);
    const QString startup = ScaleListDocument::startupFile(*FSettings, systemSettings().LanguageFile, FProgramFolder);
    const QString storedName = nameOfStoredList(stored);
    // The comparison ignores case. A stored "SHOP.L32" matches a startup "shop.l32", but a startup
    // "MAIN.L32" reports the stored list as missing.
    if (!storedName.isEmpty() && QFileInfo(startup).fileName().compare(storedName, Qt::CaseInsensitive) != 0)
        FReport.add("sScaleListFileMissing", { CodePage::toText(TextRules::trimmed(stored)) });
    // A startup list that cannot be opened goes into the report; the window still opens.
    if (!startup.isEmpty() && !FDocument->Open(startup))
        FReport.add(FDocument->lastError().text());

    if (FOptions.ListArgument.isEmpty())
        return;
    // A relative list argument is resolved against the work folder; the current folder is moved
    // there only for this and then set back.
    QDir::setCurrent(FWorkDirectory);
    const QString argument = ScaleListDocument::commandLineFile(FOptions.ListArgument, FWorkDirectory);
    if (argument.isEmpty())
        FReport.add("sScaleListFileMissing", { QDir::toNativeSeparators(FOptions.ListArgument) });
    else if (!FDocument->Open(argument))
        FReport.add(FDocument->lastError().text());
    QDir::setCurrent(FProgramFolder);
}

QString TFerrumForm::baseCaption() const
{
    return CodePage::toText(systemSettings().MainCaption);
}

void TFerrumForm::updateCaption()
{
    // A "*" after the caption: the grid holds changes that are not saved yet.
    setWindowTitle(FDocument->caption(baseCaption()) + (FDocument->modified() ? QStringLiteral("*") : QString()));
}

QString TFerrumForm::statusTip() const
{
    return FTip->text();
}

void TFerrumForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Restoring from the tray shows the window again; the flag makes firstShow run only once.
    if (!FShown) {
        FShown = true;
        firstShow();
    }
}

void TFerrumForm::firstShow()
{
    ApplyLanguageAll();
    updateCaption();
    // Only the lock holder gets a scheduler built from the stored schedule.
    if (runsUnattendedWork())
        FSchedule->setScheduler(Scheduler(ScheduleSettings::read(*FSettings), systemClock()));
    applyInterfaceFont();
    const IniFile widthFile(GridColumnWidths::filePath(FProgramFolder));
    // Stored widths exist for columns 1 to TextColumnCount, the same range that saveColumnWidths
    // writes.
    const QMap<int, int> stored = GridColumnWidths::read(widthFile, kWindowName, kGridName, 1, TextColumnCount);
    for (auto it = stored.cbegin(); it != stored.cend(); ++it)
        FGrid->setColumnWidth(it.key(), it.value());
    // Fitted after the widths are set, because the grid's content width depends on them.
    fitSplitter();
    // The task timer runs only in the lock holder and only when the setting asks for it.
    FMachines.SetTaskTimer(runsUnattendedWork() && systemSettings().TaskTimer);
    FGrid->setFocus();
    FGrid->setPosition({ 1, ColDepartmentMark });
    // Called directly, so the tip, the file mask and the selected file match the first cell even
    // if the grid sends no change.
    currentCellChanged(1, ColDepartmentMark);
    if (GetConfig().isCalibrationRemind)
        QTimer::singleShot(0, this, [this] { TFrmWeightCalibrationRemindSet::remindIfDue(FProgramFolder, this); });
    if (!FReport.isEmpty()) {
        const QStringList notes = FReport.notes();
        // The first note stays in the status tip after the dialog is closed.
        FTip->setText(notes.first());
        // Once the window is up, so the message comes in front of it rather than behind.
        QTimer::singleShot(0, this, [this, notes] {
            UserDialogs::notify(this, UserDialogs::Kind::Warning, GetLangText("sStartupProblems"), notes.join(QStringLiteral("\n\n")));
        });
    }
}

void TFerrumForm::openSaleDetail()
{
    TFrmSaleDetailReport::open(detailViewFor(GetConfig().CompanyID), FProgramFolder, this);
}

void TFerrumForm::saleReport()
{
    // For the company "SINGAPORE" the sale report is the GST total view; every other company gets
    // the selection panel in front of the list.
    if (GetConfig().CompanyID == "SINGAPORE") {
        TFrmSaleDetailReport::open(SaleView::GstTotal, FProgramFolder, this);
        return;
    }
    FSaleReportPanel->start(FProgramFolder, FWorkDirectory);
}

void TFerrumForm::applyInterfaceFont()
{
    const FormFont font = readMainWindowFont(*FSettings);
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        // The font goes to this window and to the top-level windows parented to it, such as its
        // dialogs; other windows of the application keep theirs.
        if (window == this || window->parentWidget() == this)
            ApplyFormFont(window, font);
    }
    FGrid->applyFontWidths();
}

bool TFerrumForm::saveColumnWidths()
{
    IniFile widthFile(GridColumnWidths::filePath(FProgramFolder));
    QMap<int, int> widths;
    // Every text column from 1 to TextColumnCount is written, so the next first show restores them
    // all.
    for (int column = 1; column <= TextColumnCount; ++column)
        widths.insert(column, FGrid->columnWidth(column));
    return GridColumnWidths::write(widthFile, kWindowName, kGridName, widths);
}

void TFerrumForm::currentCellChanged(int row, int column)
{
    // The tip is the column header's status text.
    FTip->setText(FModel.headerData(column, Qt::Horizontal, Qt::StatusTipRole).toString());
    FFileList->setMask(QString::fromLatin1(fileListMask(column)));
    // In a file column, the file named in the cell is selected in the list; in other columns the
    // selection is cleared.
    FFileList->selectFile(isFileColumn(column) ? CodePage::toText(TextRules::trimmed(FModel.cell(row, column))) : QString());
}

bool TFerrumForm::settleChanges()
{
    // An unmodified list needs no question.
    if (!FDocument->modified())
        return true;
    const QString name = FDocument->currentFile().isEmpty() ? GetLangText("sUntitledList")
                                                            : QDir::toNativeSeparators(FDocument->currentFile());
    // Yes gives the result of saving, which is false when saving fails or Save As is cancelled. No
    // discards the changes and goes on. Cancel stops the caller.
    switch (UserDialogs::askYesNoCancel(this, baseCaption(), LangFormat("sSaveListChanges", { name }))) {
    case UserDialogs::Answer::Yes:
        return saveList();
    case UserDialogs::Answer::No:
        return true;
    case UserDialogs::Answer::Cancel:
        break;
    }
    return false;
}

void TFerrumForm::newList()
{
    if (!settleChanges())
        return;
    FDocument->New();
    updateCaption();
    currentCellChanged(FGrid->position().row, FGrid->position().column);
}

void TFerrumForm::openList()
{
    if (!settleChanges())
        return;
    // The "&" of the action's mnemonic is removed for the dialog title.
    const QString file = UserDialogs::openFileName(this, FActions.Open->text().remove(QLatin1Char('&')), FWorkDirectory,
                                                   QStringLiteral("Scale list (*.L32 *.l32);;Position file (*.POS *.pos)"));
    if (file.isEmpty())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The list is opened only after settleChanges; on failure the error is shown and the caption
    // stays as it was.
    const bool opened = FDocument->Open(file);
    QApplication::restoreOverrideCursor();
    if (!opened) {
        UserDialogs::message(this, UserDialogs::Kind::Error, baseCaption(), FDocument->lastError().text());
        return;
    }
    updateCaption();
    currentCellChanged(FGrid->position().row, FGrid->position().column);
}

bool TFerrumForm::saveList()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const ScaleListDocument::SaveOutcome outcome = FDocument->Save();
    QApplication::restoreOverrideCursor();
    // Updated before the branches, so the caption is current even when Save As follows.
    updateCaption();
    // A list without a file name goes on to Save As, and its result becomes this one's.
    if (outcome == ScaleListDocument::SaveOutcome::NeedsName)
        return saveListAs();
    if (outcome == ScaleListDocument::SaveOutcome::Failed) {
        UserDialogs::message(this, UserDialogs::Kind::Error, baseCaption(), FDocument->lastError().text());
        return false;
    }
    return true;
}

bool TFerrumForm::saveListAs()
{
    QString file = UserDialogs::saveFileName(this, FActions.SaveAs->text().remove(QLatin1Char('&')), FWorkDirectory,
                                             QStringLiteral("Scale list (*.L32)"));
    if (file.isEmpty())
        return false;
    // Only a missing suffix is added. "SHOP" becomes "SHOP.L32", while "SHOP.txt" is kept.
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".L32");
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool saved = FDocument->SaveAs(file);
    QApplication::restoreOverrideCursor();
    updateCaption();
    if (!saved)
        UserDialogs::message(this, UserDialogs::Kind::Error, baseCaption(), FDocument->lastError().text());
    return saved;
}

void TFerrumForm::changeFont()
{
    const FormFont current = readMainWindowFont(*FSettings);
    QFont preset(CodePage::toText(current.name));
    // A stored size of 0 or less leaves the font's default size.
    if (current.size > 0)
        preset.setPointSize(current.size);
    const std::optional<QFont> font = UserDialogs::chooseFont(this, preset);
    if (!font)
        return;
    FormFont stored = current;
    stored.name = CodePage::fromText(font->family());
    // pointSize() is -1 for a font set in pixels; the stored size is then kept.
    stored.size = font->pointSize() > 0 ? font->pointSize() : current.size;
    writeMainWindowFont(*FSettings, stored);
    // The new font is applied at once, and the splitter is fitted to the grid's new width.
    applyInterfaceFont();
    fitSplitter();
}

void TFerrumForm::fitSplitter()
{
    const int total = FSplitter->width();
    // The grid gets its content width but leaves the file list at least its minimum. With a total
    // of 1000, content 900 and minimum 160, the grid gets 840 and the list 160; with content 600,
    // they get 600 and 400.
    const int grid = qMin(FGrid->contentWidth(), total - FFileList->minimumWidth());
    FSplitter->setSizes({ grid, total - grid });
}

void TFerrumForm::changeSkin()
{
    const QString picture = UserDialogs::openFileName(this, FActions.ChangeSkin->text().remove(QLatin1Char('&')), FProgramFolder,
                                                      QStringLiteral("JPEG (*.jpg *.jpeg *.JPG *.JPEG)"));
    if (picture.isEmpty())
        return;
    QString error;
    if (!Skin::install(picture, FProgramFolder, &error)) {
        UserDialogs::message(this, UserDialogs::Kind::Error, baseCaption(), LangFormat("sSkinError", { QDir::toNativeSeparators(picture), error }));
        return;
    }
    // The skin is read back from its stored place, so the bars show the stored JPEG as written.
    QImageReader skin(Skin::path(FProgramFolder));
    Skin::apply({ FActions.MainBar, FActions.LinkBar, FActions.EditBar }, skin.read());
    update();
}

bool TFerrumForm::startProgram(const QByteArray& name, const QStringList& arguments)
{
    // The program is looked up in the program folder and started with that folder as its working
    // folder; a failed start shows the message and gives false.
    const ExternalProgram::Result result =
        ExternalProgram::start(ExternalProgram::pathIn(FProgramFolder, name), arguments, FProgramFolder);
    if (!result.started())
        UserDialogs::message(this, UserDialogs::Kind::Error, baseCaption(), result.message());
    return result.started();
}

void TFerrumForm::startLabelEditor()
{
    startProgram(GetConfig().LabelAppName, {});
}

void TFerrumForm::startPluManager()
{
    startProgram(GetConfig().PluAppName, {});
}

void TFerrumForm::startNIManager()
{
    startProgram(kNIManager, {});
}

void TFerrumForm::openHotkeyEditor(int row, const QString& keyFile)
{
    // An editor already shown is restored and brought to the front instead of being loaded again.
    if (FHotkeyEditor && FHotkeyEditor->isVisible()) {
        FHotkeyEditor->showNormal();
        FHotkeyEditor->raise();
        FHotkeyEditor->activateWindow();
        return;
    }
    if (!FHotkeyEditor)
        FHotkeyEditor = new TFrmHotKeySet(ImageSettings::fromProcess(), systemSettings().DecimalPosition, this);
    const QByteArray plu = FModel.cell(row, ColPluFile).trimmed();
    // The row's PLU file is joined to the work folder; an empty cell gives an empty path.
    const QString pluFile = plu.isEmpty() ? QString() : QDir(FWorkDirectory).filePath(CodePage::toText(plu));
    // A load that fails leaves the editor hidden.
    if (!FHotkeyEditor->load(pluFile, keyFile))
        return;
    FHotkeyEditor->showMaximized();
}

void TFerrumForm::startCellEditor(int row, int column)
{
    const FileCellRules::EditorStart start =
        FileCellRules::editorStartFor(row, column, FModel.cell(row, column), FWorkDirectory, FMachines.perScaleFiles());
    // The import and the hotkey editor open inside this program; None does nothing. Every other
    // editor is an external program.
    if (start.editor == FileCellRules::Editor::PluTextImport) {
        FImportDlg->ShowImportSettings(start.filePath);
        return;
    }
    if (start.editor == FileCellRules::Editor::HotkeyEditor) {
        openHotkeyEditor(row, start.filePath);
        return;
    }
    if (start.editor == FileCellRules::Editor::None)
        return;
    // The setting the editor needs is written before the program starts; when the write fails, the
    // program is not started.
    if (start.writesSetting && !FSettings->writeString(start.section, start.key, start.value)) {
        UserDialogs::message(this, UserDialogs::Kind::Error, baseCaption(),
                             GetLangText("sSettingsWriteError") + QStringLiteral("\n") + FSettings->lastError());
        return;
    }
    // Any external editor other than the label editor is the PLU program.
    const QByteArray program = start.editor == FileCellRules::Editor::LabelEditor ? GetConfig().LabelAppName : GetConfig().PluAppName;
    startProgram(program, start.arguments);
}

void TFerrumForm::askFileName(int row, int column)
{
    // Asks again until the model accepts a name or the operator cancels; each rejected name beeps
    // and shows the error.
    for (;;) {
        const std::optional<QString> typed =
            UserDialogs::askText(this, GetLangText(FileCellRules::PromptTitleKey), GetLangText(FileCellRules::PromptTextKey));
        if (!typed)
            return;
        if (FModel.AcceptPromptedName(row, column, *typed, FWorkDirectory))
            break;
        QApplication::beep();
        UserDialogs::message(this, UserDialogs::Kind::Error, baseCaption(), GetLangText(FileCellRules::InvalidNameKey));
    }
    // The list is refreshed so that a newly named file shows up and can be selected.
    FFileList->refresh();
    FFileList->selectFile(CodePage::toText(FModel.cell(row, column)));
    // A new hotkey file opens its editor straight away.
    if (column == ColHotkeyFile)
        startCellEditor(row, column);
}

void TFerrumForm::takeFileFromList(const QString& name)
{
    const GridPosition at = FGrid->position();
    // In a column that takes no file, choosing from the list opens the work folder instead.
    if (!acceptsFileFromList(at.column)) {
        DesktopOpener::open(FWorkDirectory);
        return;
    }
    putFileIntoCell(at, name);
}

void TFerrumForm::dropFile(const QString& name)
{
    const GridPosition at = FGrid->position();
    // A drop on a column that takes no file is ignored.
    if (acceptsFileFromList(at.column))
        putFileIntoCell(at, name);
}

void TFerrumForm::putFileIntoCell(GridPosition at, const QString& name)
{
    // A foreign PLU file goes into the update column only once the import accepts it.
    if (FileCellRules::editorFor(at.column, name) == FileCellRules::Editor::PluTextImport
        && !FImportDlg->acceptFile(FileNames::findNoCase(FWorkDirectory, name)))
        return;
    FModel.setCell(at.row, at.column, CodePage::fromText(name));
}

QString TFerrumForm::todaysLog() const
{
    // Today is the date of the status sink's clock, not the system date read here.
    return DayLog::fileName(FWorkDirectory, FRuns->statusText().now().date());
}

void TFerrumForm::viewLogFile()
{
    const QString log = todaysLog();
    // When today's log does not exist yet, the operator chooses a log instead.
    if (QFileInfo(log).isFile())
        DesktopOpener::openText(log);
    else
        viewLog();
}

void TFerrumForm::viewLog()
{
    const QString log = UserDialogs::openFileName(this, FActions.ViewLog->text().remove(QLatin1Char('&')), FWorkDirectory,
                                                  QStringLiteral("Log (*.LOG *.log)"));
    if (!log.isEmpty())
        DesktopOpener::openText(log);
}

void TFerrumForm::about()
{
    UserDialogs::message(this, UserDialogs::Kind::Information, baseCaption(),
                         LangFormat("sAboutText", { baseCaption(), QCoreApplication::applicationVersion() }));
}

void TFerrumForm::closeEvent(QCloseEvent* event)
{
    // exitNow sets FExiting first, so Exit from the tray skips this question.
    if (!FExiting) {
        TfrmExitConfirm confirm(this);
        switch (confirm.ask()) {
        case TfrmExitConfirm::Choice::Exit:
            FExiting = true;
            break;
        case TfrmExitConfirm::Choice::Minimize:
            event->ignore();
            minimizeToTray();
            return;
        case TfrmExitConfirm::Choice::Cancel:
            event->ignore();
            return;
        }
    }
    // FExiting is reset when the changes are not settled, so the next close asks again.
    if (!settleChanges()) {
        FExiting = false;
        event->ignore();
        return;
    }
    // The column widths are saved first; then the timers, the indicator and the run stop, and the
    // tray icon is hidden before the program quits.
    saveColumnWidths();
    FMachines.SetTaskTimer(false);
    FTraceCodes->setOn(false);
    FOnlineIndicator->stop();
    FRuns->stop();
    FTray->hide();
    event->accept();
    // The application quits even if other top-level windows are still open.
    QApplication::quit();
}

void TFerrumForm::exitNow()
{
    FExiting = true;
    close();
}

void TFerrumForm::minimizeToTray()
{
    // Without a system tray the window is minimised in the usual way.
    if (!FTray->available()) {
        showMinimized();
        return;
    }
    FTray->show();
    hide();
}

void TFerrumForm::restoreFromTray()
{
    FTray->hide();
    showNormal();
    raise();
    activateWindow();
}

void TFerrumForm::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // Deferred until the state change has finished; a minimised window is then hidden into the
    // tray.
    if (event->type() == QEvent::WindowStateChange && isMinimized() && FTray->available())
        QTimer::singleShot(0, this, &TFerrumForm::minimizeToTray);
}

bool TFerrumForm::eventFilter(QObject* watched, QEvent* event)
{
    // A press on the status bar, the tip or the online label opens the line status window and is
    // consumed.
    if (event->type() == QEvent::MouseButtonPress
        && (watched == statusBar() || watched == FTip || watched == FOnline)) {
        FLineStatus->show();
        FLineStatus->raise();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}
