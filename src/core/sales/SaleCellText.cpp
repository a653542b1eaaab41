/*
 * Turns sales database values into the texts used in cells, exports and sums. format first applies
 * the column's CellFormat: a status word, fixed decimals (optionally with grouping for negative
 * values) or a date prefix. Otherwise it falls back to the value's own type, and texts are decoded
 * through the code page. The QVariant overload maps the reader's variant types onto SaleValue and
 * then takes the same path.
 */
#include "SaleCellText.h"

#include "config/CodePage.h"
#include "config/LanguageTable.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

QString fixed(double value, int decimals)
{
    // The decimal separator is "." whatever the desktop's locale.
    return QString::number(value, 'f', decimals);
}

// Thousands separators in the whole part: "-1,234.50".
QString grouped(double value, int decimals)
{
    // grouped is only called for negative values, so the sign is dropped here and a "-" is always
    // put back in front at the end.
    QString text = fixed(std::fabs(value), decimals);
    qsizetype point = text.indexOf(QLatin1Char('.'));
    if (point < 0)
        point = text.size();
    // Commas go in from the right, so the earlier positions stay valid. For example, "1234567.50"
    // has its point at 7, gets a comma at 4 and then at 1, and becomes "1,234,567.50".
    for (qsizetype at = point - 3; at > 0; at -= 3)
        text.insert(at, QLatin1Char(','));
    return QLatin1Char('-') + text;
}

// The first length characters of a time as stored ("2024-03-15 09:30:10").
QString dateTime(const SaleValue& value, int length)
{
    if (value.type == SaleValue::Type::Text)
        return QString::fromLatin1(value.text.first(std::min<qsizetype>(length, value.text.size())));
    const QString text = value.type == SaleValue::Type::Real ? SaleCellText::general(value.real) : QString::number(value.integer);
    return text.left(length);
}

} // namespace

namespace SaleCellText {

QString general(double value)
{
    if (!std::isfinite(value))
        return QString();
    char buffer[40];
    // Uses fifteen significant digits with trailing zeros dropped. For example, 0.1 + 0.2 gives
    // "0.3".
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    QString text = QString::fromLatin1(buffer, written.ptr - buffer);
    // Negative zero would read "-0", so it is shown as "0".
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

QString format(SaleValue value, CellFormat format)
{
    // The status check comes before the null test, so a status column always gets a word. Any
    // value other than 1 reads as normal.
    if (format == CellFormat::Status)
        return GetLangText(value.toInteger() == 1 ? "sAbnormal" : "sNormal");
    if (value.isNull())
        return QString();
    switch (format) {
    case CellFormat::Fixed2:
    case CellFormat::Fixed3:
    case CellFormat::Fixed2Grouped:
    case CellFormat::Fixed3Grouped: {
        // A non-number in a fixed column falls through to the type-based text below.
        if (!value.isNumber())
            break;
        const int decimals = format == CellFormat::Fixed2 || format == CellFormat::Fixed2Grouped ? 2 : 3;
        const double v = value.toDouble();
        const bool groupNegative = format == CellFormat::Fixed2Grouped || format == CellFormat::Fixed3Grouped;
        return groupNegative && v < 0 ? grouped(v, decimals) : fixed(v, decimals);
    }
    case CellFormat::DateMinutes:
        return dateTime(value, 16);
    case CellFormat::DateSeconds:
        return dateTime(value, 19);
    default:
        break;
    }
    switch (value.type) {
    case SaleValue::Type::Real:
        return general(value.real);
    case SaleValue::Type::Integer:
        return QString::number(value.integer);
    default:
        return CodePage::toText(value.text);
    }
}

QString format(const QVariant& value, CellFormat cellFormat)
{
    switch (value.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        return format(SaleValue(), cellFormat);
    case QMetaType::Double:
        return format(SaleValue::ofReal(value.toDouble()), cellFormat);
    case QMetaType::LongLong:
        return format(SaleValue::ofInteger(value.toLongLong()), cellFormat);
    default:
        break;
    }
    // Every variant type other than the three above is taken as the bytes of a text.
    const QByteArray bytes = value.toByteArray();
    return format(SaleValue::ofText(bytes), cellFormat);
}

} // namespace SaleCellText
