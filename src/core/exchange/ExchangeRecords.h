#pragma once

#include "images/TPlu.h"
#include "sales/TNewAccount.h"

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

// The texts of the exchange's records: the PLU record a server sends (110), its acknowledgement
// (202) and the sale records sent back (210).
namespace ExchangeRecords {

// The PLU record of a 110 text, by fixed positions: name 4..39 (trimmed), LFCode 40..45, code
// 46..55 (trimmed, leading zeros removed), barcode type 56..57, unit price 58..65, weight unit 66
// (one hexadecimal digit), department 67..68, tare 69..74, shelf time 75..77, package type 78,
// package weight 79..84, tolerance 85..86, message 87..89, second message 90..92, label type
// 93..95, rebate 96..98. A field that is missing or not a number reads as 0; every other field of
// the record is 0. Control bytes inside the name and code become spaces, so the record stays
// one line of a PLU text file.
TPlu pluRecord(QByteArrayView text);

// The update file a 110 record goes to: characters 2..3 of its text followed by ".TXU". Only two
// ASCII letters or digits name a file; anything else (a separator, a dot, a blank, a short text)
// names none, so a server can never make the program write outside the work directory.
std::optional<QByteArray> updateFileName(QByteArrayView text);

// The text of the 202 answer to a 110 record: "%4.4d%6d%4.4d" of 110, its LFCode and 0.
QByteArray pluAcknowledgement(qint32 lfCode);

// The text of the 210 message of one sale, its fields joined without separators:
//   scale number  "%8d"  (of the scale's address; 1234 when it is not an address)
//   user          "%6d"
//   LFCode        "%6d"
//   unit price    "%8d"  in the smallest money unit (the price × 10^decimals, rounded half to even)
//   weight unit   "%x"
//   total price   "%10d" in the smallest money unit
//   weight        the unit's format: "%6.0f", "%6.3f" or "%6.1f"
//   sale time     "yyyymmddhhnnss"
//   rebate        "%d"
//   online time   "yyyymmddhhnnss" (18991230000000 when the sale has none)
QByteArray saleText(const TNewAccount& sale, int priceDecimals);

// The text of the first 210 message of the sales: the title line of the account file, so the
// server sees the same title line as in a copy of salelist.txt.
QByteArray titleText();

} // namespace ExchangeRecords
