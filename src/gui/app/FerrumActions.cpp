/*
 * Builds the main window's menu bar, five menus, their commands and three toolbars, storing each
 * pointer in the FerrumActions fields. The helpers command, menu and toolbar create objects
 * parented to the window. Their object names are the keys for language lookup and toolbar icons.
 * Menus and toolbars share the same QAction objects, so one action drives both a menu item and a
 * button. setToolbarIcons runs last, once every action is on its toolbar; each call to create adds
 * another full set of menus and toolbars.
 */
#include "FerrumActions.h"

#include "ToolbarIcons.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

namespace {

// The window is the parent and owns the action. A shortcut is set only for a non-empty key, and
// Qt::WindowShortcut lets it fire while any widget of this window has focus.
QAction* command(QMainWindow* window, const char* name, const QString& text, const QKeySequence& key = {})
{
    auto* action = new QAction(text, window);
    action->setObjectName(QString::fromLatin1(name));
    if (!key.isEmpty()) {
        action->setShortcut(key);
        action->setShortcutContext(Qt::WindowShortcut);
    }
    return action;
}

// Each menu is appended to the menu bar, so call order sets the bar's order: File, Communication,
// Network, Programs, Help.
QMenu* menu(QMainWindow* window, const char* name, const QString& title)
{
    auto* result = new QMenu(title, window);
    result->setObjectName(QString::fromLatin1(name));
    window->menuBar()->addMenu(result);
    return result;
}

// Toolbars go to the top area in call order, with their text under 24×24 icons.
QToolBar* toolbar(QMainWindow* window, const char* name, const QString& title)
{
    auto* bar = new QToolBar(title, window);
    bar->setObjectName(QString::fromLatin1(name));
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    bar->setIconSize(QSize(24, 24));
    window->addToolBar(Qt::TopToolBarArea, bar);
    return bar;
}

} // namespace

