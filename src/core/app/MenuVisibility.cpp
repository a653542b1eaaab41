/*
 * Starts with every command shown and then clears flags by rule. No rule sets a flag back, so an
 * installation that matches several rules hides every command any of them hides.
 */
#include "MenuVisibility.h"

MenuVisibility MenuVisibility::of(const QByteArray& languageCode, const QByteArray& companyID, bool labelEditorInstalled)
{
    MenuVisibility v;
    if (companyID == "KESTREL")
        v.SaleReport = false;
    if (languageCode != "CHINESE") {
        v.LfzkCommands = false;
        v.ReverseTest = false;
        v.BroadcastMenu = false;
        v.BroadcastButton = false;
    }
    if (languageCode != "BRAZIL")
        v.NIManager = false;
    if (languageCode == "VENEZUELA" || languageCode == "INDONESIA") {
        v.CommunicationMenu = false;
        v.BroadcastButton = false;
    }
    if (languageCode == "VENEZUELA")
        v.BroadcastMenu = false;
    if (!labelEditorInstalled)
        v.LabelEditor = false;
    // This company rule applies whatever the language is.
    if (companyID == "ORBEX") {
        v.UpdateProgram = false;
        v.ReverseTest = false;
        v.ViewLog = false;
        v.UploadSecurityLog = false;
        v.UploadParameter = false;
        v.DownloadData = false;
    }
    return v;
}
