/*
 * Starts the program in a fixed order: the folder, then the process settings, then the
 * configuration and the custom barcode, which both read the loaded settings.
 */
#include "Startup.h"

#include "ProgramFolder.h"
#include "SystemSettings.h"
#include "TConfig.h"

#include "function/CustomBarcode.h"

QString startProgram(const QString& homeArgument)
{
    const QString folder = ProgramFolder::resolve(homeArgument);
    LoadSystemSettings(folder);
    GetConfig();
    LoadCustomBarcode(systemSettings());
    return folder;
}