void FerrumActions::create(QMainWindow* w)
{
    FileMenu = menu(w, "File1", QStringLiteral("&File"));
    // The object name is the language key: this item takes its text from [FerrumForm]
    // New1.Caption, and keeps "&New" when that key is missing.
    New = command(w, "New1", QStringLiteral("&New"), QKeySequence::New);
    Open = command(w, "Open1", QStringLiteral("&Open..."), QKeySequence::Open);
    Save = command(w, "Save1", QStringLiteral("&Save"), QKeySequence::Save);
    SaveAs = command(w, "SaveAs1", QStringLiteral("Save &as..."));
    Preferences = command(w, "Preferences1", QStringLiteral("&Preferences..."));
    SetFunction = command(w, "SetFunction1", QStringLiteral("Set &function..."));
    DataImport = command(w, "DataImport1", QStringLiteral("&Data import..."));
    WeightUnitSet = command(w, "WeightUnitSet1", QStringLiteral("&Unit value setting..."));
    ChangeSkin = command(w, "ChangeSkin1", QStringLiteral("Change s&kin..."));
    Font = command(w, "Font1", QStringLiteral("F&ont..."));
    ViewLfzkCode = command(w, "ViewLFZKCode1", QStringLiteral("View LFZK code..."));
    PrintLfzk = command(w, "PrintLFZK1", QStringLiteral("Print LFZK..."));
    Exit = command(w, "Exit1", QStringLiteral("E&xit"));
    // Separators split the File menu into groups in the order the actions are added.
    FileMenu->addActions({ New, Open, Save, SaveAs });
    FileMenu->addSeparator();
    FileMenu->addActions({ Preferences, SetFunction });
    FileMenu->addSeparator();
    FileMenu->addActions({ DataImport, WeightUnitSet });
    FileMenu->addSeparator();
    FileMenu->addActions({ ChangeSkin, Font });
    FileMenu->addSeparator();
    FileMenu->addActions({ ViewLfzkCode, PrintLfzk });
    FileMenu->addSeparator();
    FileMenu->addAction(Exit);

    CommunicationMenu = menu(w, "Communication1", QStringLiteral("&Communication"));
    CommSet = command(w, "Set1", QStringLiteral("&Set..."));
    DetectPort = command(w, "DetectPort1", QStringLiteral("&Detect port..."));
    CommunicationMenu->addActions({ CommSet, DetectPort });

    NetworkMenu = menu(w, "Network1", QStringLiteral("&Network"));
    UpdateProgram = command(w, "UpdateItem", QStringLiteral("Update program..."));
    TestNetwork = command(w, "TestNetwork1", QStringLiteral("&Test network"));
    CycleTest = command(w, "CycleTest1", QStringLiteral("&Cycle test"));
    ReverseTest = command(w, "ReverseTest1", QStringLiteral("&Reverse test..."));
    BroadcastData = command(w, "BroadcastData1", QStringLiteral("&Broadcast data..."));
    DownloadData = command(w, "Download1", QStringLiteral("Download data..."));
    // F9, F8 and F7 are fixed function keys for the three PLU and price commands.
    DownloadPlu = command(w, "DownloadPLU1", QStringLiteral("Download &PLU"), Qt::Key_F9);
    DownloadHotkey = command(w, "Downloadshortcut1", QStringLiteral("Download &hotkey"));
    UpdatePlu = command(w, "UpdatePLU1", QStringLiteral("&Update PLU"), Qt::Key_F8);
    UpdatePrice = command(w, "UpdatePrice1", QStringLiteral("Update p&rice"), Qt::Key_F7);
    UploadAccount = command(w, "UploadAccount1", QStringLiteral("Upload account"));
    // "&&" shows a literal ampersand in the menu text instead of marking a mnemonic.
    UpdatePluAndUploadAccount = command(w, "UpdatePLU2", QStringLiteral("Update PLU && upload account"));
    UploadParameter = command(w, "UploadParameter1", QStringLiteral("Upload Parameter"));
    SaleReport = command(w, "Salereport1", QStringLiteral("Sale report"));
    OperatorReport = command(w, "Operatorreport1", QStringLiteral("Operator report"));
    SaleDetail = command(w, "NSaleDetail", QStringLiteral("Sales detail inquiry"));
    CentralSaleDetail = command(w, "NCentralSaleDetail", QStringLiteral("Sales detail inquiry (central store)"));
    UploadSecurityLog = command(w, "UploadSecurityLog", QStringLiteral("Upload &security log"));
    ViewLog = command(w, "ViewLog1", QStringLiteral("&View log..."));
    NetworkMenu->addAction(UpdateProgram);
    NetworkMenu->addSeparator();
    NetworkMenu->addActions({ TestNetwork, CycleTest, ReverseTest });
    NetworkMenu->addSeparator();
    NetworkMenu->addActions({ BroadcastData, DownloadData, DownloadPlu, DownloadHotkey });
    NetworkMenu->addSeparator();
    NetworkMenu->addActions({ UpdatePlu, UpdatePrice });
    NetworkMenu->addSeparator();
    NetworkMenu->addActions({ UploadAccount, UpdatePluAndUploadAccount, UploadParameter });
    NetworkMenu->addSeparator();
    NetworkMenu->addActions({ SaleReport, OperatorReport, SaleDetail, CentralSaleDetail, UploadSecurityLog });
    NetworkMenu->addSeparator();
    NetworkMenu->addAction(ViewLog);

    ProgramsMenu = menu(w, "Programs1", QStringLiteral("&Programs"));
    LabelEditor = command(w, "LabelEditor1", QStringLiteral("&Label editor"));
    PluManager = command(w, "PLUManager1", QStringLiteral("&PLU manager"));
    NIManager = command(w, "NIManager1", QStringLiteral("&NI Manager"));
    ProgramsMenu->addActions({ LabelEditor, PluManager, NIManager });

    HelpMenu = menu(w, "Help1", QStringLiteral("&Help"));
    About = command(w, "About1", QStringLiteral("&About..."));
    HelpMenu->addAction(About);

    // These three commands appear only on a toolbar. Their tool tips differ from their texts, so
    // each can take a .Hint from the language file.
    ViewLogFile = command(w, "ViewLogFile1", QStringLiteral("Log file"));
    ViewLogFile->setToolTip(QStringLiteral("View today's log"));
    BroadcastButton = command(w, "BroadcastButton1", QStringLiteral("Broadcast"));
    BroadcastButton->setToolTip(QStringLiteral("Broadcast data"));
    CommSettingsButton = command(w, "CommSettings1", QStringLiteral("Communication"));
    CommSettingsButton->setToolTip(QStringLiteral("Communication settings"));
    // The button just triggers CommSet, so whatever is connected to the Communication menu's
    // Set... item runs for it too.
    QObject::connect(CommSettingsButton, &QAction::triggered, CommSet, &QAction::trigger);

    MainBar = toolbar(w, "ToolbarMain", QStringLiteral("Main"));
    LinkBar = toolbar(w, "ToolbarLink", QStringLiteral("Link"));
    EditBar = toolbar(w, "ToolbarEdit", QStringLiteral("Edit"));
    MainBar->addActions({ New, Open, Save, Exit });
    // LinkBar reuses menu actions, so enabling or disabling one of them changes both its menu item
    // and its button.
    LinkBar->addActions({ TestNetwork, DownloadData, ViewLogFile, BroadcastButton, CommSettingsButton, Preferences, ViewLfzkCode });
    EditBar->addActions({ PluManager, LabelEditor, SetFunction, NIManager });
    // Runs after the toolbars are filled, so every action shown on a toolbar is there to receive
    // an icon.
    setToolbarIcons(*this);
}
