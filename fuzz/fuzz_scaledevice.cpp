// Whatever reaches a simulated scale, as a datagram, as serial bytes or as a well-formed packet
// in a session: it never crashes, and a data reply is always a whole packet.
#include "FrameAssembler.h"
#include "ScaleDevice.h"

#include "link/ScalePacket.h"
#include "link/SerialFrame.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

namespace {

void check(const ScaleDevice::Reply& reply)
{
    if (reply.kind == ScaleDevice::Reply::Data && reply.packet.size() != ScalePacket::Size)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    ScaleConfig config;
    config.serialNo = 12345678;
    ScaleDevice device(config);
    check(device.handle(ScalePacket::build(0x0E, 1, IntToBcd(config.serialNo, 8))));
    check(device.handle(bytes, 0x7F000002));

    FrameAssembler assembler;
    for (const QByteArray& frame : assembler.feed(bytes)) {
        if (frame.size() != SerialFrame::CompleteSize)
            std::abort();
        check(device.handle(SerialFrame::decode(frame).packet));
    }

    for (qsizetype offset = 0; offset < bytes.size(); offset += ScalePacket::Size) {
        QByteArray packet = bytes.mid(offset, ScalePacket::Size).leftJustified(ScalePacket::Size, '\0', true);
        ScalePacket::seal(reinterpret_cast<quint8*>(packet.data()));
        check(device.handle(packet, 0x7F000002));
    }
    return 0;
}
