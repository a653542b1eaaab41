#pragma once

#include "TNewAccount.h"

#include "images/ScaleCodeMap.h"

#include <QByteArray>
#include <QByteArrayView>

// The three layouts of the 128-byte sale records a scale keeps: the standard one, and those of
// the customer settings "KESTREL" and "SINGAPORE" ([Version] CompanyID) on no-limit scales.
enum class AccountLayout { Standard, Kestrel, Singapore };

// What decoding a record depends on besides its bytes.
struct AccountDecoding {
    int priceDecimals = 2; // [Decimal] Position, 0..2
    int lfcodeLen = 6; // [PLU] LfcodeLen: above 6, PLU numbers are 24-bit binary
    int nameWidth = 36; // the scale's, at most 36
    bool chineseNames = false; // [Language] Code "CHINESE": names hold scale codes
    ScaleCodeMap codes;
};

namespace SaleRecord {

constexpr int Size = 128;
// The PLU number of the record that closes a "SINGAPORE" ticket.
constexpr qint32 TicketTotalPlu = 990000;

// The layout of a scale's records: the customer setting's on a no-limit scale, else standard.
AccountLayout layoutFor(QByteArrayView companyId, bool noLimitScale);

// Decodes Size bytes at record into account (its ScaleId is kept). Never fails: damaged fields decode to
// what their bytes say (a nibble above 9 counts as 0, an impossible date is 0).
void decode(const char* record, AccountLayout layout, const AccountDecoding& decoding, TNewAccount& account);
TNewAccount decode(QByteArrayView record, AccountLayout layout, const AccountDecoding& decoding);

// Whether a decoded record is a sale to keep: standard records with a sale or online time from
// 2000 on, "KESTREL" records with a sale time from 2000 on, every "SINGAPORE" record.
bool isTaken(const TNewAccount& account, AccountLayout layout);

// A slot of a page that holds no record: every byte 0xFF, or every byte 0.
bool isBlank(QByteArrayView record);

// Packed BCD of the given bytes, high nibble first; a nibble above 9 counts as 0.
quint64 bcdField(const quint8* bytes, int count);
// A BCD byte of a date or time: high nibble × 10 + low nibble, unchecked.
inline int bcdByte(quint8 byte) { return (byte >> 4) * 10 + (byte & 0x0F); }

} // namespace SaleRecord
