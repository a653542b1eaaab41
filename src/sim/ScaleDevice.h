#pragma once

#include "ScaleConfig.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QMap>

#include <functional>
#include <optional>

// What a simulated scale keeps, and what its state directory holds between runs.
struct ScaleData {
    // Blocks of 256 bytes written by the memory-map commands (0x00..0x0D): PLU records,
    // messages, fonts, label formats...; page reads and range clears work on them.
    QMap<quint16, QByteArray> memory;
    // Blocks of every other write command, by (command << 16 | address): the extended custom
    // barcodes (commands 90 and 91), price updates...
    QMap<quint32, QByteArray> blocks;
    // The function settings block: what command 0x6C reads and FUNCTION.USR writes.
    QByteArray functionBlock = QByteArray(256, '\0');
    // The factory parameter block (command 0x50); empty until one is written.
    QByteArray factoryParameters;
    // The firmware pages written in program update mode, by page number (32 on).
    QMap<quint16, QByteArray> programPages;
    // How many times the scale restarted after leaving update mode.
    int restarts = 0;
    // The security log page (page 0xFC): byte 103 is 0xA0 + number of entries.
    QByteArray securityLog;
    // The unread account: sale records of 128 bytes, oldest first. A scale read by page keeps
    // them two to a page in a ring of pages, from salesFirstPage on (a position in the ring).
    QList<QByteArray> sales;
    int salesFirstPage = 0;

    ScaleData();
    static quint32 blockKey(quint8 command, quint16 address) { return (quint32(command) << 16) | address; }
};

// A label scale as a pure state machine: one packet in, at most one reply out, no I/O.
//
// A fresh scale holds the function block of its configuration (the defaults when none is given).
// Program update: entering update mode restarts the scale into its loader (the PC connects again;
// a second enter in update mode only acknowledges), pages from 32 on are kept, pages of the
// loader (below 32) and pages outside update mode are refused, and leaving restarts the scale.
//
// It answers connects whose scale number (packed BCD) is its serial number, the default number
// 1234 or the number of the link address the packet came in on; it joins broadcasts (scale
// number 0) that list its serial number; any other connect is another scale's and is ignored.
// Outside a session every other packet is ignored; a packet with a bad checksum is refused.
class ScaleDevice
{
public:
    struct Reply {
        enum Kind { None, Acknowledge, Refusal, Data };
        Kind kind = None;
        QByteArray packet; // the 261-byte data reply
    };

    // The ring of account pages of scales that are read by page, two sale records to a page.
    // The unread pages run from the first unread one to the ring's end (the first area) and on
    // from the ring's start (the second area) when they wrap.
    static constexpr quint16 SalesRingBase = 0x2000;
    static constexpr int SalesRingPages = 1024;
    static constexpr quint16 SecurityLogPage = 0x00FC;
    static constexpr int SecurityLogSize = 256;

    explicit ScaleDevice(const ScaleConfig& config);

    // packet is a received packet (261 bytes when well-formed); linkNumber the scale number of
    // the address it arrived at (a UDP scale answers its own IP's number).
    Reply handle(QByteArrayView packet, std::optional<qint32> linkNumber = std::nullopt);

    // Whether a connect or broadcast query naming the default number 1234 is this scale's. On a
    // serial bus of several scales it is not: the number would name every one of them.
    void setAnswersDefaultNumber(bool answers) { FAnswersDefaultNumber = answers; }
    // Another scale on the same line was connected: this one's session ends without a reply.
    void leaveSession() { FConnected = false; }

    // Called with every accepted packet (valid, addressed to this scale) before it is processed.
    void setAcceptedHandler(std::function<void(const QByteArray&)> handler) { FOnAccepted = std::move(handler); }

    ScaleData& data() { return FData; }
    const ScaleData& data() const { return FData; }
    const ScaleConfig& config() const { return FConfig; }
    bool connected() const { return FConnected; }
    bool inBroadcast() const { return FInBroadcast; }
    bool inUpdateMode() const { return FUpdateMode; }
    // Packets counted in the current or last broadcast.
    int broadcastCount() const { return FBroadcastCount; }
    // The six BCD clock bytes (year, month, day, hour, minute, second) of the last connect.
    QByteArray clock() const { return FClock; }

    // The reply to a capability read (page request FF 0F 00), from the configuration.
    QByteArray capabilityData() const;
    // How many sale records the account holds at most; -1: no limit.
    static int salesCapacity(const ScaleConfig& config);

private:
    Reply connect(const QByteArray& packet, std::optional<qint32> linkNumber);
    Reply inSession(quint8 command, quint16 address, const QByteArray& data);
    Reply control(quint16 address, const QByteArray& data);
    Reply program(quint16 address, const QByteArray& data);
    Reply salesBlock(quint8 command, quint16 address);
    QByteArray page(int bank, quint16 page) const;
    void salePointers(quint16& s1, quint16& e1, quint16& s2, quint16& e2) const;
    // The page's place among the unread pages (0 for the first unread one); -1 for a page of the
    // ring that holds nothing unread, -2 for a page outside the ring.
    int unreadPageIndex(quint16 page) const;
    void markSalesRead(quint16 lastPage);
    // Whether this clear is one the scale refuses.
    bool refusesClear();
    bool isMine(QByteArrayView bcd, std::optional<qint32> linkNumber) const;
    void accept(const QByteArray& packet);
    Reply dataReply(quint8 command, quint16 address, const QByteArray& data) const;

    ScaleConfig FConfig;
    ScaleData FData;
    bool FConnected = false;
    bool FInBroadcast = false;
    bool FUpdateMode = false;
    bool FAnswersDefaultNumber = true;
    int FBroadcastCount = 0;
    int FRefusedClears = 0;
    QByteArray FClock;
    std::function<void(const QByteArray&)> FOnAccepted;
};
