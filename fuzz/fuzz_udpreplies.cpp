// The UDP reply path of the link: a scripted scale answers every packet TPBusComm sends with
// bytes of the input (nothing, an acknowledgement, a refusal, or any bytes, sometimes sealed as
// a packet, sometimes followed by more datagrams or preceded by a stranger's), while the input
// also picks the session operations. Nothing crashes or hangs, no exchange sends more than
// RetryCount + 1 packets, a read succeeds only with the data of a full-length data reply whose
// checksum matches, and a write, connect or disconnect only after an acknowledgement came.
#include "link/ScaleCommands.h"
#include "link/ScalePacket.h"
#include "link/TPBusComm.h"
#include "link/Transport.h"

#include <QByteArray>
#include <QList>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

// The input, read front to back; past its end every byte reads as 0.
class Script
{
public:
    Script(const uint8_t* data, size_t size) : FData(data), FSize(size) {}
    bool atEnd() const { return FAt >= FSize; }
    quint8 byte() { return FAt < FSize ? FData[FAt++] : 0; }
    QByteArray bytes(qsizetype count)
    {
        QByteArray out(count, '\0');
        for (char& c : out)
            c = static_cast<char>(byte());
        return out;
    }

private:
    const uint8_t* FData;
    size_t FSize;
    size_t FAt = 0;
};

struct Datagram {
    QByteArray bytes;
    bool fromStranger = false;
};

// A scale behind a DatagramLink: each send takes its answer from the script at once, and a
// wait returns what is queued or times out without waiting.
class ScriptedScale final : public DatagramLink
{
public:
    explicit ScriptedScale(Script& script) : FScript(script) {}

    int sends = 0;
    // Every datagram of the scale that a wait handed to the link since the last clear.
    QList<QByteArray> delivered;

    void setDestination(const QByteArray&, quint16) override {}
    void discardPending() override { FQueue.clear(); }
    void send(QByteArrayView) override
    {
        ++sends;
        queueAnswer(0);
    }
    bool waitSent(const StopCheck& stopped) override { return !stopped(); }
    WaitResult receive(QByteArray& chunk, int, const StopCheck& stopped) override
    {
        for (;;) {
            if (stopped())
                return WaitResult::Stopped;
            if (FQueue.isEmpty())
                return WaitResult::TimedOut;
            const Datagram next = FQueue.takeFirst();
            if (next.fromStranger) {
                ignored(QStringLiteral("10.9.8.7:4242"), next.bytes.size());
                continue;
            }
            delivered.append(next.bytes);
            chunk = next.bytes;
            return WaitResult::Received;
        }
    }
    void close() override { FQueue.clear(); }

private:
    void queueAnswer(int depth)
    {
        const quint8 control = FScript.byte();
        Datagram answer;
        answer.fromStranger = (control & 0x40) != 0;
        switch (control & 0x03) {
        case 0:
            break;
        case 1:
            answer.bytes = QByteArray(1, '\x02');
            break;
        case 2:
            answer.bytes = QByteArray(1, '\x55');
            break;
        default: {
            const int low = FScript.byte();
            const int length = (low | (FScript.byte() << 8)) % 400;
            answer.bytes = FScript.bytes(length);
            if ((control & 0x10) != 0 && length >= ScalePacket::Size)
                ScalePacket::seal(reinterpret_cast<quint8*>(answer.bytes.data()));
            break;
        }
        }
        if ((control & 0x03) != 0)
            FQueue.append(answer);
        // More datagrams for the same send: late replies, duplicates, strangers.
        if ((control & 0x20) != 0 && depth < 3)
            queueAnswer(depth + 1);
    }

    Script& FScript;
    QList<Datagram> FQueue;
};

bool isValidDataReply(const QByteArray& bytes)
{
    if (bytes.size() < ScalePacket::Size)
        return false;
    const auto first = static_cast<quint8>(bytes.at(0));
    return first != 0x02 && first != 0x55 && ScalePacket::checksumMatches(reinterpret_cast<const quint8*>(bytes.constData()));
}

bool cameWithData(const QList<QByteArray>& delivered, const QByteArray& data)
{
    for (const QByteArray& bytes : delivered) {
        if (isValidDataReply(bytes) && bytes.mid(ScalePacket::DataOffset, ScalePacket::DataSize) == data)
            return true;
    }
    return false;
}

bool cameWithAcknowledgement(const QList<QByteArray>& delivered)
{
    for (const QByteArray& bytes : delivered) {
        if (!bytes.isEmpty() && bytes.at(0) == '\x02')
            return true;
    }
    return false;
}

void check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Script script(data, size);
    auto owned = std::make_unique<ScriptedScale>(script);
    ScriptedScale& scale = *owned;
    TPBusComm link(nullptr, std::move(owned));
    const quint8 setup = script.byte();
    link.setRetryCount(setup % (TPBusComm::MaxRetryCount + 1));
    link.setRetryInterval(0);
    // The trace is kept and written out after every exchange; a folder that does not exist
    // spares the disk.
    link.setDebugTrace((setup & 0x80) != 0 ? 1 : 0);
    link.setTraceFolder(QStringLiteral("/nonexistent/tessra-fuzz"));
    link.setMode(TPBusComm::tmTCPIP);
    link.OpenLink(true, "10.0.0.25", TPBusComm::DefaultUdpPort);
    link.broadcastList()[0].ScaleNo = 1234;

    for (int operation = 0; operation < 64 && !script.atEnd(); ++operation) {
        const quint8 choice = script.byte();
        const auto address = static_cast<quint16>(script.byte());
        scale.sends = 0;
        scale.delivered.clear();
        link.setBlockData(QByteArray(ScalePacket::DataSize, static_cast<char>(choice)));
        const QByteArray before = link.blockData();
        bool ok = false;
        switch (choice % 7) {
        case 0:
            ok = link.Connect(1234);
            check(!ok || cameWithAcknowledgement(scale.delivered));
            break;
        case 1:
            ok = link.WriteBlock(1, address);
            check(!ok || cameWithAcknowledgement(scale.delivered));
            break;
        case 2:
            ok = link.ReadBlock(ScaleCommand::ControlCommand, 3);
            check(ok ? cameWithData(scale.delivered, link.blockData()) : link.blockData() == before);
            break;
        case 3:
            ok = link.Disconnect(1234);
            check(!ok || cameWithAcknowledgement(scale.delivered));
            break;
        case 4:
            link.QueryBroadcastResult(0);
            check((link.broadcastList()[0].Status != TPBusComm::Complete && link.broadcastList()[0].Status != TPBusComm::PacketsMissing)
                  || cameWithData(scale.delivered, link.blockData()));
            break;
        case 5: {
            const QByteArray packet = ScalePacket::build(0x0E, address);
            const int result = link.Transact(reinterpret_cast<const quint8*>(packet.constData()), packet.size());
            check(result == TPBusComm::ResultAcknowledged || result == TPBusComm::ResultData || result == TPBusComm::ResultRefused
                  || result == TPBusComm::ResultNoReply || result == TPBusComm::ResultAborted);
            break;
        }
        default:
            // A stop ends the waits until the link is opened again.
            link.Abort();
            check(!link.Connect(1234) && link.lastFailure().kind == TPBusComm::TFailure::Stopped);
            link.OpenLink(true, "10.0.0.25", TPBusComm::DefaultUdpPort);
            break;
        }
        check(scale.sends <= link.retryCount() + 1);
    }
    return 0;
}
