// Received serial chunks and UDP datagrams: the reply collector and the frame decoder take any
// bytes; a decoded frame encodes back to a frame that decodes to the same packet.
#include "link/ReplyCollector.h"
#include "link/ScalePacket.h"
#include "link/SerialFrame.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    ReplyCollector collector;
    // The first byte chooses the chunk length, so one input is many ways of splitting a reply.
    const qsizetype step = bytes.isEmpty() ? 1 : 1 + static_cast<quint8>(bytes.at(0));
    for (qsizetype offset = 0; offset < bytes.size(); offset += step) {
        collector.feed(QByteArrayView(bytes).sliced(offset, qMin(step, bytes.size() - offset)));
        if (collector.bytes().size() > SerialFrame::BufferSize)
            std::abort();
    }
    const SerialFrame::Decoded decoded = SerialFrame::decode(collector.buffer());
    const SerialFrame::Decoded again = SerialFrame::decode(SerialFrame::encode(decoded.packet));
    if (again.packet != decoded.packet || again.checksumOk != decoded.checksumOk)
        std::abort();
    SerialFrame::decode(bytes);
    return 0;
}
