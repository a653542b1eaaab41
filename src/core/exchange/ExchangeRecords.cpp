/*
 * Reads and writes the fixed-position texts of the exchange records. Incoming 110 texts are cut
 * into fields by 1-based column and width, and each field reads as 0 when it is missing or not a
 * number. Outgoing 202 and 210 texts are built from right-aligned numbers and from the account
 * file's weight and time formats.
 */
#include "ExchangeRecords.h"

#include "config/TextRules.h"
#include "images/DataText.h"
#include "images/WeightUnits.h"
#include "link/ScaleNumber.h"
#include "sales/AccountFiles.h"
#include "sales/AccountTime.h"

#include <cmath>

namespace ExchangeRecords {

namespace {

// Characters first..first+width-1 (1-based) of the text; fewer or none when it is shorter.
QByteArrayView field(QByteArrayView text, qsizetype first, qsizetype width)
{
    // For example, field("ABCDE", 4, 36) gives "DE", and a first column of 10 gives an empty view.
    const qsizetype start = first - 1;
    if (start >= text.size())
        return {};
    return text.sliced(start, std::min(width, text.size() - start));
}

int integer(QByteArrayView text, qsizetype first, qsizetype width)
{
    return TextRules::toIntDef(field(text, first, width), 0);
}

double decimal(QByteArrayView text, qsizetype first, qsizetype width)
{
    const double value = DataText::parseDecimal(field(text, first, width)).value_or(0.0);
    // An infinite or NaN reading becomes 0 as well.
    return std::isfinite(value) ? value : 0.0;
}

QByteArray oneLine(QByteArray text)
{
    for (char& c : text) {
        // Every byte up to 0x20 (tabs, line ends, other control bytes) becomes a plain space.
        if (TextRules::isBlank(c))
            c = ' ';
    }
    return text;
}

bool isLetterOrDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

QByteArray rightAligned(qint64 value, int width)
{
    return QByteArray::number(value).rightJustified(width, ' ');
}

qint64 smallestUnits(double money, int decimals)
{
    // Rounds in the current rounding mode, to even by default: 2.5 with 0 decimals gives 2. Values
    // of 9e15 or more, or non-finite ones, give 0, which keeps the cast within qint64.
    const double scaled = std::nearbyint(money * std::pow(10.0, decimals));
    return std::isfinite(scaled) && std::fabs(scaled) < 9e15 ? static_cast<qint64>(scaled) : 0;
}

} // namespace

TPlu pluRecord(QByteArrayView text)
{
    TPlu plu;
    plu.name = oneLine(TextRules::trimmed(field(text, 4, 36)));
    plu.lfCode = integer(text, 40, 6);
    QByteArray code = oneLine(TextRules::trimmed(field(text, 46, 10)));
    // Leading zeros are removed: "0001234" becomes "1234", and "0000" becomes empty.
    qsizetype zeros = 0;
    while (zeros < code.size() && code.at(zeros) == '0')
        ++zeros;
    plu.itemCode = code.mid(zeros);
    plu.barcodeType = integer(text, 56, 2);
    plu.unitPrice = integer(text, 58, 8);
    bool ok = false;
    // One character read in base 16: "A" gives 10. An empty or non-hexadecimal field fails and
    // gives 0.
    const int unit = field(text, 66, 1).toByteArray().toInt(&ok, 16);
    plu.weightUnit = ok ? unit : 0;
    plu.department = integer(text, 67, 2);
    plu.tare = decimal(text, 69, 6);
    plu.shelfTime = integer(text, 75, 3);
    plu.packageType = integer(text, 78, 1);
    plu.packageWeight = decimal(text, 79, 6);
    plu.tolerance = integer(text, 85, 2);
    plu.messageNumber = integer(text, 87, 3);
    // The cast keeps the low byte, so 300 becomes 44.
    plu.secondMessageNumber = static_cast<quint8>(integer(text, 90, 3));
    plu.labelType = static_cast<quint8>(integer(text, 93, 3));
    plu.rebate = integer(text, 96, 3);
    return plu;
}

std::optional<QByteArray> updateFileName(QByteArrayView text)
{
    const QByteArrayView name = field(text, 2, 2);
    if (name.size() != 2 || !isLetterOrDigit(name[0]) || !isLetterOrDigit(name[1]))
        return std::nullopt;
    return name.toByteArray() + ".TXU";
}

QByteArray pluAcknowledgement(qint32 lfCode)
{
    // For example, LFCode 42 gives "0110    420000".
    return "0110" + rightAligned(lfCode, 6) + "0000";
}

QByteArray saleText(const TNewAccount& sale, int priceDecimals)
{
    QByteArray text;
    text += rightAligned(AddressToScaleNo(sale.ScaleId, sale.ScaleId.contains('.')), 8);
    text += rightAligned(sale.user, 6);
    text += rightAligned(sale.lfcode, 6);
    text += rightAligned(smallestUnits(sale.UnitPrice, priceDecimals), 8);
    // Hexadecimal without padding: one digit for units 0..15.
    text += QByteArray::number(sale.WeightUnit, 16);
    text += rightAligned(smallestUnits(sale.TotalPrice, priceDecimals), 10);
    text += WeightUnits::formatWeight(sale.WeightUnit, sale.Weight);
    text += AccountTime::formatCompact(sale.saletime);
    text += QByteArray::number(sale.rebate);
    text += AccountTime::formatCompact(sale.OnlineTime);
    return text;
}

QByteArray titleText()
{
    QByteArray title = AccountFiles::headerLine();
    // Trailing CR and LF bytes are removed so that the title is a single message text.
    while (title.endsWith('\n') || title.endsWith('\r'))
        title.chop(1);
    return title;
}

} // namespace ExchangeRecords
