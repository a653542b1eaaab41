#pragma once

#include "FerrumActions.h"
#include "RunController.h"

#include "app/StartupReport.h"
#include "scalelist/GridCursor.h"
#include "scalelist/ScaleListModel.h"
#include "scalelist/TMachineList.h"
#include "schedule/MachineTaskRunner.h"
#include "schedule/ScheduleTimer.h"
#include "schedule/UnattendedJobs.h"
#include "transfer/DownloadChoice.h"

#include <QMainWindow>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class BroadcastDataDialog;
class DownloadDataDialog;
class TPreferDlg;
class TFrmHotKeySet;
struct Preferences;
class FerrumTray;
class IniFile;
class OnlineIndicator;
class QLabel;
class SalesWriter;
class ScheduleLock;
class QSplitter;
class ScaleFileList;
class ScaleListDocument;
class ScaleListGrid;
class TALinestatusfrm;
class TCommDlg;
class TConnectDlg;
class TDetectPortDlg;
class TFrmImportPluSet;
class TProgressForm;
class TReverseTestDlg;
class TSetFunForm;
class TStatusForm;
class TTestDlg;
class TraceCodeTimer;
class Workflow;
class WorkflowRunner;
struct BroadcastChoice;
struct ImageSettings;
struct ScaleListSnapshot;

// The main window: the scale list grid with the file list beside it, the menus, the three
// toolbars, the status bar (column tips, the online indicator; a click opens the line status
// view) and the tray icon. It creates the dialogs once and keeps them for the run.
//
// Scale workflows run through the RunController on the WorkflowRunner's worker thread; what they
// report reaches the transfer status window, the progress window and the message boxes through
// queued signals, so this window never waits for a scale. Esc, closing the status window and
// Cancel in the progress window ask the run to stop.
//
// Start-up (the settings are loaded before it is made): skin, work directory, "bak" and "DB"
// folders, the file list, the per-scale file switch, the scale list named by SYSTEM.CFG and then
// the one named on the command line, and which commands the installation shows. When first
// shown it translates every window, sizes the grid from its font and the stored column widths,
// applies the interface font and tells what could not be read at start-up.
class SaleReportPanel;

class TFerrumForm : public QMainWindow
{
    Q_OBJECT
public:
    struct Options {
        // The first command-line argument: a scale list file to open after the stored one.
        QString ListArgument;
        StartupReport Report;
    };

    // Makes the broadcast run for the operator's choice; tests put a stand-in run here.
    using BroadcastFactory = std::function<std::shared_ptr<Workflow>(ScaleListSnapshot, BroadcastChoice, ImageSettings)>;

    explicit TFerrumForm(Options options, QWidget* parent = nullptr);
    ~TFerrumForm() override;

