/*
 * Runs exchanges with scales over UDP (tmTCPIP) or a serial line, building each 261-byte packet in
 * FPacket or FRequest. Over UDP, exchange sends one datagram up to FRetryCount + 1 times, waits
 * one retry interval after each send, and counts unanswered sends so their late replies are
 * dropped before the next exchange with that scale. Over serial, each command frames the packet,
 * sends it, and WaitReply feeds the received chunks to FCollector; the calling method repeats the
 * send when needed. Connect, ReadBlock, WriteBlock and the others all go through SendPacket or
 * RequestData, recording failures in FLastFailure and FAborted. An optional trace is written to
 * DEBUG.LOG after an exchange.
 */
#include "TPBusComm.h"

#include "LinkError.h"
#include "ScaleCommands.h"
#include "ScalePacket.h"
#include "SerialFrame.h"
#include "SerialPortName.h"
#include "SerialTransport.h"
#include "UdpTransport.h"

#include "config/ProgramFolder.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QSaveFile>
#include <QThread>

#include <cstring>
#include <mutex>
#include <limits>

namespace {

// Offsets in the connect packet: the baud-rate index at 13, the scale type at 14, and the
// broadcast list from 35 with four BCD bytes per scale.
constexpr int ConnectBaudOffset = 13;
constexpr int ConnectScaleTypeOffset = 14;
constexpr int ConnectListOffset = 35;
// The speed search tries the five speeds in turn, ten frames at most.
constexpr int SpeedSearchLastAttempt = 9;
// Pause before a UDP exchange reports that its sends are used up; a reply that is only just
// late is caught in it.
constexpr int NoReplyPauseMs = 10;

// How long after the last reply to wait for a reply to a later send: the sends were one retry
// interval apart, so their replies come about as far apart; the quarter more is room for the
// scale's and this machine's jitter.
int lateReplyWindowMs(int retryInterval)
{
    // Example: a 500 ms retry interval gives a 625 ms window.
    return retryInterval + retryInterval / 4;
}

int remainingMs(const QDeadlineTimer& deadline)
{
    // Clamps to 0..INT_MAX, so an expired deadline gives 0 and a long one still fits an int.
    return static_cast<int>(qBound(qint64(0), deadline.remainingTime(), qint64(std::numeric_limits<int>::max())));
}

QByteArray number(qint64 value)
{
    return QByteArray::number(value);
}

void putBcd(quint8* target, qint32 value)
{
    // Eight digits give exactly four bytes, all copied.
    const QByteArray bcd = IntToBcd(value, 8);
    std::memcpy(target, bcd.constData(), 4);
}

} // namespace

// A serial line is always present, SerialTransport by default, while the UDP link is created
// lazily by udp().
TPBusComm::TPBusComm(std::unique_ptr<SerialLine> serialLine, std::unique_ptr<DatagramLink> datagramLink)
    : FUdp(std::move(datagramLink))
    , FSerial(serialLine ? std::move(serialLine) : std::make_unique<SerialTransport>())
{
}

TPBusComm::~TPBusComm()
{
    // Flags the stop before closing, so the session's state reads as aborted.
    Abort();
    if (FSerial)
        FSerial->close();
}

void TPBusComm::SetBaudRate(TBaudRate rate)
{
    FBaudRate = rate;
    // A closed line only stores the speed for its next open.
    FSerial->setSpeed(BaudRateTable[rate]);
}

QByteArray TPBusComm::blockData() const
{
    return QByteArray(reinterpret_cast<const char*>(FDataBlock.data()), ScalePacket::DataSize);
}

void TPBusComm::setBlockData(QByteArrayView data)
{
    clearDataBlock();
    if (!data.isEmpty())
        std::memcpy(FDataBlock.data(), data.data(), static_cast<size_t>(qMin<qsizetype>(data.size(), ScalePacket::DataSize)));
}

