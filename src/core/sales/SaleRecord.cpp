/*
 * Turns one 128-byte sale record from a scale into a TNewAccount and judges whether to keep it.
 * decode first reads the fields every layout shares (user, PLU number, prices, unit, weight and
 * name) through decodeCommon, then reads the chosen layout's own fields at fixed offsets.
 * layoutFor picks that layout, and isTaken and isBlank judge records and page slots. Numbers are
 * packed BCD, 16- or 24-bit big-endian, or single bytes, and no field can make decoding fail.
 */
#include "SaleRecord.h"

#include "AccountTime.h"

#include "images/WeightUnits.h"

#include <cstring>

namespace {

constexpr int NameOffset = 32;
constexpr int NameField = 36;
constexpr double PowersOfTen[] = { 1.0, 10.0, 100.0 };

quint16 be16(const quint8* p)
{
    return static_cast<quint16>(p[0] << 8 | p[1]);
}

// The PLU number: 6-digit BCD, or a 24-bit big-endian number when the PLU numbers are longer
// than 6 digits or the first two bytes are both 0xAA.
qint32 pluNumber(const quint8* p, int lfcodeLen)
{
    // Example: bytes 0x12 0x34 0x56 give 123456 with LfcodeLen 6, but 0x123456 with LfcodeLen 7.
    if (lfcodeLen > 6 || (p[0] == 0xAA && p[1] == 0xAA))
        return p[0] << 16 | p[1] << 8 | p[2];
    return static_cast<qint32>(SaleRecord::bcdField(p, 3));
}

double money(const quint8* p, int count, int decimals)
{
    // Example: five bytes 00 00 00 12 34 with 2 decimals give 1234 / 100 = 12.34; decimals are
    // clamped to 0..2 by the caller, keeping the table index in range.
    return static_cast<double>(SaleRecord::bcdField(p, count)) / PowersOfTen[decimals];
}

int unitNumber(quint8 nibble)
{
    return nibble > 12 ? WeightUnits::Kilogram : nibble;
}

int clerkNumber(quint8 byte)
{
    // The clerk is the high nibble, and 15 reads as 0: a byte 0x3? gives clerk 3, and 0xF? gives
    // 0.
    const int clerk = byte >> 4;
    return clerk == 15 ? 0 : clerk;
}

double divisor(int unit)
{
    return WeightUnits::unit(unit).factor;
}

double weight(quint16 raw, int unit)
{
    // Units from PiecesGram on are read in thousandths whatever their factor; units 2 and 3 scale
    // the raw value by 10 and 100 before dividing by the factor.
    if (unit >= WeightUnits::PiecesGram)
        return raw / 1000.0;
    if (unit == 2)
        return raw * 10.0 / divisor(unit);
    if (unit == 3)
        return raw * 100.0 / divisor(unit);
    return raw / divisor(unit);
}

// Month, day, hour, minute as BCD bytes, then either an unused byte or the seconds (binary, low
// 6 bits), then a two-digit year from 2000. Not a valid date or time: 0.
double dateTime(const quint8* p, bool withSeconds)
{
    // The year is the last byte, read after month, day, hour and minute; without seconds, byte 4
    // is ignored.
    const AccountTime::Fields fields { 2000 + SaleRecord::bcdByte(p[5]), SaleRecord::bcdByte(p[0]), SaleRecord::bcdByte(p[1]),
                                       SaleRecord::bcdByte(p[2]),        SaleRecord::bcdByte(p[3]), withSeconds ? (p[4] & 0x3F) : 0 };
    return AccountTime::encode(fields).value_or(0.0);
}

// The name field: width bytes in a zeroed 36-byte field, trailing spaces from the 36th byte back
// turned into zeros, scale codes turned back into GBK, up to the first zero byte.
QByteArray pluName(const quint8* p, const AccountDecoding& decoding)
{
    char field[NameField] = {};
    const int width = qBound(0, decoding.nameWidth, NameField);
    std::memcpy(field, p, static_cast<size_t>(width));
    // The loop starts at the 36th byte, so with a width below 36 the zeroed tail ends it at once,
    // and strnlen cuts the name at the first zero instead.
    for (int i = NameField - 1; i >= 0 && field[i] == ' '; --i)
        field[i] = '\0';
    if (decoding.chineseNames)
        decoding.codes.decodeName(field, NameField);
    return QByteArray(field, static_cast<qsizetype>(::strnlen(field, NameField)));
}

double gstRounding(quint8 byte)
{
    // Top bit set gives a positive amount in hundredths (0x85 gives 0.05); top bit clear gives the
    // negative (0x05 gives -0.05).
    if (byte & 0x80)
        return (byte & 0x7F) / 100.0;
    return byte == 0 ? 0.0 : -(byte / 100.0);
}

void decodeCommon(const quint8* r, const AccountDecoding& decoding, TNewAccount& a)
{
    const int decimals = qBound(0, decoding.priceDecimals, 2);
    a.user = static_cast<qint32>(SaleRecord::bcdField(r, 3));
    a.lfcode = pluNumber(r + 3, decoding.lfcodeLen);
    a.UnitPrice = money(r + 6, 4, decimals);
    a.TotalPrice = money(r + 10, 5, decimals);
    a.WeightUnit = unitNumber(r[15] & 0x0F);
    a.Weight = weight(be16(r + 16), a.WeightUnit);
    a.PluName = pluName(r + NameOffset, decoding);
}

} // namespace

