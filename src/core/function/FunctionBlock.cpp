/*
 * Converts between the keys of a SYSTEM.CFG section and a scale's 256-byte function block.
 * buildPacket starts from a zeroed 261-byte packet and adds the command and address header and the
 * BCD clock. Next come each key of FunctionKeys::all() at its offset, three fixed bytes and the
 * custom barcode elements, and a 16-bit checksum closes it. applyBlock runs the same key list the
 * other way and writes every value into section "Default" and the barcode section in one batch.
 * defaultBlock is buildPacket run against an empty settings file. Key offsets count from the block
 * start, and put/add add DataOffset to them.
 */
#include "FunctionBlock.h"

#include "FunctionCodes.h"
#include "FunctionKeys.h"

#include "config/IniFile.h"
#include "config/SystemSettings.h"
#include "config/TextRules.h"
#include "link/ScaleNumber.h"

namespace FunctionBlock {

namespace {

using FunctionKeys::FlagRead;
using FunctionKeys::Key;
using FunctionKeys::Kind;

// These block offsets are bytes the key table does not set: a mode byte and two constants.
constexpr int kDoubleByteModeOffset = 58;
constexpr int kConstant56Offset = 65;
constexpr int kConstant1Offset = 96;

// Values are cut to their low byte; the arithmetic before the cut is unsigned so that any
// integer a settings file holds wraps instead of overflowing.
quint32 bits(int value)
{
    return static_cast<quint32>(value);
}

// DataOffset skips the command and the two address bytes. Only the low byte is stored, so a value
// of 0x1234 becomes 0x34.
void put(QByteArray& data, int blockOffset, quint32 value)
{
    data[DataOffset + blockOffset] = static_cast<char>(value & 0xFF);
}

// Adds onto the byte already there, so several keys can share one byte (option bits, nibbles). The
// result wraps modulo 256, and this works only because the packet starts zeroed.
void add(QByteArray& data, int blockOffset, quint32 value)
{
    put(data, blockOffset, static_cast<quint8>(data[DataOffset + blockOffset]) + value);
}

// Reads the key from the chosen section and writes its byte(s) at the key's offset.
// DecimalPosition takes its default from settings, not from the key.
void encodeKey(QByteArray& data, const Key& key, const IniFile& ini, const QByteArray& section,
               const SystemSettings& settings)
{
    const int o = key.offset;
    switch (key.kind) {
    case Kind::Integer:
        put(data, o, bits(ini.readInteger(section, key.name, key.fallback)));
        break;
    // Stored as value + 9, so the heat time default -6 becomes 3; decodeKey subtracts the 9 again.
    case Kind::PlusNine:
        put(data, o, bits(ini.readInteger(section, key.name, key.fallback)) + 9);
        break;
    case Kind::DecimalPosition:
        put(data, o, bits(ini.readInteger(section, key.name, settings.DecimalPosition)));
        break;
    case Kind::Flag:
        put(data, o, ini.readBool(section, key.name, key.fallback != 0) ? key.trueByte : key.falseByte);
        break;
    // When settings.LockTareFlag is set, the false byte is always written, whatever the file says.
    case Kind::TareLock:
        put(data, o, !settings.LockTareFlag && ini.readBool(section, key.name, key.fallback != 0) ? key.trueByte
                                                                                                   : key.falseByte);
        break;
    case Kind::Password: {
        const QByteArray bcd = FunctionCodes::PasswordToBCD(FunctionCodes::passwordValue(ini.readString(section, key.name)));
        put(data, o, static_cast<quint8>(bcd[0]));
        put(data, o + 1, static_cast<quint8>(bcd[1]));
        break;
    }
    // The thirteen bits are split seven and six. For example, 1042 gives 1042 & 0x7F = 18 in the
    // first byte and (1042 >> 7) & 0x3F = 8 in the second.
    case Kind::WeightUnits: {
        const quint32 units = bits(ini.readInteger(section, key.name, key.fallback));
        put(data, o, units & 0x7F);
        put(data, o + 1, (units >> 7) & 0x3F);
        break;
    }
    // Big-endian, high byte first: 1536 is stored as 6, 0. The text is parsed with the key's
    // fallback when it is not a number.
    case Kind::AdValue: {
        const quint32 value = bits(TextRules::toIntDef(ini.readString(section, key.name), key.fallback));
        put(data, o, value >> 8);
        put(data, o + 1, value);
        break;
    }
    case Kind::AdAdjust:
        put(data, o, bits(TextRules::toIntDef(ini.readString(section, key.name), key.fallback)));
        break;
    // The four bytes of the converted address go most significant first.
    case Kind::ServerIp: {
        const auto address = static_cast<quint32>(
            AddressToScaleNo(ini.readString(section, key.name, FunctionKeys::DefaultServerIp), true));
        for (int i = 0; i < 4; ++i)
            put(data, o + i, address >> (24 - 8 * i));
        break;
    }
    // For OptionBit the key's fallback field is its bit mask. It is added only when the key reads
    // true, and a missing key counts as false.
    case Kind::OptionBit:
        if (ini.readBool(section, key.name, false))
            add(data, o, key.fallback);
        break;
    case Kind::LowNibble:
        add(data, o, bits(ini.readInteger(section, key.name, key.fallback)));
        break;
    // Shifts the value into the top four bits. A LowNibble key at the same offset adds the low
    // four, so high 2 with low 3 gives 0x23.
    case Kind::HighNibble:
        add(data, o, 16 * bits(ini.readInteger(section, key.name, key.fallback)));
        break;
    case Kind::LabelType:
        put(data, o, FunctionCodes::labelTypeCode(ini.readString(section, key.name)));
        break;
    }
}

// The final false covers a read value the switch does not list.
bool readFlag(const Key& key, quint8 byte)
{
    switch (key.read) {
    case FlagRead::IsOne:
        return byte == 1;
    case FlagRead::IsZero:
        return byte == 0;
    case FlagRead::NonZero:
        return byte != 0;
    }
    return false;
}

// Always writes to "Default", whichever section the block was built from, and returns whether the
// write succeeded.
bool decodeKey(IniFile& ini, const Key& key, QByteArrayView block)
{
    const QByteArrayView section(DefaultSection);
    const auto at = [&block](int offset) { return static_cast<quint8>(block[offset]); };
    const int o = key.offset;
    switch (key.kind) {
    case Kind::Integer:
    case Kind::DecimalPosition:
        return ini.writeInteger(section, key.name, at(o));
    case Kind::PlusNine:
        return ini.writeInteger(section, key.name, at(o) - 9);
    case Kind::Flag:
    case Kind::TareLock:
        return ini.writeBool(section, key.name, readFlag(key, at(o)));
    case Kind::Password:
        return ini.writeString(section, key.name, FunctionCodes::BCDToPassword(at(o), at(o + 1)));
    // The reverse of the encoding: 18 + (8 & 0x3F) * 128 = 1042.
    case Kind::WeightUnits:
        return ini.writeInteger(section, key.name, at(o) + (at(o + 1) & 0x3F) * 128);
    case Kind::AdValue:
        return ini.writeString(section, key.name, QByteArray::number(at(o) * 256 + at(o + 1)));
    case Kind::AdAdjust:
        return ini.writeString(section, key.name, QByteArray::number(at(o)));
    case Kind::ServerIp:
        return ini.writeString(section, key.name,
                               QByteArray::number(at(o)) + '.' + QByteArray::number(at(o + 1)) + '.'
                                   + QByteArray::number(at(o + 2)) + '.' + QByteArray::number(at(o + 3)));
    // True when any bit of the key's mask is set in the byte.
    case Kind::OptionBit:
        return ini.writeBool(section, key.name, (at(o) & key.fallback) != 0);
    case Kind::LowNibble:
        return ini.writeInteger(section, key.name, at(o) & 0x0F);
    case Kind::HighNibble:
        return ini.writeInteger(section, key.name, at(o) >> 4);
    case Kind::LabelType:
        return ini.writeString(section, key.name, FunctionCodes::labelTypeText(at(o)));
    }
    return false;
}

} // namespace

// Falls back to "Default" in three cases: no scale section is named, the global "Use Same Setting"
// is on, or the named section has no keys.
QByteArray chooseSection(const IniFile& ini, const QByteArray& scaleSection)
{
    if (scaleSection.isEmpty() || ini.readBool("TESSRA", "Use Same Setting", false)
        || ini.keyNames(scaleSection).isEmpty())
        return QByteArray(DefaultSection);
    return scaleSection;
}

QByteArray buildPacket(const SystemSettings& settings, const QByteArray& section, bool factory, const QDateTime& now,
                       const TCustomBarcode& barcode)
{
    // Zero-filled, so add() starts from 0 and any byte nothing sets stays 0.
    QByteArray data(PacketSize, '\0');
    data[0] = static_cast<char>(factory ? FactoryCommand : Command);
    // The block address is stored low byte first.
    data[1] = static_cast<char>(BlockAddress & 0xFF);
    data[2] = static_cast<char>(BlockAddress >> 8);

    const QDate date = now.date();
    const QTime time = now.time();
    // Block bytes 0..4 hold day, month, two-digit year, hour and minute, each packed as BCD.
    const int clock[] = { date.day(), date.month(), date.year() % 100, time.hour(), time.minute() };
    for (int i = 0; i < 5; ++i)
        put(data, i, FunctionCodes::BintoByteBCD(clock[i]));

    const IniFile& ini = *settings.SettingsFile;
    for (const Key& key : FunctionKeys::all())
        encodeKey(data, key, ini, section, settings);
    // Written after the key loop, so these bytes win over any key that shares their offsets.
    put(data, kDoubleByteModeOffset, settings.FullCode ? 1 : 0);
    put(data, kConstant56Offset, 0x56);
    put(data, kConstant1Offset, 1);

    // The barcode bytes replace the block from CustomBarcodeOffset onward and come after the keys,
    // so they override any key byte in that range.
    const QByteArray elements = barcode.encode(BarcodeElementTable::fromSettings(settings));
    data.replace(DataOffset + CustomBarcodeOffset, elements.size(), elements);

    // The checksum is the sum of the first 259 bytes modulo 65536, stored low byte first in the
    // last two bytes.
    quint16 sum = 0;
    for (int i = 0; i < PacketSize - 2; ++i)
        sum += static_cast<quint8>(data[i]);
    data[PacketSize - 2] = static_cast<char>(sum & 0xFF);
    data[PacketSize - 1] = static_cast<char>(sum >> 8);
    return data;
}

QByteArray defaultBlock()
{
    SystemSettings defaults;
    // A settings file without a path reads as empty: every key takes its default.
    defaults.SettingsFile = std::make_shared<IniFile>(QString());
    // The invalid QDateTime only affects the clock bytes, which the next line zeroes. mid takes
    // the 256 block bytes that follow the header.
    QByteArray block = buildPacket(defaults, DefaultSection, false, QDateTime(), TCustomBarcode()).mid(DataOffset, BlockSize);
    block.replace(0, 5, QByteArray(5, '\0'));
    return block;
}

bool applyBlock(const SystemSettings& settings, QByteArrayView block, TCustomBarcode* barcode)
{
    // The size check happens before anything is touched, so a wrong-sized block leaves the file
    // unchanged.
    if (block.size() != BlockSize)
        return false;
    IniFile& ini = *settings.SettingsFile;
    const TCustomBarcode decoded = TCustomBarcode::decode(block.sliced(CustomBarcodeOffset, TCustomBarcode::Size),
                                                          BarcodeElementTable::fromSettings(settings));
    // All key writes go into one batch, and the result of the commit is folded into the return
    // value.
    ini.beginBatch();
    bool written = true;
    for (const Key& key : FunctionKeys::all())
        written = decodeKey(ini, key, block) && written;
    written = decoded.writeIni(ini, BarcodeSection) && written;
    written = ini.commitBatch() && written;
    // The decoded barcode is handed back even when saving failed.
    if (barcode)
        *barcode = decoded;
    return written;
}

} // namespace FunctionBlock
