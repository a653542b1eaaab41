#pragma once

#include "ScaleCommands.h"

#include <QByteArray>
#include <QStringList>

class StatusLines;
class TPBusComm;

// What the capability read learnt about the scale read last; the download and upload workflows
// size their images and choose their commands by it.
struct ScaleCapabilities {
    enum PluClass { Plu1024 = 0, Plu5120 = 1, PluNoLimit = 2 };
    // 0: 197 messages, 1: 1221, 2: 20000, 3: the scale's model byte is 2.
    enum MessageClass { Messages197 = 0, Messages1221 = 1, Messages20000 = 2, MessagesModel2 = 3 };

    static constexpr int DefaultNameWidth = 36;

    int pluClass = Plu1024;
    int messageClass = Messages197;
    QByteArray scaleKind = "LS"; // "LB", "LS" or "LP"
    int fontType = 0;
    bool messageCountReported = false; // set by the first scale that reports one, never cleared
    int messageCount = 0;
    int nameWidth = DefaultNameWidth;
    // Passed to the label extractor: row width (0: 72-byte rows, 1: 56-byte rows), the second
    // flag (bit 0 of byte 23 on "LP" scales, else 1) and the third (byte 24 is 0xAC).
    int labelFlag1 = 0;
    int labelFlag2 = 0;
    bool labelFlag3 = false;
    int lfzkCharLimit = 0;
    // Read by the download right after the capabilities; 0 when the read failed (the scale then
    // counts as an old one). Kept for the workflows that do not read it.
    int firmwareNumber = 0;
};

// The capability request: command 0x0E, address 3 (a memory page read) with data FF 0F 00.
constexpr quint8 CapabilityCommand = ScaleCommand::ControlCommand;
constexpr quint16 CapabilityAddress = ScaleCommand::ReadPage;
QByteArray capabilityRequest();

// Takes a capability reply's 256 data bytes into caps and returns the status lines it gives.
// lfzkTableSize is the number of characters in the LFZK character table.
QStringList applyCapabilityReply(const QByteArray& data, ScaleCapabilities& caps, int lfzkTableSize);

// Reads the capabilities on an open session (ReadCapabilities): name width back to 36, the
// request, and on success the reply taken into caps with its lines added to status. On failure
// caps keep their values and the result is false.
bool ReadCapabilities(TPBusComm& link, ScaleCapabilities& caps, StatusLines& status, int lfzkTableSize);