DatagramLink& TPBusComm::udp()
{
    if (!FUdp)
        FUdp = std::make_unique<UdpTransport>();
    // The ignored-datagram handler is installed once, on an injected link as well as a created
    // one.
    if (!FUdpHandlerSet) {
        FUdp->setIgnoredHandler([this](const QString& sender, qsizetype size) {
            trace("Ignored a datagram of " + number(size) + " bytes from " + sender.toLatin1());
        });
        FUdpHandlerSet = true;
    }
    return *FUdp;
}

void TPBusComm::resetReceiveState()
{
    FAborted.store(false);
    FCollector.reset();
}

bool TPBusComm::fail()
{
    FAborted.store(true);
    return false;
}

void TPBusComm::noteFailure(TFailure::Kind kind, int tries)
{
    FLastFailure = {};
    // After a stop request every failure reads as Stopped, whatever kind the caller gives.
    FLastFailure.kind = FStopRequested.load() ? TFailure::Stopped : kind;
    // Tries and interval are kept only for NoAnswer, the case where they describe what was waited
    // for.
    if (FLastFailure.kind == TFailure::NoAnswer) {
        FLastFailure.tries = tries;
        FLastFailure.intervalMs = FRetryInterval;
    }
}

bool TPBusComm::failWith(TFailure::Kind kind, int tries)
{
    noteFailure(kind, tries);
    return fail();
}

bool TPBusComm::failSerial(int lastResult, int tries)
{
    // Any result other than a refusal, including a time-out or an abort, is reported as no answer.
    return failWith(lastResult == ResultRefused ? TFailure::Refused : TFailure::NoAnswer, tries);
}

int TPBusComm::classifyReply() const
{
    // Every reply code other than refusal or acknowledgement is taken as a data reply.
    switch (FCollector.replyCode()) {
    case ReplyCollector::Refusal:
        return ResultRefused;
    case ReplyCollector::Acknowledge:
        return ResultAcknowledged;
    default:
        return ResultData;
    }
}

void TPBusComm::buildPacket(quint8 command, quint16 address, QByteArrayView data)
{
    // Zeroing first leaves the data bytes after a short data argument at zero.
    FPacket.fill(0);
    FPacket[0] = command;
    FPacket[1] = static_cast<quint8>(address & 0xFF);
    FPacket[2] = static_cast<quint8>(address >> 8);
    // Data beyond 256 bytes is dropped.
    std::memcpy(FPacket.data() + ScalePacket::DataOffset, data.data(),
                static_cast<size_t>(qMin<qsizetype>(data.size(), ScalePacket::DataSize)));
    ScalePacket::seal(FPacket.data());
}

int TPBusComm::Transact(const quint8* buffer, int length)
{
    return exchange(buffer, length, Awaited::AnyReply);
}

