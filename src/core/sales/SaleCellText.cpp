#include "SaleCellText.h"

#include "config/CodePage.h"
#include "config/LanguageTable.h"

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
    QString text = fixed(std::fabs(value), decimals);
    qsizetype point = text.indexOf(QLatin1Char('.'));
    if (point < 0)
        point = text.size();
    for (qsizetype at = point - 3; at > 0; at -= 3)
        text.insert(at, QLatin1Char(','));
    return QLatin1Char('-') + text;
}

QString dateTime(const QVariant& value, int length)
{
    const QByteArray text = value.toByteArray();
    return QString::fromLatin1(text.left(length));
}

} // namespace

namespace SaleCellText {

QString general(double value)
{
    if (!std::isfinite(value))
        return QString();
    char buffer[40];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    QString text = QString::fromLatin1(buffer, written.ptr - buffer);
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

QString format(const QVariant& value, CellFormat format)
{
    if (format == CellFormat::Status)
        return GetLangText(value.toLongLong() == 1 ? "sAbnormal" : "sNormal");
    if (value.isNull())
        return QString();
    const bool number = value.typeId() == QMetaType::Double || value.typeId() == QMetaType::LongLong;
    switch (format) {
    case CellFormat::Fixed2:
    case CellFormat::Fixed3:
    case CellFormat::Fixed2Grouped:
    case CellFormat::Fixed3Grouped: {
        if (!number)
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
    if (value.typeId() == QMetaType::Double)
        return general(value.toDouble());
    if (value.typeId() == QMetaType::LongLong)
        return QString::number(value.toLongLong());
    return CodePage::toText(value.toByteArray());
}

} // namespace SaleCellText
