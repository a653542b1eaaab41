#pragma once

#include "TestFiles.h"
#include "TestPaths.h"

#include "images/ImageSettings.h"
#include "images/LfzkList.h"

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

// Image settings of a Chinese installation in China whose program folder is folder.
inline ImageSettings chineseImageSettings(const QString& folder)
{
    ImageSettings settings;
    settings.programFolder = folder;
    settings.languageCode = "CHINESE";
    settings.area = "CHINA";
    return settings;
}

// The LFZK character list of tests/data/images/LFZK.DAT.
inline QList<quint16> fixtureLfzkList()
{
    return LfzkList::parse(readFile(QStringLiteral(TESSRA_TEST_DATA_DIR "/images/LFZK.DAT")));
}