int TPBusComm::exchange(const quint8* buffer, int length, Awaited awaited)
{
    FAborted.store(false);
    FChecksumError = false;
    FTrace.clear();
    const QByteArrayView datagram(buffer, length);
    const Transport::StopCheck stopCheck = [this] { return stopped(); };
    // A port of zero or below means the default UDP port.
    const quint16 port = static_cast<quint16>(FPort > 0 ? FPort : DefaultUdpPort);
    int sends = 0;
    int answers = 0; // replies that belong to this exchange's sends
    try {
        DatagramLink& link = udp();
        link.setDestination(FHost, port);
        // Late replies are counted per scale; a change of host or port forgets the count.
        if (FHost != FUdpHost || port != FUdpPort) {
            // Another scale: whatever the last one still sends is passed over as a stranger's.
            FUdpHost = FHost;
            FUdpPort = port;
            FLateReplies = 0;
        }
        // Waits until the replies still owed by the last exchange arrive or their window ends,
        // then drops anything else queued, so none is taken as this exchange's reply.
        if (FLateReplies > 0) {
            dropLateReplies(link, FLateReplyDeadline, stopCheck);
            link.discardPending();
            FLateReplies = 0;
        }
        int attempt = 0;
        while (!stopped()) {
            if (FDebugTrace != 0)
                trace("ARetryCnt=" + number(attempt) + ",FRetryCount=" + number(FRetryCount));
            // attempt runs from 0 to FRetryCount, so a retry count of 2 allows three sends.
            if (attempt > FRetryCount) {
                trace("ARetryCnt>FRetryCount");
                // Every send not answered may still be; the pause catches what is only just
                // late, and the window for the rest starts after it.
                expectLateReplies(sends - answers);
                dropLateReplies(link, QDeadlineTimer(NoReplyPauseMs, Qt::PreciseTimer), stopCheck);
                // Restarts the window from now for the replies the short pause did not catch,
                // keeping the count dropLateReplies left.
                expectLateReplies(FLateReplies);
                saveTrace();
                noteFailure(TFailure::NoAnswer, sends);
                return ResultNoReply;
            }
            if (FDebugTrace != 0) {
                trace(">>>>>>Send data<<<<<<<< ARetryCnt=" + number(attempt));
                traceDump(datagram);
                trace("Udp1.SendBuffer-before ARetryCnt=" + number(attempt));
            }
            link.send(datagram);
            ++sends;
            const Attempt outcome = awaitReply(link, awaited, stopCheck);
            if (outcome == Attempt::Stopped)
                break;
            // A rejected reply still answers its send, so that send is not counted as owing a late
            // reply, but the loop sends again.
            if (outcome == Attempt::Answered || outcome == Attempt::Rejected)
                ++answers;
            if (outcome == Attempt::Answered) {
                expectLateReplies(sends - answers);
                saveTrace();
                const int result = classifyReply();
                if (result == ResultRefused)
                    noteFailure(TFailure::Refused);
                return result;
            }
            // A stop here does not count as an attempt; the loop condition ends the exchange.
            if (!stopped())
                ++attempt;
        }
    } catch (const LinkError& error) {
        // On a link error the unanswered sends are recorded and the trace saved, the callback
        // runs, and the error is rethrown.
        FAborted.store(true);
        expectLateReplies(sends - answers);
        trace("E.message=" + error.message().toUtf8());
        saveTrace();
        if (FOnSendException)
            FOnSendException(error.message());
        throw;
    }
    // Reached only when the loop ended because of a stop.
    expectLateReplies(sends - answers);
    saveTrace();
    noteFailure(TFailure::Stopped);
    return ResultAborted;
}

void TPBusComm::expectLateReplies(int count)
{
    FLateReplies = qMax(0, count);
    // The window always restarts from now, also when the count is zero.
    FLateReplyDeadline = QDeadlineTimer(lateReplyWindowMs(FRetryInterval), Qt::PreciseTimer);
}

