/*
 * Builds the operator report from raw sale records. add() decodes each 128-byte record into an
 * item and folds it into the item of the same date and clerk. text() then writes the items as
 * TAB-separated lines.
 */
#include "TClerkReport.h"

#include "images/DataText.h"
#include "images/WeightUnits.h"

namespace {

int bcd(unsigned char b)
{
    return (b >> 4) * 10 + (b & 0x0F);
}

// Maps the raw weight by unit code. Codes 2 and 3 multiply it by 10 and 100, and 4 and every code
// from 10 up keep it as it is. Code 9 counts as no weight, and every other code divides by the
// factor WeightUnits::unit gives.
double weightOf(quint16 raw, int unit)
{
    switch (unit) {
    case 2:
        return raw * 10.0;
    case 3:
        return raw * 100.0;
    case 4:
        return raw;
    case 9:
        return 0;
    default:
        if (unit >= 10)
            return raw;
        return static_cast<double>(raw) / WeightUnits::unit(unit).factor;
    }
}

} // namespace

TClerkReport::TClerkReport(int year)
    : FYear(year)
{
}

void TClerkReport::add(QByteArrayView records)
{
    for (qsizetype at = 0; at < records.size(); at += RecordSize) {
        // A last short slice is padded with zero bytes, so every offset read below stays inside
        // the record.
        QByteArray record = records.sliced(at, std::min<qsizetype>(RecordSize, records.size() - at)).toByteArray();
        record.append(RecordSize - record.size(), '\0');
        // A record made only of 0xFF bytes is an empty slot and is skipped.
        if (record.count('\xFF') == RecordSize)
            continue;
        const auto* r = reinterpret_cast<const unsigned char*>(record.constData());
        TClerkItem sale;
        qint64 cents = 0;
        // Ten BCD digits, two per byte, most significant first: bytes 00 00 00 12 34 give 1234
        // cents, an amount of 12.34.
        for (int i = 10; i < 15; ++i)
            cents = cents * 100 + bcd(r[i]);
        sale.amount = cents / 100.0;
        sale.weight = weightOf(static_cast<quint16>(r[16] | r[17] << 8), r[15]);
        // An impossible month or day makes an invalid QDate, which text() prints as 1899-12-30.
        sale.saleDate = QDate(FYear, bcd(r[18]), bcd(r[19]));
        sale.quantity = r[29];
        sale.clerk = r[30];
        // The linear search keeps items in order of first appearance; each later record of that
        // day and clerk only adds to its sums.
        auto same = std::find_if(FItems.begin(), FItems.end(), [&sale](const TClerkItem& item) {
            return item.saleDate == sale.saleDate && item.clerk == sale.clerk;
        });
        if (same == FItems.end()) {
            FItems << sale;
            continue;
        }
        same->quantity += sale.quantity;
        same->weight += sale.weight;
        same->amount += sale.amount;
    }
}

QByteArray TClerkReport::text() const
{
    QByteArray text = "sale time\tClerk id\tQuantity\tWeight\tAmount\r\n";
    for (const TClerkItem& item : FItems) {
        // A date that is not one reads as the day zero of date-time values.
        const QDate date = item.saleDate.isValid() ? item.saleDate : QDate(1899, 12, 30);
        text += date.toString(QStringLiteral("yyyy-MM-dd")).toLatin1() + '\t' + QByteArray::number(item.clerk) + '\t'
                + DataText::formatGeneral(item.quantity) + '\t' + DataText::formatGeneral(item.weight) + '\t' + DataText::formatGeneral(item.amount)
                + "\r\n";
    }
    return text;
}
