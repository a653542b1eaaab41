#pragma once

#include "ReplyCollector.h"
#include "Transport.h"

#include <QByteArray>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QList>
#include <QString>

#include <array>
#include <atomic>
#include <functional>
#include <memory>

// The link to the scales: one packet in flight, sent over UDP (tmTCPIP) or a serial line (tmCOM),
// its reply awaited with a time-out and classified, the packet repeated a bounded number of times;
// and on top of that the session operations (connect, read and write blocks, disconnect, program
// update, broadcast result).
//
// A plain sequential object: create it on the thread that uses it; only Abort() may be called
// from another thread. Every wait is bounded and looks at the stop flags every few milliseconds.
//
// Over UDP a reply is taken only from the scale's own address and port, and only when it can be
// the answer: a data reply has a packet's full length and a matching checksum (otherwise the
// attempt failed and the packet is repeated, as on the serial line), and a reply of the other
// kind than the one awaited (an acknowledgement while data is awaited, or the reverse) is a late
// answer to an earlier packet and is passed over. Replies that repeated sends may still bring
// are awaited and dropped before the next packet goes out (see FLateReplies).
class TPBusComm
{
public:
    enum TMode { tmCOM, tmTCPIP };
    enum TBaudRate { tbr9600, tbr19200, tbr38400, tbr57600, tbr115200 };
    enum TBroadCastScaleType { tbs1024, tbs5120 };

    // Results of Transact and WaitReply.
    enum Result {
        ResultAcknowledged = 1, // also a broadcast wait that ran out
        ResultData = 2,
        ResultRefused = -1,
        ResultNoReply = -2,
        ResultAborted = -3,
    };

    // Why an operation failed, for a message that says so. lastFailure() tells the ones that
    // return false; an operation that raises LinkError failed at the port, with the error's text.
    struct TFailure {
        enum Kind { None, NoAnswer, Refused, PortError, Stopped };
        Kind kind = None;
        int tries = 0; // NoAnswer: packets sent
        int intervalMs = 0; // NoAnswer: how long each was waited for
        QString detail; // PortError: the port's or socket's own words
    };

    // Status of a broadcast list entry after QueryBroadcastResult.
    enum BroadcastStatus : quint8 { NotChecked = 0, Complete = 1, NoAnswer = 2, PacketsMissing = 3 };

    struct TBroadcastEntry {
        qint32 ScaleNo = 0;
        quint8 Status = NotChecked;
        qint32 Count = 0;
    };

    static constexpr int DataBlockSize = 313;
    static constexpr int BroadcastListSize = 56;
    static constexpr int MaxRetryCount = 10;
    static constexpr quint16 DefaultUdpPort = 5001;
    static constexpr std::array<int, 5> BaudRateTable { 9600, 19200, 38400, 57600, 115200 };

    // serialLine replaces the QSerialPort line and datagramLink the UDP socket (tests put a line
    // model or a scripted scale there).
    explicit TPBusComm(std::unique_ptr<SerialLine> serialLine = nullptr, std::unique_ptr<DatagramLink> datagramLink = nullptr);
    ~TPBusComm();
    TPBusComm(const TPBusComm&) = delete;
    TPBusComm& operator=(const TPBusComm&) = delete;

    // Properties.
    QString commName() const { return FCommName; }
    // The port name; its device is the default one for the name ("COM3" is /dev/ttyS2) until
    // setSerialDevice names another.
    void setCommName(const QString& name)
    {
        FCommName = name;
        FSerialDevice.clear();
    }
    // The device the port name stands for ([Comm] "COMn Device"), set after the name.
    void setSerialDevice(const QString& device) { FSerialDevice = device; }
    TMode mode() const { return FMode; }
    void setMode(TMode mode) { FMode = mode; }
    QByteArray host() const { return FHost; }
    void setHost(const QByteArray& host) { FHost = host; }
    int port() const { return FPort; }
    void setPort(int port) { FPort = port; }
    bool isActive() const { return FIsActive; }
    TBaudRate baudRate() const { return FBaudRate; }
    // Stores the speed and sets the serial port to it.
    void SetBaudRate(TBaudRate rate);
    bool broadCast() const { return FBroadCast; }
    void setBroadCast(bool on) { FBroadCast = on; }
    TBroadCastScaleType broadCastScaleType() const { return FBroadCastScaleType; }
    void setBroadCastScaleType(TBroadCastScaleType type) { FBroadCastScaleType = type; }
    int broadCastInterval() const { return FBroadCastInterval; }
    void setBroadCastInterval(int ms) { FBroadCastInterval = qMax(0, ms); }
    int retryInterval() const { return FRetryInterval; }
    void setRetryInterval(int ms) { FRetryInterval = qMax(0, ms); }
    int retryCount() const { return FRetryCount; }
    void setRetryCount(int count) { FRetryCount = qBound(0, count, MaxRetryCount); }
    int debugTrace() const { return FDebugTrace; }
    void setDebugTrace(int trace) { FDebugTrace = trace; }

    // The data field of the next packet (first 256 bytes) and, after a read, of the reply.
    std::array<quint8, DataBlockSize>& dataBlock() { return FDataBlock; }
    const std::array<quint8, DataBlockSize>& dataBlock() const { return FDataBlock; }
    void clearDataBlock() { FDataBlock.fill(0); }
    // The first 256 bytes of the data block.
    QByteArray blockData() const;
    // Clears the data block and copies up to 256 bytes into it.
    void setBlockData(QByteArrayView data);

