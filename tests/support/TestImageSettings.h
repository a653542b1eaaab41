#pragma once

#include "images/ImageSettings.h"

#include <QString>

// Image settings of an English installation whose program folder is folder.
inline ImageSettings englishImageSettings(const QString& folder)
{
    ImageSettings settings;
    settings.programFolder = folder;
    settings.languageCode = "ENGLISH";
    settings.area = "ENGLISH";
    return settings;
}
