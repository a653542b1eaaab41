#include "Startup.h"

#include "ProgramFolder.h"
#include "SystemSettings.h"
#include "TConfig.h"

QString startProgram(const QString& homeArgument)
{
    const QString folder = ProgramFolder::resolve(homeArgument);
    LoadSystemSettings(folder);
    GetConfig();
    return folder;
}
