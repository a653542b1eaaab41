#pragma once

#include "images/ImageSettings.h"
#include "images/ImageTarget.h"

#include <QString>

class StatusLines;

// Builds the PLU pass's images (PLU.USR, MES.USR, MAPPED.USR, USER.FNT, USER.IDX) from one PLU
// file for one target. A ".TXP" file (or one without extension) has its ".MSG" message table
// converted and is turned into a ".PLU" file first; any other file is read as a ".PLU" file.
// Shared by "Download data" (one build per scale) and "Broadcast data" (one build for all).
struct PluPreparation {
    bool Ok = false;
    quint32 Mask = 0; // the image-table bits of the images this build wrote

    // On failure the status gets one line naming the file and the reason, and Ok is false.
    static PluPreparation build(const QString& source, const ImageSettings& settings, const ImageTarget& target, StatusLines& status);
};
