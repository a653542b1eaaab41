/*
 * Fills the 64-byte slot of one PLU: write clears the slot, leaves it all zero for a PLU equal to
 * a default TPlu, then lays out the name area in bytes 0–35 and the fixed fields from byte 36 on,
 * as BCD or as single bytes. The name area's length and its trailing bytes depend on the settings,
 * tested in a fixed order: the "SRI LANKA" language code, recommended days, discount decimal
 * point, then a target name width other than NameAreaSize. Under the Chinese language code, and
 * only when codeFor is set, the padded name's double-byte characters are replaced in place by the
 * codes codeFor returns.
 */
#include "PluSlot.h"

#include "Bcd.h"
#include "DataText.h"
#include "ImageSettings.h"
#include "ImageTarget.h"
#include "WeightUnits.h"

#include <cmath>
#include <cstring>

namespace PluSlot {

namespace {

// Added before truncating so that a product landing just under a whole number, such as
// 2899.9999999999995, still truncates to 2900.
constexpr double kEpsilon = 0.0000001;

// sign × truncate(|value| + 0.0000001): reals that are meant to be whole stay whole.
qint64 signedTruncate(double value)
{
    // The epsilon is added to the magnitude, so negative values are nudged away from zero as well:
    // -2.9999999999 gives 3 before the sign and -3 after it.
    const qint64 magnitude = DataText::truncate(std::fabs(value) + kEpsilon);
    return value < 0 ? -magnitude : magnitude;
}

// The name padded with spaces to length bytes; under the Chinese language code a double-byte
// character that would not fit is dropped rather than cut in half.
void putName(char* out, int length, const QByteArray& name, bool doubleByte)
{
    // The whole area is filled with spaces first, so a short or empty name leaves trailing spaces
    // and no terminator is written.
    std::memset(out, ' ', static_cast<size_t>(length));
    if (!doubleByte) {
        std::memcpy(out, name.constData(), static_cast<size_t>(std::min<qsizetype>(name.size(), length)));
        return;
    }
    qsizetype i = 0;
    while (i < name.size()) {
        // A byte above 128 counts as a lead byte only when a partner follows it. With length 30
        // and a lead byte at 29, width 2 makes 31 > 30, so the loop stops and byte 29 stays a
        // space.
        const bool lead = doubleByte && static_cast<unsigned char>(name[i]) > 128 && i + 1 < name.size();
        const qsizetype width = lead ? 2 : 1;
        if (i + width > length)
            break;
        std::memcpy(out + i, name.constData() + i, static_cast<size_t>(width));
        i += width;
    }
}

// Copies count bytes of code starting at from and writes zero past its end. A 7-byte code read
// from 5 gives two bytes, then three zeros.
void putRawCode(char* out, const QByteArray& code, qsizetype from, int count)
{
    for (int k = 0; k < count; ++k)
        out[k] = (from + k < code.size()) ? code[from + k] : '\0';
}

// Returns with the area still zeroed when the name is empty. Each branch writes its extra bytes at
// or past its chosen length, and the name goes only into the first length bytes, so the two never
// overlap.
void putNameArea(char* slot, const TPlu& plu, const ImageSettings& settings, const ImageTarget& target, const CodeFor& codeFor)
{
    if (plu.name.isEmpty())
        return;
    const bool chinese = settings.chinese();
    int length = NameAreaSize;
    if (settings.languageCode == "SRI LANKA") {
        length = 30;
        putRawCode(slot + 30, plu.itemCode, 0, 5);
        slot[35] = 1;
    } else if (settings.isShowRecomdays) {
        length = 34;
        // High byte plus 160, kept to one byte, at 34 and low byte at 35. For example, 300 days
        // gives 161 and 44.
        slot[34] = static_cast<char>(((plu.recommendedDays >> 8) + 160) & 0xFF);
        slot[35] = static_cast<char>(plu.recommendedDays & 0xFF);
    } else if (settings.isShowDisDecPoint) {
        length = 31;
        // Second rebate × 10000 as three little-endian bytes: 1.25 gives 12500, which is stored as
        // 0xD4, 0x30, 0x00.
        const qint64 second = signedTruncate(plu.secondRebate * 10000);
        slot[31] = static_cast<char>(second & 0xFF);
        slot[32] = static_cast<char>((second >> 8) & 0xFF);
        slot[33] = static_cast<char>((second >> 16) & 0xFF);
        double whole = 0;
        // Only the rebate's fractional part is stored here, high byte first; write puts the whole
        // part at byte 40. For example, 12.5 gives 5000.
        const qint64 fraction = signedTruncate(std::modf(plu.rebate, &whole) * 10000);
        slot[34] = static_cast<char>((fraction >> 8) & 0xFF);
        slot[35] = static_cast<char>(fraction & 0xFF);
    } else if (target.nameWidth != NameAreaSize) {
        length = 30;
        slot[30] = static_cast<char>(0xFF);
    }
    putName(slot, length, plu.name, chinese);
    // The threshold 128 matches the lead-byte test putName used, and the whole length is scanned,
    // padding included.
    if (chinese && codeFor)
        encodeDoubleBytes(slot, length, 128, codeFor);
}

} // namespace

// After replacing a pair the extra ++i skips its second byte, so a trail byte above the threshold
// is never taken as a new lead.
void encodeDoubleBytes(char* text, qsizetype size, int leadAbove, const CodeFor& codeFor)
{
    for (qsizetype i = 0; i + 1 < size; ++i) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead <= leadAbove)
            continue;
        const auto character = static_cast<quint16>(lead * 256 + static_cast<unsigned char>(text[i + 1]));
        const quint16 code = codeFor(character);
        text[i] = static_cast<char>(code >> 8);
        text[i + 1] = static_cast<char>(code & 0xFF);
        ++i;
    }
}