TPBusComm::Attempt TPBusComm::awaitReply(DatagramLink& link, Awaited awaited, const Transport::StopCheck& stopCheck)
{
    // One deadline per send covers every datagram that arrives during it, including passed-over
    // ones.
    const QDeadlineTimer attemptEnds(FRetryInterval, Qt::PreciseTimer);
    for (;;) {
        const Transport::WaitResult waited = link.receive(FDatagram, remainingMs(attemptEnds), stopCheck);
        if (waited == Transport::WaitResult::Stopped)
            return Attempt::Stopped;
        const bool readable = waited == Transport::WaitResult::Received;
        trace(readable ? "udp1.Binding.Readable=true" : "udp1.Binding.Readable=false");
        if (!readable)
            return Attempt::TimedOut;
        if (FDatagram.isEmpty()) {
            trace("Empty datagram rejected");
            return Attempt::Rejected;
        }
        const auto first = static_cast<quint8>(FDatagram.at(0));
        const bool data = first != ReplyCollector::Acknowledge && first != ReplyCollector::Refusal;
        // Passed-over datagrams keep the same deadline; they neither end the attempt nor count as
        // answers.
        if (first == ReplyCollector::Acknowledge && awaited == Awaited::DataReply) {
            trace("Acknowledgement passed over: a data reply is awaited");
            continue;
        }
        // A data reply is checked for size and checksum before the awaited kind is tested, so a
        // damaged one is rejected rather than passed over.
        if (data && FDatagram.size() < ScalePacket::Size) {
            trace("Data reply of " + number(FDatagram.size()) + " bytes rejected: a packet has " + number(ScalePacket::Size));
            return Attempt::Rejected;
        }
        if (data && !ScalePacket::checksumMatches(reinterpret_cast<const quint8*>(FDatagram.constData()))) {
            trace("Data reply rejected: checksum error");
            FChecksumError = true;
            return Attempt::Rejected;
        }
        if (data && awaited == Awaited::Acknowledgement) {
            trace("Data reply passed over: an acknowledgement is awaited");
            continue;
        }
        // A good reply clears a checksum error left by an earlier rejected datagram of this
        // exchange.
        FChecksumError = false;
        resetReceiveState();
        // The datagram, capped at the serial receive buffer size, goes to the same collector as
        // serial chunks, so classifyReply and buffer() work for both.
        FCollector.feed(QByteArrayView(FDatagram).first(qMin<qsizetype>(FDatagram.size(), SerialFrame::BufferSize)));
        trace("udp1.Binding.Recv-ok");
        return Attempt::Answered;
    }
}

void TPBusComm::dropLateReplies(DatagramLink& link, QDeadlineTimer until, const Transport::StopCheck& stopCheck)
{
    QByteArray scrap;
    // Stops at the first time-out or stop; FLateReplies then still holds the replies not seen.
    while (FLateReplies > 0) {
        if (link.receive(scrap, remainingMs(until), stopCheck) != Transport::WaitResult::Received)
            return;
        --FLateReplies;
        trace("Late reply of " + number(scrap.size()) + " bytes dropped");
        // The next send's reply comes about one retry interval after this one.
        until = QDeadlineTimer(lateReplyWindowMs(FRetryInterval), Qt::PreciseTimer);
    }
}

void TPBusComm::sendSerialFrame(const quint8* packet)
{
    const QByteArray frame = SerialFrame::encode(QByteArrayView(packet, ScalePacket::Size));
    trace(">>>>>>Send data<<<<<<<<");
    traceDump(frame);
    try {
        // Input left from an earlier exchange is discarded before sending, so it cannot begin this
        // reply.
        FSerial->discardPending();
        FSerial->send(frame);
    } catch (const LinkError&) {
        // A send failure marks the session aborted before the error propagates.
        FAborted.store(true);
        throw;
    }
}

int TPBusComm::WaitReply(int timeoutMs)
{
    resetReceiveState();
    const Transport::StopCheck stopCheck = [this] { return stopped(); };
    // The reply time-out starts only once the frame has left the line.
    if (!FSerial->waitSent(stopCheck)) {
        FAborted.store(true);
        return ResultAborted;
    }
    QDeadlineTimer deadline(qMax(0, timeoutMs));
    QByteArray firstChunk;
    while (FCollector.state() != ReplyCollector::Complete) {
        QByteArray chunk;
        const Transport::WaitResult waited = FSerial->receive(chunk, static_cast<int>(qMax<qint64>(0, deadline.remainingTime())), stopCheck);
        if (waited == Transport::WaitResult::Stopped) {
            FAborted.store(true);
            return ResultAborted;
        }
        if (waited == Transport::WaitResult::TimedOut)
            return FBroadCast ? ResultAcknowledged : ResultNoReply;
        // The first chunk is kept for the trace of a short reply.
        if (FCollector.state() == ReplyCollector::Nothing)
            firstChunk = chunk;
        FCollector.feed(chunk);
    }
    trace(">>>>>>Receive data<<<<<<<<");
    // A nonzero reply code is a short reply, traced from its first chunk; otherwise the first 301
    // frame bytes are traced.
    if (FCollector.replyCode() != 0)
        traceDump(firstChunk);
    else
        traceDump(FCollector.bytes().first(SerialFrame::CompleteSize));
    return classifyReply();
}