    ScaleListGrid* grid() const { return FGrid; }
    ScaleFileList* fileList() const { return FFileList; }
    SaleReportPanel* saleReportPanel() const { return FSaleReportPanel; }
    ScaleListModel& scaleList() { return FModel; }
    TMachineList& machines() { return FMachines; }
    ScaleListDocument& document() { return *FDocument; }
    FerrumActions& actions() { return FActions; }
    FerrumTray* tray() const { return FTray; }
    TStatusForm* statusForm() const { return FStatusForm; }
    TProgressForm* progressForm() const { return FProgressForm; }
    TCommDlg* commDialog() const { return FCommDlg; }
    TConnectDlg* connectDialog() const { return FConnectDlg; }
    TDetectPortDlg* detectPortDialog() const { return FDetectPortDlg; }
    TReverseTestDlg* reverseTestDialog() const { return FReverseTestDlg; }
    TALinestatusfrm* lineStatusView() const { return FLineStatus; }
    TTestDlg* cycleTestDialog() const { return FTestDlg; }
    DownloadDataDialog* downloadDialog() const { return FDownloadDlg; }
    TPreferDlg* preferencesDialog() const { return FPreferDlg; }
    // The hotkey editor, once it was opened.
    TFrmHotKeySet* hotkeyEditor() const { return FHotkeyEditor; }
    // "Preferences": opened at tab, or brought to the front when it is already shown.
    void openPreferences(int tab);
    // The hotkey editor for a row: its PLU file and the key file path; one editor window at a
    // time, brought to the front when it is open already.
    void openHotkeyEditor(int row, const QString& keyFile);
    BroadcastDataDialog* broadcastDialog() const { return FBroadcastDlg; }
    TFrmImportPluSet* importDialog() const { return FImportDlg; }
    TSetFunForm* setFunctionForm() const { return FSetFunForm; }
    void setBroadcastFactory(BroadcastFactory factory) { FBroadcastFactory = std::move(factory); }
    // A download chosen while another run was busy, waiting for it to end.
    bool downloadWaiting() const { return FRuns->downloadWaiting(); }
    RunController& runs() { return *FRuns; }
    TraceCodeTimer* traceCodeTimer() const { return FTraceCodes; }
    ScheduleTimer* scheduleTimer() const { return FSchedule; }
    MachineTaskRunner* machineTasks() const { return FMachineTasks; }
    WorkflowRunner& runner() { return FRuns->runner(); }
    TextStatusSink& statusText() { return FRuns->statusText(); }
    ProgressModel& progress() { return FRuns->progress(); }
    OnlineIndicator& onlineIndicator() { return *FOnlineIndicator; }
    QString onlineText() const;
    QString programFolder() const { return FProgramFolder; }
    QString workDirectory() const { return FWorkDirectory; }
    QString statusTip() const;
    QString baseCaption() const;
    QStringList startupNotes() const { return FReport.notes(); }
    // The widths of the grid's columns 1..11 as "GrdFieldcfg.cfg" keeps them.
    bool saveColumnWidths();

    // File menu. New, Open and leaving the program first ask whether a changed list is to be
    // saved. The saves return false when the list was not saved (cancelled, or an error shown).
    void newList();
    void openList();
    bool saveList();
    bool saveListAs();
    void changeFont();
    void changeSkin();
    // Programs.
    void startLabelEditor();
    void startPluManager();
    void startNIManager();
    // Logs.
    void viewLogFile();
    void viewLog();
    // Network.
    void testNetwork();
    void cycleTest();
    // Reads the account of every selected scale into the sales database and the account files,
    // then clears it, with the transfer status window shown.
    void uploadAccount();
    // The upload, the exchange with the shop server and every selected scale's PLU update, in
    // one run shown in the transfer status window.
    void updatePluAndUploadAccount();
    // The program's one sales writer, made at the first run that stores sales.
    SalesWriter& salesWriter();
    // Sums the sales of every selected scale per day and clerk into OperatorReport.txt (the
    // scales keep them) and opens it when the run has ended.
    void operatorReport();
    // Shows the lock and password events of every selected scale in the transfer status window.
    void uploadSecurityLog();
    void uploadParameter();
    // "Download hotkey": every selected scale gets the hotkeys of its key file.
    void downloadHotkey();
    // "Update program...": the program file chosen in the "Update!" dialog goes to the selected scales.
    void updateProgram();
    // "upload SetFun" of the set-function window: the parameter upload, then, when every scale
    // ended well, the status window closes and the window shows the settings read back.
    void uploadParameterForEditor();
    bool startParameterUpload(std::function<void(bool ok)> finished);
    // "Download SetFun" of the set-function window.
    void downloadFunctionSet();
    // The download dialog, then the download of every selected row; while another run is busy
    // the download waits for it.
    void downloadData();
    // The preferences were stored: the schedule, the work folder, the per-scale files and the
    // settings record follow them.
    void preferencesApplied(const Preferences& values, bool fullCodeChanged);
    // What the schedule timer runs and asks the window.
    ScheduleTimer::Host scheduleHost();
    // This window runs the scheduled jobs, the machine tasks and the trace codes of its folder:
    // no other program (the headless service, another window) held them when it was made.
    bool runsUnattendedWork() const;
    // The status bar's note that another program runs them (hidden when this window does).
    QString unattendedWorkNote() const;
    // The transfers of a machine's due tasks, for its scale alone.
    MachineTaskRunner::TransferFactory machineTransfers();
    void downloadPlu();
    void updatePlu();
    void updatePrice();
    // The broadcast dialog, then the broadcast with the progress window shown.
    void broadcastData();
    // Esc: the run in progress stops after the current scale; a download waiting to start is
    // dropped.
    void stopRun();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void createWidgets();
    void showStatusWindow();
    // "Clear account data" deletes the sales the scales hold: asked at every run that clears.
    bool confirmClearAccount();
    void connectCommands();
    void applyVisibility();
    void loadStartupLists();
    void takeUnattendedWork();
    UnattendedJobs::ListSource listSource();
    void firstShow();
    void applyInterfaceFont();
    // The grid as wide as its columns, the file list the rest.
    void fitSplitter();
    void updateCaption();
    // Before the list is left: a changed list asks whether to save it. False when the operator
    // cancels or the save did not happen, so the list is to stay.
    bool settleChanges();
    void currentCellChanged(int row, int column);
    void startCellEditor(int row, int column);
    void askFileName(int row, int column);
    void takeFileFromList(const QString& name);
    void dropFile(const QString& name);
    void putFileIntoCell(GridPosition at, const QString& name);
    bool startProgram(const QByteArray& name, const QStringList& arguments);
    void minimizeToTray();
    void restoreFromTray();
    void exitNow();
    void about();
    // "Sales detail inquiry" and "Sale report": the view or the report the customer setting asks for.
    void openSaleDetail();
    void saleReport();
    QString todaysLog() const;

