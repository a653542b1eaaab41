#pragma once

#include <QByteArray>

// Which commands of the main window an installation shows, by SYSTEM.CFG [Language] Code and
// [Version] CompanyID (both upper-case as the settings record keeps them) and by whether the
// label editor program is installed.
struct MenuVisibility {
    bool SaleReport = true;
    bool LfzkCommands = true; // View LFZK code, Print LFZK and the toolbar button
    bool ReverseTest = true;
    bool BroadcastMenu = true; // Network -> Broadcast data
    bool BroadcastButton = true; // the toolbar button
    bool NIManager = true;
    bool CommunicationMenu = true;
    bool LabelEditor = true;
    bool UpdateProgram = true;
    bool ViewLog = true;
    bool UploadSecurityLog = true;
    bool UploadParameter = true;
    bool DownloadData = true;

    static MenuVisibility of(const QByteArray& languageCode, const QByteArray& companyID, bool labelEditorInstalled);
};
