#pragma once

#include "images/TxpMerge.h"
#include "images/UpdateFile.h"

#include <QString>

class StatusLines;
struct ImageSettings;

// An update or price file made ready for a run, once per file per run, on the run's thread before
// any scale is sent to. A ".TXP" or ".TXU" file (and "autowri.txm") is read as it stands; a
// ".TXT" file is built as full PLU images for each scale; a file of any other extension is first
// converted with the PLU import into "updatefile.txm" in the work directory.
struct PreparedUpdate {
    QString file; // the file named in the scale list (or "autowri.txm")
    QString read; // the file whose lines were read
    bool txt = false;
    UpdateFile::Content content;
    // Why the file cannot be used ("sNoAssignPLUFile" and the path, a conversion's failure); empty
    // when it can.
    QString error;
    // The merge into the main ".TXP" file: done, failed (mergeError says why) or not made (the
    // update file is the main file, or a ".TXT" file).
    bool merged = false;
    QString mergeError;

    bool usable() const { return error.isEmpty(); }

    // Reads (and converts) the file. asItStands: use the file without conversion (the automatic
    // mode's "autowri.txm").
    static PreparedUpdate prepare(const QString& file, const ImageSettings& settings, const QString& workDirectory, bool asItStands = false);

    // Merges the lines into the main ".TXP" file beside the named file, with the lines
    // "sIndexTXPFile..." and the count "sModifyTXPFile..." on status.
    void mergeIntoMain(TxpMerge::Mode mode, const ImageSettings& settings, StatusLines& status);
};
