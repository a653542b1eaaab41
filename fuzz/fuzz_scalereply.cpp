// What the program makes of a scale's replies on a serial line: the connect, the capability and
// firmware reads, the disconnect, then the broadcast result checks of three listed scales. The
// input is the replies in turn, each a 16-bit little-endian length and its bytes; a packet the
// input has no reply left for is not answered. Whatever comes back, the capabilities stay in
// their ranges and every check ends with a status the broadcast log can write. The first 256
// bytes are also read as a capability reply's data on their own.
#include "link/FirmwareNumber.h"
#include "link/ScaleCapabilities.h"
#include "link/ScaleNumber.h"
#include "link/TPBusComm.h"
#include "link/Transport.h"
#include "status/StatusSink.h"
#include "transfer/BroadcastLog.h"

#include <QByteArray>
#include <QList>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

// The scale's end of the line: each frame sent is answered with the next reply, at once.
class ReplayLine : public SerialLine
{
public:
    explicit ReplayLine(QList<QByteArray> replies) : FReplies(std::move(replies)) {}
    void open(const QString&) override { FOpen = true; }
    bool isOpen() const override { return FOpen; }
    void setSpeed(int bitsPerSecond) override { FSpeed = bitsPerSecond; }
    int speed() const override { return FSpeed; }
    void discardPending() override { FPending.clear(); }
    void send(QByteArrayView) override { FPending = FReplies.isEmpty() ? QByteArray() : FReplies.takeFirst(); }
    bool waitSent(const StopCheck& stopped) override { return !stopped(); }
    WaitResult receive(QByteArray& chunk, int, const StopCheck& stopped) override
    {
        if (stopped())
            return WaitResult::Stopped;
        if (FPending.isEmpty())
            return WaitResult::TimedOut;
        chunk = FPending;
        FPending.clear();
        return WaitResult::Received;
    }
    void close() override { FOpen = false; }

private:
    QList<QByteArray> FReplies;
    QByteArray FPending;
    int FSpeed = 9600;
    bool FOpen = false;
};

class LineCount : public StatusLines
{
public:
    void AddLine(const QString& line) override { FLines.append(line); }
    void ShowCount(const QString&, int, int) override {}
    QStringList Lines() const { return FLines; }

private:
    QStringList FLines;
};

QList<QByteArray> repliesOf(const QByteArray& input)
{
    QList<QByteArray> replies;
    qsizetype at = 0;
    while (at + 2 <= input.size()) {
        const qsizetype length = quint8(input.at(at)) | (quint8(input.at(at + 1)) << 8);
        replies.append(input.mid(at + 2, length));
        at += 2 + length;
    }
    return replies;
}

void checkCapabilities(const ScaleCapabilities& caps, const QStringList& lines, int tableSize)
{
    if (caps.pluClass < ScaleCapabilities::Plu1024 || caps.pluClass > ScaleCapabilities::PluNoLimit)
        abort();
    if (caps.messageClass < ScaleCapabilities::Messages197 || caps.messageClass > ScaleCapabilities::MessagesModel2)
        abort();
    if (caps.scaleKind != "LB" && caps.scaleKind != "LS" && caps.scaleKind != "LP")
        abort();
    if (caps.nameWidth < 1 || caps.nameWidth > 255 || caps.messageCount < 0 || caps.messageCount > 0xFFFF)
        abort();
    if ((caps.labelFlag1 != 0 && caps.labelFlag1 != 1) || (caps.labelFlag2 != 0 && caps.labelFlag2 != 1))
        abort();
    if (caps.lfzkCharLimit < 0 || caps.lfzkCharLimit > tableSize)
        abort();
    if (lines.isEmpty() || !lines.first().startsWith(QLatin1String("Scale PLU Type: ")))
        abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const int tableSize = static_cast<int>(size % 7000);
    {
        ScaleCapabilities caps;
        checkCapabilities(caps, applyCapabilityReply(input.left(256), caps, tableSize), tableSize);
    }

    TPBusComm link(std::make_unique<ReplayLine>(repliesOf(input)));
    link.setMode(TPBusComm::tmCOM);
    link.setCommName(QStringLiteral("COM1"));
    link.setRetryCount(1);
    link.setRetryInterval(1);
    link.OpenLink(true, QByteArray(), 0);
    if (link.Connect(DefaultScaleNo)) {
        ScaleCapabilities caps;
        LineCount status;
        if (ReadCapabilities(link, caps, status, tableSize))
            checkCapabilities(caps, status.Lines(), tableSize);
        const std::optional<int> firmware = ReadFirmwareNumber(link);
        if (firmware && (*firmware < 0 || *firmware > 0xFFFF))
            abort();
        link.Disconnect(DefaultScaleNo);
    }

    constexpr int Sent = 120;
    link.setBroadcastCounter(Sent);
    for (int i = 0; i < 3; ++i)
        link.broadcastList()[static_cast<size_t>(i)].ScaleNo = 11 + i;
    for (int i = 0; i < 3; ++i) {
        link.QueryBroadcastResult(i);
        const TPBusComm::TBroadcastEntry& entry = link.broadcastList()[static_cast<size_t>(i)];
        const bool known = entry.Status == TPBusComm::Complete || entry.Status == TPBusComm::PacketsMissing
            || entry.Status == TPBusComm::NoAnswer;
        if (!known || (entry.Status == TPBusComm::Complete && entry.Count != Sent) || entry.Count < 0 || entry.Count > 0xFFFF)
            abort();
        if (!BroadcastLog::resultLine(entry, Sent).startsWith(QLatin1String("S/N:")))
            abort();
    }
    link.OpenLink(false, QByteArray(), 0);
    return 0;
}
