#pragma once

#include "config/MemoryMap.h"
#include "images/ImageSet.h"
#include "link/ScaleCapabilities.h"

#include <QString>

#include <functional>

class StatusLines;
class TPBusComm;

// Sends the images of an image set to the connected scale block by block, and clears ranges of
// its memory. Shared by the download, the broadcast and the update workflows.
class ImageSender
{
public:
    static constexpr quint8 ClearCommand = 14;
    static constexpr quint16 ClearAddress = 4;

    // What sending one image came to. An image the set does not hold, or holds empty, is not an
    // error: it is skipped and Ok stays true. One whose input could not be read (a folder, a
    // pipe, a file far too large) fails, and Problem says why. A records image whose size is not
    // a whole number of records is not sent at all (a cut record would write a wrong address)
    // and Problem says why.
    struct Result {
        bool Ok = true;
        int Blocks = 0; // blocks written
        QString Problem;
    };

    // status may be null (no block counter is shown).
    ImageSender(TPBusComm& link, const ScaleCapabilities& scale, const MemoryMap& map, ImageSet images, StatusLines* status);

    // The glyphs of the user font that the scale already holds: USER.FNT continues after them.
    void setUserFontGlyphsOnScale(int glyphs) { FUserFontGlyphs = glyphs; }

    // The broadcast's addressing: one set of blocks goes to scales whose fonts and kinds are not
    // known, so every raw image starts at its plain base address (no continuation after the user
    // glyphs on the scale, no "LP" input-method rule) and 12X24.FNT goes out like the other fonts.
    void setBroadcastAddresses(bool on) { FBroadcastAddresses = on; }
    // Told before each block is written: the block number from 1 and the image's block count.
    void setBlockObserver(std::function<void(int block, int count)> observer) { FBlockObserver = std::move(observer); }

    Result sendImage(int index);
    // Whether sendImage(index) would write anything: the set holds the image, not empty, and the
    // image goes to this scale. An image with nothing to send is not announced as a download.
    bool sends(int index) const;

    // Clears the scale's memory blocks start..end (mode 0 in every use); true when acknowledged.
    bool clearRange(int start, int end, int mode = 0);

    // Clears what a PLU download replaces, in this order: the extended PLU area (when
    // extendedArea: 5120 PLU and no-limit scales), the PLU area and the message area from
    // messageBase. Each clear is made only when the one before was acknowledged; beforeEach, when
    // given, is called before each one with whether it is the extended area's (a broadcast waits
    // longer for that one).
    bool clearPluAreas(int messageBase, bool extendedArea, const std::function<void(bool extended)>& beforeEach = {});

private:
    // 12X24.FNT goes only to no-limit scales and to scales of font type 3.
    bool skipsForScale(int index) const;
    bool skipsMessageBlock(int block, quint8 command, QByteArrayView data) const;
    int rawAddress(int index, int block) const;

    TPBusComm& FLink;
    const ScaleCapabilities& FScale;
    MemoryMap FMap;
    ImageSet FImages;
    StatusLines* FStatus;
    int FUserFontGlyphs = 0;
    bool FBroadcastAddresses = false;
    std::function<void(int, int)> FBlockObserver;
};
