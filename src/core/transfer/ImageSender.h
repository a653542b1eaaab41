#pragma once

#include "config/MemoryMap.h"
#include "link/ScaleCapabilities.h"

#include <QString>

class StatusSink;
class TPBusComm;

// Sends image files of the program folder to the connected scale block by block, and clears
// ranges of its memory. Shared by the download, the broadcast and the update workflows.
class ImageSender
{
public:
    static constexpr quint8 ClearCommand = 14;
    static constexpr quint16 ClearAddress = 4;

    // What sending one image came to. A file that is missing or empty is not an error: it is
    // skipped and Ok stays true. A records file whose size is not a whole number of records is
    // not sent at all (a cut record would write a wrong address) and Problem says why.
    struct Result {
        bool Ok = true;
        int Blocks = 0; // blocks written
        QString Problem;
    };

    // status may be null (no block counter is shown).
    ImageSender(TPBusComm& link, const ScaleCapabilities& scale, const MemoryMap& map, QString programFolder, StatusSink* status);

    // The glyphs of the user font that the scale already holds: USER.FNT continues after them.
    void setUserFontGlyphsOnScale(int glyphs) { FUserFontGlyphs = glyphs; }

    Result sendImage(int index);

    // Clears the scale's memory blocks start..end (mode 0 in every use); true when acknowledged.
    bool clearRange(int start, int end, int mode = 0);

private:
    bool skipsMessageBlock(int block, quint8 command, const QByteArray& data) const;
    int rawAddress(int index, int block) const;

    TPBusComm& FLink;
    const ScaleCapabilities& FScale;
    MemoryMap FMap;
    QString FProgramFolder;
    StatusSink* FStatus;
    int FUserFontGlyphs = 0;
};
