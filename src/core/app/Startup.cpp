/*
 * Runs the loads in a fixed order. The barcode rebuild and the user load both read
 * systemSettings(), so ReloadSystemSettings must come before them.
 */
#include "Startup.h"

#include "config/ProgramFolder.h"
#include "config/SystemSettings.h"
#include "config/TConfig.h"
#include "config/TLocalConfig.h"
#include "config/TUserManager.h"

#include "function/CustomBarcode.h"

QString startProgram(const QString& homeArgument)
{
    const QString folder = ProgramFolder::resolve(homeArgument);
    ReloadSystemSettings(folder);
    ReloadConfig();
    ReloadLocalConfig();
    LoadCustomBarcode(systemSettings());
    ReloadUsers(folder, systemSettings().LanguageCode);
    return folder;
}
