#pragma once

#include "CustomBarcode.h"

#include "link/ScaleCommands.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>

class IniFile;
struct SystemSettings;

// The function settings block of a scale: FUNCTION.USR built from a SYSTEM.CFG section, and a
// block read back from a scale turned into the keys of section "Default".
namespace FunctionBlock {

constexpr int BlockSize = 256;
// FUNCTION.USR is one packet: command, block address (2 bytes), the block, checksum (2 bytes).
constexpr int PacketSize = 261;
constexpr int DataOffset = 3;
constexpr quint8 Command = ScaleCommand::ControlCommand;
constexpr quint8 FactoryCommand = 0x54;
constexpr int BlockAddress = ScaleCommand::WriteFunctions;
constexpr int CustomBarcodeOffset = 75;
inline constexpr char DefaultSection[] = "Default";
inline constexpr char BarcodeSection[] = "Set BarCode";

// The section whose keys make a scale's block: "Default" when no name is given, when
// [TESSRA] "Use Same Setting" is on or when the named section holds no key; else the named one.
QByteArray chooseSection(const IniFile& ini, const QByteArray& scaleSection);

// The 261 bytes of FUNCTION.USR from the keys of section (already chosen), the clock value now
// and the custom barcode.
QByteArray buildPacket(const SystemSettings& settings, const QByteArray& section, bool factory, const QDateTime& now,
                       const TCustomBarcode& barcode);

// The block of a scale whose settings were never changed: every key at the default FUNCTION.USR
// gives it, no custom barcode, the clock bytes 0.
QByteArray defaultBlock();

// Writes every key of a 256-byte block to section "Default" and the decoded custom barcode to
// "Set BarCode", in one save. Returns the decoded barcode in *barcode; false for a block that is
// not 256 bytes and when the file could not be saved (nothing was changed then).
bool applyBlock(const SystemSettings& settings, QByteArrayView block, TCustomBarcode* barcode);

} // namespace FunctionBlock
