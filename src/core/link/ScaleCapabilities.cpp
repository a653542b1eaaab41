/*
 * Decodes a capability reply into ScaleCapabilities and the matching status lines.
 * ReadCapabilities sends the request on an open session and passes the reply bytes to
 * applyCapabilityReply. That function derives the PLU class first, then the scale kind, LFZK
 * limit, message class, font type, message count, label flags and name width. The later steps
 * depend on the class and kind set earlier.
 */
#include "ScaleCapabilities.h"

#include "ScalePacket.h"
#include "TPBusComm.h"

#include "config/TextRules.h"
#include "status/StatusSink.h"

namespace {

constexpr int LfzkLimitOf1024Scales = 1500;

// Bytes beyond the end of a short reply read as 0, so they decode as absent marks and not out of
// range.
quint8 at(const QByteArray& data, int index)
{
    return index < data.size() ? static_cast<quint8>(data.at(index)) : 0;
}

// Bytes 1..255 counting down from 255 to 1 are the mark of a 5120-PLU scale.
bool hasCountdownMark(const QByteArray& data)
{
    // The check runs from i = 0, where byte 1 must be 255, to i = 254, where byte 255 must be 1.
    for (int i = 0; i < 255; ++i) {
        if (at(data, i + 1) != 255 - i)
            return false;
    }
    return true;
}

} // namespace

QByteArray capabilityRequest()
{
    return QByteArray("\xFF\x0F\x00", 3);
}

QStringList applyCapabilityReply(const QByteArray& data, ScaleCapabilities& caps, int lfzkTableSize)
{
    QStringList lines;
    const bool countdown = hasCountdownMark(data);
    caps.pluClass = countdown ? ScaleCapabilities::Plu5120 : ScaleCapabilities::Plu1024;
    caps.messageClass = ScaleCapabilities::Messages197;
    // "LB1.00" in bytes 1 to 6 overrides the countdown class, and byte 8 being 'P' then marks an
    // "LP" scale.
    if (data.mid(1, 6) == "LB1.00") {
        caps.pluClass = ScaleCapabilities::PluNoLimit;
        caps.scaleKind = at(data, 8) == 'P' ? "LP" : "LS";
    } else {
        caps.scaleKind = "LB";
    }
    // Only scales of the 1024-PLU class take the first 1500 characters of the LFZK list alone;
    // no-limit scales take the whole list like 5120-PLU scales.
    caps.lfzkCharLimit = caps.pluClass == ScaleCapabilities::Plu1024 ? qMin(LfzkLimitOf1024Scales, lfzkTableSize) : lfzkTableSize;
    // The message class is decided in order. 0xAA at byte 0 chooses 1221 or 20000 by byte 7, and a
    // model byte of 2 overrides both. The model-2 class gets no line at the check below.
    if (at(data, 0) == 0xAA)
        caps.messageClass = at(data, 7) == 0xAA ? ScaleCapabilities::Messages20000 : ScaleCapabilities::Messages1221;
    if (at(data, 8) == 2)
        caps.messageClass = ScaleCapabilities::MessagesModel2;
    if (at(data, 8) == 0x12)
        caps.fontType = 3;
    else if (at(data, 8) == 0x75)
        caps.fontType = 4;

    static const char* const pluLines[] = { "Scale PLU Type: 1024 PLU", "Scale PLU Type: 5120 PLU", "Scale PLU Type: No Limit" };
    lines << QString::fromLatin1(pluLines[caps.pluClass]);
    static const char* const messageLines[] = { "Scale Message Type: 197 Message", "Scale Message Type: 1221 Message",
                                                "Scale Message Type: 20000 Message" };
    if (caps.messageClass <= ScaleCapabilities::Messages20000)
        lines << QString::fromLatin1(messageLines[caps.messageClass]);

    // With 0xAB at byte 9, the count is bytes 10 and 11, high byte first: 0x04 and 0xC5 give 1221.
    // The flag is set here and never cleared.
    if (at(data, 9) == 0xAB) {
        caps.messageCountReported = true;
        caps.messageCount = at(data, 10) * 256 + at(data, 11);
        lines << QStringLiteral("Scale Message Type: %1 Message").arg(caps.messageCount);
    }

    // Byte 22 equal to 1 gives 0, meaning 72-byte rows; any other value gives 1.
    caps.labelFlag1 = at(data, 22) == 1 ? 0 : 1;
    caps.labelFlag2 = TextRules::equalsNoCase(caps.scaleKind, "LP") ? (at(data, 23) & 1) : 1;
    caps.labelFlag3 = at(data, 24) == 0xAC;

    // On a 5120-PLU scale byte 25 belongs to the countdown mark (231), not a name width.
    if (at(data, 25) != 0 && !countdown)
        caps.nameWidth = at(data, 25);
    return lines;
}

bool ReadCapabilities(TPBusComm& link, ScaleCapabilities& caps, StatusLines& status, int lfzkTableSize)
{
    link.setBlockData(capabilityRequest());
    // The width goes back to the default before the read, so it stays 36 when the read fails or
    // byte 25 gives no width.
    caps.nameWidth = ScaleCapabilities::DefaultNameWidth;
    if (!link.ReadBlock(CapabilityCommand, CapabilityAddress))
        return false;
    const QStringList lines = applyCapabilityReply(link.blockData(), caps, lfzkTableSize);
    for (const QString& line : lines)
        status.AddLine(line);
    return true;
}