namespace SaleRecord {

quint64 bcdField(const quint8* bytes, int count)
{
    quint64 value = 0;
    for (int i = 0; i < count; ++i) {
        const int high = bytes[i] >> 4;
        const int low = bytes[i] & 0x0F;
        // Each byte adds two decimal digits: 0x12 0x34 gives 1234, and 0x1A gives 10 because
        // nibble A counts as 0.
        value = value * 100 + (high > 9 ? 0 : high) * 10 + (low > 9 ? 0 : low);
    }
    return value;
}

AccountLayout layoutFor(QByteArrayView companyId, bool noLimitScale)
{
    // Without a no-limit scale the company setting is ignored; the match is exact, so any other ID
    // or other case gives the standard layout.
    if (!noLimitScale)
        return AccountLayout::Standard;
    if (companyId == "KESTREL")
        return AccountLayout::Kestrel;
    if (companyId == "SINGAPORE")
        return AccountLayout::Singapore;
    return AccountLayout::Standard;
}

void decode(const char* record, AccountLayout layout, const AccountDecoding& decoding, TNewAccount& a)
{
    const auto* r = reinterpret_cast<const quint8*>(record);
    // The caller sets ScaleId before decoding. It is moved out, the account reset, and then moved
    // back, so a reused account keeps nothing of the previous record in the fields this layout
    // leaves unset.
    QByteArray scaleId = std::move(a.ScaleId);
    a = TNewAccount();
    a.ScaleId = std::move(scaleId);
    decodeCommon(r, decoding, a);
    switch (layout) {
    case AccountLayout::Standard:
        a.Clerk = clerkNumber(r[15]);
        a.saletime = dateTime(r + 18, false);
        a.rebate = r[24];
        a.OnlineTime = dateTime(r + 25, false);
        a.quantity = r[31];
        break;
    case AccountLayout::Kestrel:
        a.PackWeight = be16(r + 18) / divisor(a.WeightUnit);
        a.ErrorWeight = be16(r + 20) / divisor(a.WeightUnit);
        a.saletime = dateTime(r + 22, true);
        a.SerialNum = be16(r + 28);
        break;
    case AccountLayout::Singapore:
        a.Clerk = clerkNumber(r[15]);
        a.saletime = dateTime(r + 18, true);
        a.rebate = r[24];
        a.SerialNum = be16(r + 25);
        a.quantity = r[31];
        // On the ticket-closing record, bytes 6 to 9 hold two 16-bit GST amounts in hundredths
        // instead of a unit price, so UnitPrice is cleared; TotalPrice keeps its decoded value.
        if (a.lfcode == TicketTotalPlu) {
            a.UnitPrice = 0;
            a.SGSTAmount = be16(r + 6) / 100.0;
            a.CGSTAmount = be16(r + 8) / 100.0;
            a.GstRounding = gstRounding(r[27]);
        } else {
            a.DeptId = r[30];
        }
        break;
    }
}

TNewAccount decode(QByteArrayView record, AccountLayout layout, const AccountDecoding& decoding)
{
    // Callers must pass at least Size bytes; Q_ASSERT checks this only in debug builds.
    Q_ASSERT(record.size() >= Size);
    TNewAccount account;
    decode(record.data(), layout, decoding, account);
    return account;
}

bool isTaken(const TNewAccount& account, AccountLayout layout)
{
    switch (layout) {
    case AccountLayout::Standard:
        return account.saletime >= AccountTime::Year2000 || account.OnlineTime >= AccountTime::Year2000;
    case AccountLayout::Kestrel:
        return account.saletime >= AccountTime::Year2000;
    case AccountLayout::Singapore:
        return true;
    }
    return false;
}

bool isBlank(QByteArrayView record)
{
    if (record.isEmpty())
        return true;
    const char first = record.front();
    if (first != '\xFF' && first != '\0')
        return false;
    for (const char c : record) {
        if (c != first)
            return false;
    }
    return true;
}

} // namespace SaleRecord
