/*
 * Describes the parameter block as one fixed table. Each entry names an INI key and gives its byte
 * offset, its encoding (Kind), its default and, for flags, its stored bytes and read rule. The
 * small helpers fill the common shapes and leave the rest to Key's member defaults. all() exposes
 * the table for the code that reads and writes the block.
 */
#include "FunctionKeys.h"

#include "FunctionCodes.h"

namespace FunctionKeys {

namespace {

Key flag(const char* name, int offset, bool fallback)
{
    // Relies on the member defaults: true is byte 1, false is byte 0, and only byte 1 reads back
    // as true.
    return { name, offset, Kind::Flag, fallback ? 1 : 0 };
}

// A flag the block holds as 0 when true and 1 when false.
Key inverted(const char* name, int offset, bool fallback)
{
    // fallback is still the INI default, so a key that defaults to true has fallback 1 even though
    // its true byte is 0.
    return { name, offset, Kind::Flag, fallback ? 1 : 0, 0, 1, FlagRead::IsZero };
}

Key integer(const char* name, int offset, int fallback)
{
    return { name, offset, Kind::Integer, fallback };
}

Key password(const char* name, int offset)
{
    // fallback holds FunctionCodes::DefaultPassword, the number a non-numeric password text turns
    // into.
    return { name, offset, Kind::Password, FunctionCodes::DefaultPassword };
}

// Entries are in ascending offset order, and offsets no entry names are not described by any key.
// Multi-byte values span the following offsets: a unit flag at 15-16, AD value at 18-19, two bytes
// per password, Server IP at 67-70. Bytes 102-104 are each split into four OptionBit masks, and
// byte 105 is shared by a low and a high nibble. 8191 is 0x1FFF, all thirteen unit bits. "Power on
// Auto Print" writes 0x00 for true and 0xAA for false, and reads true only from 0.
const Key kKeys[] = {
    integer("Package torlance", 5, 5),
    { "Heat time", 6, Kind::PlusNine, -6 },
    inverted("Print Background", 7, true),
    flag("Only PluKey can be used", 8, false),
    { "Align", 9, Kind::PlusNine, -2 },
    integer("Label type", 10, 6),
    integer("Paper type", 11, 0),
    integer("Date format", 12, 0),
    { "Print weight unit of unit price", 13, Kind::Flag, 1, 1, 0, FlagRead::NonZero },
    flag("Print weight unit of weight", 14, true),
    { "Weight unit flag", 15, Kind::WeightUnits, 8191 },
    { "Decimal position", 17, Kind::DecimalPosition },
    { "AD value", 18, Kind::AdValue, DefaultAdValue },
    { "Adjust AD value", 20, Kind::AdAdjust, 0 },
    flag("Lock system function", 21, false),
    flag("Lock account function", 22, false),
    flag("Lock discount function", 23, false),
    flag("Lock PLU edit function", 24, false),
    integer("Total price precision", 25, 2),
    integer("Barcode type", 26, 0),
    password("UnLock system password", 27),
    password("UnLock account password", 29),
    password("UnLock discount password", 31),
    password("UnLock PLU edit password", 33),
    flag("Print Time", 35, false),
    integer("Rounding", 36, 5),
    integer("Year format", 37, 0),
    integer("Print speed", 38, 0),
    flag("Use extended hotkey", 39, false),
    inverted("Print rebate mark", 40, true),
    flag("Lock change price function", 41, false),
    password("UnLock change price password", 42),
    flag("Use original price", 44, false),
    flag("Print quantity", 45, false),
    integer("Message1", 46, 0),
    integer("Message2", 47, 0),
    integer("18-Barcode", 48, 0),
    integer("Account type", 49, 0),
    integer("Print direction", 50, 0),
    integer("Horizontal offset", 51, 0),
    inverted("Update time", 52, true),
    inverted("Anti-wind", 53, true),
    { "Lock tare function", 54, Kind::TareLock, 0 },
    password("UnLock tare password", 55),
    inverted("Auto Name Width", 59, true),
    integer("Display darkness", 60, 0),
    flag("Total price discount", 61, false),
    flag("Use new shelf mode", 62, false),
    integer("Back step", 63, 0),
    flag("Lock price", 64, false),
    flag("Rebate to 23 department", 66, false),
    { "Server IP", 67, Kind::ServerIp },
    { "Use Ext Shelf Time", 73, Kind::Flag, 1, 1, 0, FlagRead::NonZero },
    integer("Sale date adjust", 74, 0),
    integer("Allow print zero weight", 81, 0),
    flag("Use Message2", 83, false),
    flag("Allow zero price Rejigger", 90, true),
    integer("All PLU Barcode Type", 93, 0),
    flag("Prohibit printing EAN-13 code", 94, false),
    flag("Non print after enter price", 95, false),
    { "Power on Auto Print", 97, Kind::Flag, 0, 0x00, 0xAA, FlagRead::IsZero },
    { "Power on PaperCoverPrn", 98, Kind::Flag, 1, 0x01, 0x55, FlagRead::IsOne },
    flag("DispUnitItem", 99, true),
    integer("LcdBackGround", 100, 4),
    flag("Long Press ChangePrice", 101, true),
    { "ChkSYS_66_12", 102, Kind::OptionBit, 0x02 },
    { "ChkSYS_66_34", 102, Kind::OptionBit, 0x08 },
    { "ChkSYS_66_56", 102, Kind::OptionBit, 0x20 },
    { "ChkSYS_66_78", 102, Kind::OptionBit, 0x80 },
    { "ChkSYS_67_12", 103, Kind::OptionBit, 0x02 },
    { "ChkSYS_67_34", 103, Kind::OptionBit, 0x08 },
    { "ChkSYS_67_56", 103, Kind::OptionBit, 0x20 },
    { "ChkSYS_67_78", 103, Kind::OptionBit, 0x80 },
    { "ChkSYS_68_12", 104, Kind::OptionBit, 0x02 },
    { "ChkSYS_68_34", 104, Kind::OptionBit, 0x08 },
    { "ChkSYS_68_56", 104, Kind::OptionBit, 0x20 },
    { "ChkSYS_68_78", 104, Kind::OptionBit, 0x80 },
    { "Enable BarCodeType", 105, Kind::LowNibble, 0 },
    { "Enable LabelType", 105, Kind::HighNibble, 0 },
    integer("All PCS BarCodeType", 106, 0),
    { "All weight LabelType", 107, Kind::LabelType },
    { "All PCS LabelType", 108, Kind::LabelType },
    integer("Sleep Times", 109, 0),
    integer("Number of copies", 110, 0),
    integer("Tick Align", 111, 0),
};

} // namespace

// The span views the static table, so it stays valid for the whole program run.
std::span<const Key> all()
{
    return kKeys;
}

} // namespace FunctionKeys
