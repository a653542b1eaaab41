#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

// Finds serial frames in the byte stream a scale receives: each runs from the start marker 0x03
// to the end marker 0x04 at offset 300 (the trailing 0xFF and any noise between frames are
// skipped). A start marker not followed by an end marker in place was a broken frame; the
// search goes on from the next start marker.
class FrameAssembler
{
public:
    // The frames (301 bytes each) completed by these bytes.
    QList<QByteArray> feed(QByteArrayView bytes);

private:
    QByteArray FBuffer;
};