bool TPBusComm::SendPacket(int length)
{
    // In broadcast mode a frame is sent once and any result not below zero counts as success; over
    // serial the wait is FBroadCastInterval.
    if (FBroadCast) {
        if (FMode == tmTCPIP)
            return exchange(FPacket.data(), length, Awaited::AnyReply) >= 0 || fail();
        sendSerialFrame(FPacket.data());
        return WaitReply(FBroadCastInterval) >= 0 || failWith(TFailure::Stopped);
    }
    if (FMode == tmTCPIP)
        return exchange(FPacket.data(), length, Awaited::Acknowledgement) == ResultAcknowledged || fail();
    // attempt runs from 0 to FRetryCount, so the frame goes out at most FRetryCount + 1 times.
    for (int attempt = 0;; ++attempt) {
        if (attempt > 0) {
            trace({});
            trace("Retry:" + QByteArray::number(attempt));
        }
        sendSerialFrame(FPacket.data());
        const int result = WaitReply(FRetryInterval);
        if (result == ResultAcknowledged)
            return true;
        if (attempt >= FRetryCount || stopped())
            return failSerial(result, attempt + 1);
    }
}

bool TPBusComm::RequestData()
{
    if (FMode == tmTCPIP) {
        if (exchange(FRequest.data(), ScalePacket::Size, Awaited::DataReply) != ResultData)
            return fail();
        // Over UDP the collector holds the datagram itself, an unframed packet, so it is copied
        // directly.
        std::memcpy(FPacket.data(), FCollector.buffer().constData(), ScalePacket::Size);
        return true;
    }
    for (int attempt = 0;; ++attempt) {
        if (attempt > 0) {
            trace({});
            trace("Retry:" + QByteArray::number(attempt));
        }
        // Cleared per attempt, so only the last attempt's checksum result remains.
        FChecksumError = false;
        std::memcpy(FPacket.data(), FRequest.data(), ScalePacket::Size);
        sendSerialFrame(FPacket.data());
        const int result = WaitReply(FRetryInterval);
        if (result == ResultData) {
            // Over serial the collector holds the frame, which must be decoded back into a packet.
            const SerialFrame::Decoded decoded = SerialFrame::decode(FCollector.buffer());
            std::memcpy(FPacket.data(), decoded.packet.constData(), ScalePacket::Size);
            if (decoded.checksumOk)
                return true;
            // FPacket keeps the bad decode, and the attempt is retried like any other failure.
            FChecksumError = true;
        }
        if (attempt >= FRetryCount || stopped())
            return failSerial(result, attempt + 1);
    }
}

void TPBusComm::OpenLink(bool open, const QByteArray& host, int port)
{
    FPort = port;
    if (FMode == tmTCPIP) {
        FHost = host;
        // Closing the UDP link and zeroing the count forgets replies still owed by the previous
        // host.
        if (FUdp)
            FUdp->close();
        FLateReplies = 0;
        if (open)
            clearStopRequest();
        return;
    }
    if (!open) {
        FIsActive = false;
        FSerial->close();
        saveTrace();
        FTrace.clear();
        return;
    }
    FIsActive = false;
    FSerial->close();
    // An explicit device wins; otherwise the name is resolved without settings, so "COMn" maps to
    // the platform default.
    const QString device = FSerialDevice.isEmpty() ? serialDeviceName(FCommName, nullptr) : FSerialDevice;
    if (device.isEmpty())
        throw LinkError(QStringLiteral("no serial port for \"%1\"").arg(FCommName));
    // Setting the speed before open makes the port open at the configured rate.
    FSerial->setSpeed(BaudRateTable[FBaudRate]);
    FSerial->open(device);
    FIsActive = true;
    FTrace.clear();
    clearStopRequest();
}

