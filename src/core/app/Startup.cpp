#include "Startup.h"

#include "config/ProgramFolder.h"
#include "config/SystemSettings.h"
#include "config/TConfig.h"

#include "function/CustomBarcode.h"

QString startProgram(const QString& homeArgument)
{
    const QString folder = ProgramFolder::resolve(homeArgument);
    LoadSystemSettings(folder);
    GetConfig();
    LoadCustomBarcode(systemSettings());
    return folder;
}