    std::array<TBroadcastEntry, BroadcastListSize>& broadcastList() { return FBroadcastList; }
    int broadcastCounter() const { return FBroadcastCounter; }
    // Sets the count of packets sent in this broadcast: a packet the scales do not count (the
    // flush) is taken back out.
    void setBroadcastCounter(qint32 count) { FBroadcastCounter = count; }

    // Packet layer. Transact takes a reply of either kind.
    bool SendPacket(int length = 261);
    bool RequestData();
    int Transact(const quint8* buffer, int length);
    int WaitReply(int timeoutMs);

    // Session operations; a false result leaves aborted() set.
    // Raises LinkError when the serial port cannot be opened.
    void OpenLink(bool open, const QByteArray& host, int port);
    bool Connect(qint32 scaleNo);
    bool ReadBlock(quint8 command, quint16 address);
    bool WriteBlock(quint8 command, quint16 address);
    bool Disconnect(qint32 scaleNo);
    bool StartProgramUpdate(quint16 value);
    bool FinishProgramUpdate(quint16 value);
    bool QueryBroadcastResult(int index);

    // Ends the wait in progress (from any thread) and makes every later wait end at once until
    // the next OpenLink(open) or clearStopRequest(): a stop is never lost between two packets.
    void Abort();
    bool aborted() const { return FAborted.load(); }
    bool stopRequested() const { return FStopRequested.load(); }
    void clearStopRequest() { FStopRequested.store(false); }
    bool checksumError() const { return FChecksumError; }
    const TFailure& lastFailure() const { return FLastFailure; }

    // The trace kept while debugTrace() is non-zero; saved as DEBUG.LOG in the trace folder
    // (the program folder unless set) after every UDP exchange and when the serial port closes.
    const QList<QByteArray>& traceLines() const { return FTrace; }
    void setTraceFolder(const QString& folder) { FTraceFolder = folder; }

    // The clock whose local time a connect sets on the scale.
    void setClock(std::function<QDateTime()> clock) { FClock = std::move(clock); }
    // Told the text of a socket-layer failure before it is raised ("Send exception" message box).
    void setSendExceptionHandler(std::function<void(const QString&)> handler) { FOnSendException = std::move(handler); }

private:
    // What a UDP exchange waits for.
    enum class Awaited { AnyReply, Acknowledgement, DataReply };
    // How one send of a UDP exchange ended: answered; a reply came that cannot be taken (too
    // short, a checksum error, empty); no reply in time; stopped.
    enum class Attempt { Answered, Rejected, TimedOut, Stopped };

    bool stopped() const { return FAborted.load() || FStopRequested.load(); }
    void resetReceiveState();
    void buildPacket(quint8 command, quint16 address, QByteArrayView data);
    void sendSerialFrame(const quint8* packet);
    int classifyReply() const;
    bool fail();
    void noteFailure(TFailure::Kind kind, int tries = 0);
    bool failWith(TFailure::Kind kind, int tries = 0);
    // The result of a failed serial attempt loop, after attempts + 1 frames.
    bool failSerial(int lastResult, int tries);
    DatagramLink& udp();
    int exchange(const quint8* buffer, int length, Awaited awaited);
    Attempt awaitReply(DatagramLink& link, Awaited awaited, const Transport::StopCheck& stopCheck);
    void expectLateReplies(int count);
    void dropLateReplies(DatagramLink& link, QDeadlineTimer until, const Transport::StopCheck& stopCheck);
    void trace(QByteArrayView line);
    void traceDump(QByteArrayView bytes);
    void saveTrace();

    QString FCommName;
    QString FSerialDevice;
    TMode FMode = tmCOM;
    QByteArray FHost;
    int FPort = 0;
    bool FIsActive = false;
    TBaudRate FBaudRate = tbr9600;
    bool FBroadCast = false;
    TBroadCastScaleType FBroadCastScaleType = tbs1024;
    int FBroadCastInterval = 200;
    int FRetryInterval = 800;
    int FRetryCount = 6;
    int FDebugTrace = 0;

    std::atomic<bool> FAborted { false };
    std::atomic<bool> FStopRequested { false };
    bool FChecksumError = false;

    std::array<quint8, DataBlockSize> FDataBlock {};
    std::array<quint8, DataBlockSize> FPacket {};
    std::array<quint8, DataBlockSize> FRequest {};
    ReplyCollector FCollector;
    QByteArray FDatagram;
    std::array<TBroadcastEntry, BroadcastListSize> FBroadcastList {};
    qint32 FBroadcastCounter = 0;

    QList<QByteArray> FTrace;
    QString FTraceFolder;
    std::function<QDateTime()> FClock;
    std::function<void(const QString&)> FOnSendException;

    TFailure FLastFailure;

    // The scale's replies that the last UDP exchange's sends may still bring (sends that were
    // not answered), and until when to wait for the first of them before the next packet goes
    // out to the same scale. A reply taken for an exchange that repeated its packet may be the
    // answer to an earlier send, so the later sends' replies can still come; they must never be
    // taken for the answer to the next packet.
    int FLateReplies = 0;
    QDeadlineTimer FLateReplyDeadline;
    QByteArray FUdpHost;
    int FUdpPort = 0;
    std::unique_ptr<DatagramLink> FUdp;
    bool FUdpHandlerSet = false;
    std::unique_ptr<SerialLine> FSerial;
};