bool TPBusComm::Connect(qint32 scaleNo)
{
    FPacket.fill(0);
    quint8* p = FPacket.data();
    p[0] = ScaleCommand::ControlCommand;
    p[1] = ScaleCommand::Connect;
    // A broadcast connect addresses scale 0.
    putBcd(p + ScalePacket::DataOffset, FBroadCast ? 0 : scaleNo);
    const QDateTime now = FClock ? FClock() : QDateTime::currentDateTime();
    const QDate date = now.date();
    const QTime time = now.time();
    // ByteToBcd keeps the last two digits, so 2026 gives 0x26.
    p[7] = ByteToBcd(static_cast<quint32>(date.year()));
    p[8] = ByteToBcd(static_cast<quint32>(date.month()));
    p[9] = ByteToBcd(static_cast<quint32>(date.day()));
    p[10] = ByteToBcd(static_cast<quint32>(time.hour()));
    p[11] = ByteToBcd(static_cast<quint32>(time.minute()));
    p[12] = ByteToBcd(static_cast<quint32>(time.second()));
    p[ConnectBaudOffset] = static_cast<quint8>(FBaudRate);
    if (FBroadCast) {
        p[ConnectScaleTypeOffset] = FBroadCastScaleType == tbs1024 ? 0x5A : 0xA5;
        for (int i = 0; i < BroadcastListSize; ++i) {
            putBcd(p + ConnectListOffset + 4 * i, FBroadcastList[i].ScaleNo);
            // Resetting each status keeps results of an earlier broadcast from being read.
            FBroadcastList[i].Status = NotChecked;
        }
    }
    ScalePacket::seal(p);

    if (FMode == tmTCPIP) {
        const bool ok = SendPacket(ScalePacket::Size);
        if (ok && FBroadCast)
            FBroadcastCounter = 0;
        return ok;
    }
    // A broadcast connect over serial sends one frame at the configured speed and ignores the
    // reply result; only a stop fails it.
    if (FBroadCast) {
        FSerial->setSpeed(BaudRateTable[FBaudRate]);
        sendSerialFrame(p);
        WaitReply(FBroadCastInterval);
        if (stopped())
            return failWith(TFailure::Stopped);
        FBroadcastCounter = 0;
        return true;
    }
    for (int attempt = 0;; ++attempt) {
        if (attempt > 0) {
            trace({});
            trace("Retry:" + QByteArray::number(attempt));
        }
        // The speed search cycles through the table: with five speeds, attempt 7 uses entry 2;
        // after at most ten frames the configured speed is restored in every case.
        FSerial->setSpeed(BaudRateTable[attempt % BaudRateTable.size()]);
        sendSerialFrame(p);
        const int result = WaitReply(FRetryInterval);
        if (result == ResultAcknowledged || attempt >= SpeedSearchLastAttempt || stopped()) {
            FSerial->setSpeed(BaudRateTable[FBaudRate]);
            return result == ResultAcknowledged || failSerial(result, attempt + 1);
        }
    }
}

bool TPBusComm::ReadBlock(quint8 command, quint16 address)
{
    // The request carries the current data block as its data, e.g. the scale number
    // QueryBroadcastResult puts there.
    buildPacket(command, address, QByteArrayView(FDataBlock.data(), ScalePacket::DataSize));
    FRequest = FPacket;
    if (!RequestData())
        return false;
    // On success the reply's data bytes replace the data block.
    std::memcpy(FDataBlock.data(), FPacket.data() + ScalePacket::DataOffset, ScalePacket::DataSize);
    return true;
}

