#pragma once

#include <QtGlobal>

#include <span>

// The keys of a function settings section and where each sits in the 256-byte parameter block.
namespace FunctionKeys {

enum class Kind {
    Integer, // INI integer, its low 8 bits
    PlusNine, // INI integer + 9; reads back as byte - 9
    DecimalPosition, // as Integer, with [Decimal] "Position" as the default
    Flag, // INI boolean as trueByte / falseByte
    TareLock, // Flag, forced to falseByte while [Default] "LockTareFlag" is on
    Password, // four digits as text, two BCD bytes
    WeightUnits, // 13 unit bits: bits 0..6 in one byte, bits 7..12 in the next
    AdValue, // number as text, 16 bits high byte first
    AdAdjust, // number as text, one byte
    ServerIp, // dotted IPv4 text, 32 bits most significant byte first
    OptionBit, // one bit (mask) of a byte shared by four keys
    LowNibble, // integer added to the byte
    HighNibble, // integer times 16 added to the byte
    LabelType, // label type code text
};

// How a flag reads back from the byte a scale returns.
enum class FlagRead {
    IsOne, // true only for the byte 1
    IsZero, // true for the byte 0
    NonZero, // true for any byte but 0
};

struct Key {
    const char* name;
    int offset; // in the 256-byte block; the file offset is 3 more
    Kind kind;
    int fallback = 0; // default value: integer, 0/1 for flags, the password number; the mask for OptionBit
    quint8 trueByte = 1;
    quint8 falseByte = 0;
    FlagRead read = FlagRead::IsOne;
};

// Every key of the block, in block order.
std::span<const Key> all();

// The default "Server IP": the PC on the shop's private network that the scales report to.
inline constexpr char DefaultServerIp[] = "192.168.1.100";
// What "AD value" takes when its text is not a number.
constexpr int DefaultAdValue = 16000;

} // namespace FunctionKeys
