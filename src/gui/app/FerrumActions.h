#pragma once

#include <QList>

class QAction;
class QMainWindow;
class QMenu;
class QToolBar;

// The commands of the main window: every menu item and toolbar button, named as the language
// file's [FerrumForm] section names them. Commands whose work is not part of the program yet
// are shown disabled.
struct FerrumActions {
    // File
    QMenu* FileMenu = nullptr;
    QAction* New = nullptr;
    QAction* Open = nullptr;
    QAction* Save = nullptr;
    QAction* SaveAs = nullptr;
    QAction* Preferences = nullptr;
    QAction* SetFunction = nullptr;
    QAction* DataImport = nullptr;
    QAction* WeightUnitSet = nullptr;
    QAction* ChangeSkin = nullptr;
    QAction* Font = nullptr;
    QAction* ViewLfzkCode = nullptr;
    QAction* PrintLfzk = nullptr;
    QAction* Exit = nullptr;
    // Communication
    QMenu* CommunicationMenu = nullptr;
    QAction* CommSet = nullptr;
    QAction* DetectPort = nullptr;
    // Network
    QMenu* NetworkMenu = nullptr;
    QAction* UpdateProgram = nullptr;
    QAction* TestNetwork = nullptr;
    QAction* CycleTest = nullptr;
    QAction* ReverseTest = nullptr;
    QAction* BroadcastData = nullptr;
    QAction* DownloadData = nullptr;
    QAction* DownloadPlu = nullptr;
    QAction* DownloadHotkey = nullptr;
    QAction* UpdatePlu = nullptr;
    QAction* UpdatePrice = nullptr;
    QAction* UploadAccount = nullptr;
    QAction* UpdatePluAndUploadAccount = nullptr;
    QAction* UploadParameter = nullptr;
    QAction* SaleReport = nullptr;
    QAction* OperatorReport = nullptr;
    QAction* SaleDetail = nullptr;
    QAction* CentralSaleDetail = nullptr; // shown when SYSTEM.CFG [Central] names a central store
    QAction* UploadSecurityLog = nullptr;
    QAction* ViewLog = nullptr;
    // Programs
    QMenu* ProgramsMenu = nullptr;
    QAction* LabelEditor = nullptr;
    QAction* PluManager = nullptr;
    QAction* NIManager = nullptr;
    // Help
    QMenu* HelpMenu = nullptr;
    QAction* About = nullptr;
    // Toolbar only
    QAction* ViewLogFile = nullptr; // today's log
    QAction* BroadcastButton = nullptr;
    QAction* CommSettingsButton = nullptr;

    QToolBar* MainBar = nullptr;
    QToolBar* LinkBar = nullptr;
    QToolBar* EditBar = nullptr;

    // Creates the commands, the menu bar and the three toolbars of the window.
    void create(QMainWindow* window);
};