// Type 4 gives 32, types above 4 give type × 32 and lower types give type × 64; tolerance is then
// added and the low byte kept. Type 2 with tolerance 5 gives 133; type 5 with tolerance 3 gives
// 163.
quint8 packageByte(qint32 packageType, qint32 tolerance)
{
    qint64 bits = 0;
    if (packageType == 4)
        bits = 32;
    else if (packageType > 4)
        bits = qint64(packageType) * 32;
    else
        bits = qint64(packageType) * 64;
    return static_cast<quint8>((bits + tolerance) & 0xFF);
}

// Clearing first also zeroes every byte that no branch below writes.
void write(char* slot, const TPlu& plu, const ImageSettings& settings, const ImageTarget& target, const CodeFor& codeFor)
{
    std::memset(slot, 0, Size);
    static const TPlu empty;
    if (plu == empty)
        return;
    putNameArea(slot, plu, settings, target, codeFor);
    Bcd::putLfCode(slot + 36, plu.lfCode, settings.lfcodeLen);
    slot[39] = static_cast<char>(plu.labelType);
    // Byte 40 holds the rebate's whole part, low byte only.
    slot[40] = static_cast<char>(signedTruncate(plu.rebate) & 0xFF);
    Bcd::put(slot + 41, 1, plu.department);
    slot[42] = static_cast<char>(plu.barcodeType & 0xFF);
    Bcd::put(slot + 43, 4, plu.unitPrice);
    // Unit flags go in the high nibble and the weight unit in the low one: flags 1 with unit 2
    // gives 18.
    slot[47] = static_cast<char>((qint64(plu.unitFlags) * 16 + plu.weightUnit) & 0xFF);
    // Shelf time is stored as a 15-bit magnitude, with bit 15 marking a negative value, low byte
    // first. For example, -10 gives 0x800A, stored as 0x0A, 0x80.
    quint32 shelf = static_cast<quint32>(plu.shelfTime) & 0x7FFF;
    if (plu.shelfTime < 0)
        shelf = (static_cast<quint32>(-qint64(plu.shelfTime)) & 0x7FFF) | 0x8000;
    slot[48] = static_cast<char>(shelf & 0xFF);
    slot[49] = static_cast<char>(shelf >> 8);
    slot[50] = static_cast<char>(plu.messageNumber & 0xFF);
    slot[51] = static_cast<char>(settings.useMessage2 ? plu.secondMessageNumber : (plu.messageNumber >> 8) & 0xFF);
    // Package weight and tare are multiplied by the weight unit's factor and passed through
    // DataText::roundEven before they are stored.
    const int factor = WeightUnits::unit(plu.weightUnit).factor;
    Bcd::put(slot + 52, 3, DataText::roundEven(factor * plu.packageWeight));
    slot[55] = static_cast<char>(packageByte(plu.packageType, plu.tolerance));
    const qint64 tare = DataText::roundEven(factor * plu.tare);
    if (settings.isShowIce) {
        // Tare fills the low bits and the ice percentage in tenths is added in steps of 16384,
        // giving three little-endian bytes. Tare 500 with 2.5% gives 500 + 25 × 16384 = 410100.
        const quint64 value = static_cast<quint64>(tare) + static_cast<quint64>(DataText::roundEven(plu.icePercentage * 10)) * 16384u;
        slot[56] = static_cast<char>(value & 0xFF);
        slot[57] = static_cast<char>((value >> 8) & 0xFF);
        slot[58] = static_cast<char>((value >> 16) & 0xFF);
    } else {
        Bcd::put(slot + 56, 3, tare);
    }
    // Under "SRI LANKA" the item code's bytes 5–9 go here; bytes 0–4 went to bytes 30–34 of the
    // name area.
    if (settings.languageCode == "SRI LANKA")
        putRawCode(slot + 59, plu.itemCode, 5, 5);
    else
        Bcd::putItemCode(slot + 59, plu.itemCode);
}

} // namespace PluSlot