bool TPBusComm::WriteBlock(quint8 command, quint16 address)
{
    buildPacket(command, address, QByteArrayView(FDataBlock.data(), ScalePacket::DataSize));
    const bool ok = SendPacket(ScalePacket::Size);
    // Every broadcast write is counted, successful or not; QueryBroadcastResult compares this
    // count with the scale's.
    if (FBroadCast)
        ++FBroadcastCounter;
    return ok;
}

bool TPBusComm::Disconnect(qint32 scaleNo)
{
    buildPacket(ScaleCommand::ControlCommand, ScaleCommand::Disconnect, IntToBcd(scaleNo, 8));
    return SendPacket(ScalePacket::Size);
}

bool TPBusComm::StartProgramUpdate(quint16 value)
{
    // The value goes into the first two data bytes, low byte first.
    const char data[2] = { static_cast<char>(value & 0xFF), static_cast<char>(value >> 8) };
    buildPacket(ScaleCommand::ProgramCommand, 0, QByteArrayView(data, 2));
    return SendPacket(ScalePacket::Size);
}

bool TPBusComm::FinishProgramUpdate(quint16 value)
{
    const char data[2] = { static_cast<char>(value & 0xFF), static_cast<char>(value >> 8) };
    buildPacket(ScaleCommand::ProgramCommand, 1, QByteArrayView(data, 2));
    return SendPacket(ScalePacket::Size);
}

bool TPBusComm::QueryBroadcastResult(int index)
{
    if (index < 0 || index >= BroadcastListSize)
        return false;
    TBroadcastEntry& entry = FBroadcastList[index];
    // An entry with scale number 0 is empty and counts as done.
    if (entry.ScaleNo == 0)
        return true;
    setBlockData(IntToBcd(entry.ScaleNo, 8));
    if (ReadBlock(ScaleCommand::ControlCommand, ScaleCommand::BroadcastResult)) {
        // The scale's count is read little-endian from data bytes 4 and 5.
        entry.Count = FDataBlock[4] + 256 * FDataBlock[5];
        entry.Status = entry.Count == FBroadcastCounter ? Complete : PacketsMissing;
        return true;
    }
    entry.Status = NoAnswer;
    // A scale that does not answer only fails the query when a stop was requested.
    return !FStopRequested.load();
}

void TPBusComm::Abort()
{
    // Only sets the two atomic flags; it opens or closes nothing.
    FAborted.store(true);
    FStopRequested.store(true);
}

void TPBusComm::trace(QByteArrayView line)
{
    if (FDebugTrace != 0)
        FTrace.append(line.toByteArray());
}

void TPBusComm::traceDump(QByteArrayView bytes)
{
    if (FDebugTrace == 0)
        return;
    // Writes 16 bytes per line as two-digit hex, then a blank line.
    for (qsizetype start = 0; start < bytes.size(); start += 16) {
        QByteArray line;
        for (qsizetype i = start; i < qMin<qsizetype>(start + 16, bytes.size()); ++i)
            line += QByteArray::number(static_cast<quint8>(bytes.at(i)), 16).rightJustified(2, '0') + ' ';
        FTrace.append(line);
    }
    FTrace.append(QByteArray());
}

void TPBusComm::saveTrace()
{
    if (FDebugTrace == 0)
        return;
    const QString folder = FTraceFolder.isEmpty() ? ProgramFolder::path() : FTraceFolder;
    // Sessions on other threads save theirs too: the file always holds one whole exchange.
    static std::mutex saving;
    std::lock_guard<std::mutex> lock(saving);
    // QSaveFile writes the whole file only on commit, and each save replaces the previous trace; a
    // file that cannot be opened is skipped silently.
    QSaveFile file(QDir(folder).filePath(QStringLiteral("DEBUG.LOG")));
    if (!file.open(QIODevice::WriteOnly))
        return;
    for (const QByteArray& line : std::as_const(FTrace))
        file.write(line + "\r\n");
    file.commit();
}
