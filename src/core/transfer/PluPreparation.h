#pragma once

#include "images/ImageSet.h"
#include "images/ImageSettings.h"
#include "images/ImageTarget.h"

#include <QString>

class StatusLines;

// The PLU pass's images (PLU.USR, MES.USR, MAPPED.USR, USER.FNT, USER.IDX, and under Chinese
// settings in China Other.Hex and a new Other.FNT) from one PLU file for one target, in memory.
// A ".TXP" file (or one without extension) has its ".MSG" message table converted and is turned
// into records, written as the ".PLU" file beside it; any other file is read as a ".PLU" file.
// The images are also saved into the program folder for people and tools to look at, by the
// image file writer while the scale is sent to (ImageFileWriter::wait); nothing is read back
// from there.
//
// The same PLU file and the files beside it (unchanged: same size, time and bytes), for the same
// kind of scale under the same settings, give the images built before without building them
// again. Preparations run one at a time, so the work files beside a PLU file (its ".PLU", its
// converted ".MSG" and ".TXP") are never written by two at once.
//
// Shared by "Download data" (one preparation per scale) and "Broadcast data" (one for all).
struct PluPreparation {
    bool Ok = false;
    // The image-table bits of the pass's own images (PLU, messages, mapped bitmap, user font and
    // index). Other.Hex and Other.FNT are in Images without a bit: they take the place of the
    // run's other-font pack when the run sends one.
    quint32 Mask = 0;
    SharedImageSet Images;

    // On failure the status gets one line naming the file and the reason, and Ok is false.
    static PluPreparation build(const QString& source, const ImageSettings& settings, const ImageTarget& target, StatusLines& status);

    // A ".TXP" file or one without extension: PLU lines of text, turned into records first.
    static bool isTextPluFile(const QString& source);

    // How many preparations found their images built before, and how many built them.
    static int reused();
    static int built();
    // Forgets every image built before.
    static void forgetBuilt();
};