    Options FOptions;
    StartupReport FReport;
    std::shared_ptr<IniFile> FSettings;
    QString FProgramFolder;
    QString FWorkDirectory;
    ScaleListModel FModel;
    TMachineList FMachines;
    // The program's one writer of the sales database, made at the first upload; declared before
    // the runs so that a run still busy at the end is stopped before its writer goes.
    std::unique_ptr<SalesWriter> FSalesWriter;
    std::unique_ptr<RunController> FRuns;
    std::unique_ptr<OnlineIndicator> FOnlineIndicator;
    TraceCodeTimer* FTraceCodes = nullptr;
    ScheduleTimer* FSchedule = nullptr;
    MachineTaskRunner* FMachineTasks = nullptr;
    std::unique_ptr<ScaleListDocument> FDocument;
    FerrumActions FActions;
    ScaleListGrid* FGrid = nullptr;
    ScaleFileList* FFileList = nullptr;
    QSplitter* FSplitter = nullptr;
    SaleReportPanel* FSaleReportPanel = nullptr;
    QLabel* FTip = nullptr;
    QLabel* FOnline = nullptr;
    QLabel* FScheduleNote = nullptr;
    std::unique_ptr<ScheduleLock> FScheduleLock;
    FerrumTray* FTray = nullptr;
    TCommDlg* FCommDlg = nullptr;
    TConnectDlg* FConnectDlg = nullptr;
    TDetectPortDlg* FDetectPortDlg = nullptr;
    TReverseTestDlg* FReverseTestDlg = nullptr;
    TALinestatusfrm* FLineStatus = nullptr;
    TStatusForm* FStatusForm = nullptr;
    TProgressForm* FProgressForm = nullptr;
    TTestDlg* FTestDlg = nullptr;
    DownloadDataDialog* FDownloadDlg = nullptr;
    TPreferDlg* FPreferDlg = nullptr;
    TFrmHotKeySet* FHotkeyEditor = nullptr;
    BroadcastDataDialog* FBroadcastDlg = nullptr;
    TFrmImportPluSet* FImportDlg = nullptr;
    TSetFunForm* FSetFunForm = nullptr;
    BroadcastFactory FBroadcastFactory;
    bool FSkinsOn = false;
    bool FShown = false;
    bool FExiting = false;
};
