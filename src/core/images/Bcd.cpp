/*
 * Writes packed BCD and related fixed-width code fields into scale image buffers; encode and the
 * short case of putLfCode build on put.
 */
#include "Bcd.h"

#include <cstdlib>

namespace Bcd {

void put(char* out, int width, qint64 value)
{
    // Negating in unsigned arithmetic also covers the most negative qint64. Example: width 2 and
    // value 1234 give 0x12 0x34; digits beyond 2 × width are dropped.
    quint64 rest = value < 0 ? 0 - static_cast<quint64>(value) : static_cast<quint64>(value);
    for (int i = width - 1; i >= 0; --i) {
        const auto pair = static_cast<int>(rest % 100);
        rest /= 100;
        out[i] = static_cast<char>((pair / 10) * 16 + pair % 10);
    }
}

QByteArray encode(qint64 value, int width)
{
    QByteArray out(width, '\0');
    put(out.data(), width, value);
    return out;
}

void putItemCode(char* out, QByteArrayView itemCode)
{
    const QByteArrayView code = itemCode.first(std::min<qsizetype>(itemCode.size(), 10));
    for (int i = 0; i < 5; ++i)
        out[i] = 0;
    // Pairs are taken from the end of the code. An odd leading character fills a byte alone.
    // Example: "123" gives 00 00 00 01 23.
    qsizetype later = code.size() - 1;
    int target = 4;
    while (later >= 0) {
        const int laterCode = static_cast<unsigned char>(code[later]);
        if (later == 0) {
            out[target] = static_cast<char>((laterCode - 48) & 0xFF);
            break;
        }
        const int earlierCode = static_cast<unsigned char>(code[later - 1]);
        out[target] = static_cast<char>((laterCode + 16 * earlierCode - 48) & 0xFF);
        later -= 2;
        --target;
    }
}

void putLfCode(char* out, qint32 lfCode, int lfcodeLen)
{
    // Fewer than 7 characters in its decimal form (a minus sign counts as one).
    const bool short_ = lfCode >= 0 ? lfCode < 1000000 : lfCode > -100000;
    if (short_ && lfcodeLen < 7) {
        put(out, 3, lfCode);
        return;
    }
    // A negative or long PLU number keeps only the low 24 bits of its two's-complement value.
    const auto value = static_cast<quint32>(lfCode);
    out[0] = static_cast<char>((value >> 16) & 0xFF);
    out[1] = static_cast<char>((value >> 8) & 0xFF);
    out[2] = static_cast<char>(value & 0xFF);
}

} // namespace Bcd
