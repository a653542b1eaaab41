#pragma once

#include <QtGlobal>

// The command bytes and control functions a scale understands. A packet's command byte says what
// its block address means: for ControlCommand the address selects a control function, for the
// memory commands it is the 256-byte block to write or read.
namespace ScaleCommand {

// Session control: connect, disconnect, page reads, clears, counters; the address picks the function.
constexpr quint8 ControlCommand = 0x0E;
// Program update mode of the scale firmware (see ProgramUpdate.h).
constexpr quint8 ProgramCommand = 0x0F;
// The factory parameter block (block address 0).
constexpr quint8 FactoryParametersCommand = 0x50;
// Reads the scale's function settings block (block address 0).
constexpr quint8 ReadFunctionsCommand = 0x6C;

// Control functions: the block address of a ControlCommand packet.
enum ControlFunction : quint16 {
    Connect = 1,
    Disconnect = 2,
    ReadPage = 3,
    ClearRange = 4,
    PriceUpdate = 6,
    ClearSales = 7,
    Firmware = 16,
    WriteFunctions = 20,
    BroadcastResult = 21,
    SalesPointers = 22,
    MarkSalesRead = 23,
    Flush = 34,
    SalesCount = 128,
};

} // namespace ScaleCommand
