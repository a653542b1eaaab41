/*
 * Reads and writes the PLU text line. parse picks a splitter for the line, pads the fields to at
 * least 20, and fills a TPlu column by column. Columns 0 to 18 are common to all forms, while
 * recommended days, ice percentage and second rebate come only from delimited lines that carry
 * them, and only when the settings switch them on. appendTo and format write columns 0 to 18 back
 * TAB-separated, appending numbers straight from stack buffers.
 */
#include "TxpLine.h"

#include "DataText.h"
#include "ImageBuildError.h"
#include "ImageSettings.h"
#include "WeightUnits.h"

#include "config/CodePage.h"
#include "config/TextRules.h"

#include <QVarLengthArray>

#include <charconv>

namespace {

constexpr int kNameLength = 36;
constexpr int kItemCodeLength = 10;
constexpr int kMinimumFields = 20;
// Each column is followed by one separator byte, so column k starts at the earlier widths plus k;
// column 2 starts at 4 + 1 + 36 + 1 = 42.
constexpr int kFixedWidths[] = { 4, 36, 6, 10, 2, 8, 1, 2, 6, 3, 1, 6, 2, 3, 3, 10, 3, 3, 2 };

int integerField(QByteArrayView field)
{
    // Empty or non-numeric text reads as 0, as in decimalField.
    return DataText::parseInteger(field).value_or(0);
}

double decimalField(QByteArrayView field)
{
    return DataText::parseDecimal(field).value_or(0.0);
}

int hexField(QByteArrayView field)
{
    const QByteArrayView text = DataText::trimmedView(field);
    // Empty text, more than 8 digits or any non-hex character reads as 0; "c" gives 12.
    if (text.isEmpty() || text.size() > 8)
        return 0;
    int value = 0;
    for (char c : text) {
        int digit = 0;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return 0;
        value = value * 16 + digit;
    }
    // Only the 13 units of the table are meaningful; anything else is taken as unreadable.
    return value < WeightUnits::Count ? value : 0;
}

// Trimmed again after the cut: blanks the cut leaves at the end would be trimmed away when the
// line is written back and read again, and the PLU would then read differently (another merge key).
QByteArray textField(QByteArrayView field, int maxBytes)
{
    return DataText::trimmedView(CodePage::cutBytes(DataText::trimmedView(field), maxBytes)).toByteArray();
}

using Fields = QVarLengthArray<QByteArrayView, 32>;

// Every separator starts a new field, so n separators give n + 1 fields, empty ones included.
void splitDelimited(QByteArrayView line, char separator, Fields& fields)
{
    const char* start = line.data();
    const char* const end = start + line.size();
    for (const char* at = start; at < end; ++at) {
        if (*at == separator) {
            fields.append(QByteArrayView(start, at - start));
            start = at + 1;
        }
    }
    fields.append(QByteArrayView(start, end - start));
}

void splitFixed(QByteArrayView line, Fields& fields)
{
    qsizetype start = 0;
    for (int width : kFixedWidths) {
        // Columns past the line's end become empty views, and a column cut short by the end keeps
        // what remains.
        if (start >= line.size())
            fields.append(QByteArrayView());
        else
            fields.append(line.sliced(start, std::min<qsizetype>(width, line.size() - start)));
        start += width + 1;
    }
}

} // namespace

namespace TxpLine {

TPlu parse(QByteArrayView line, const ImageSettings& settings, const QString& file, qint64 lineNumber)
{
    Fields fields;
    // The TAB check comes first, so a line with both TABs and commas is TAB-separated; fixed width
    // applies only when neither occurs.
    const bool tabs = line.contains('\t');
    const bool fixed = !tabs && !line.contains(',');
    if (tabs)
        splitDelimited(line, '\t', fields);
    else if (fixed)
        splitFixed(line, fields);
    else
        splitDelimited(line, ',', fields);
    // The count is taken before padding, so the optional columns are read only when the line
    // really has them.
    const qsizetype given = fields.size();
    while (fields.size() < kMinimumFields)
        fields.append(QByteArrayView());

    TPlu p;
    p.hotkey = integerField(fields[0]);
    p.name = textField(fields[1], kNameLength);
    p.lfCode = integerField(fields[2]);
    p.itemCode = textField(fields[3], kItemCodeLength);
    // Fixed-width item codes lose their leading zeros: "0000012345" becomes "12345", and all zeros
    // become empty.
    if (fixed) {
        qsizetype zeros = 0;
        while (zeros < p.itemCode.size() && p.itemCode[zeros] == '0')
            ++zeros;
        p.itemCode.remove(0, zeros);
    }
    p.barcodeType = integerField(fields[4]);
    p.unitPrice = integerField(fields[5]);
    p.weightUnit = hexField(fields[6]);
    p.department = integerField(fields[7]);
    p.tare = decimalField(fields[8]);
    p.shelfTime = integerField(fields[9]);
    p.packageType = integerField(fields[10]);
    p.packageWeight = decimalField(fields[11]);
    p.tolerance = integerField(fields[12]);
    p.messageNumber = integerField(fields[13]);
    p.secondMessageNumber = static_cast<quint8>(integerField(fields[14]) & 0xFF);
    p.extraNumber = integerField(fields[15]);
    // One-byte fields keep the low 8 bits, e.g. 260 → 4.
    p.labelType = static_cast<quint8>(integerField(fields[16]) & 0xFF);
    p.rebate = decimalField(fields[17]);
    p.unitFlags = static_cast<quint8>(integerField(fields[18]) & 0xFF);
    // Fixed-width lines have only 19 columns, so the optional ones never apply.
    if (fixed)
        return p;

    // Column 21 needs at least 22 fields. The error carries at most 40 bytes of the bad value.
    if (settings.isShowRecomdays && given > 21) {
        const QByteArrayView days = DataText::trimmedView(fields[21]);
        if (!days.isEmpty()) {
            const std::optional<int> value = DataText::parseInteger(days);
            if (!value)
                throw ImageBuildError(file, lineNumber, "sRecommendedDaysError", days.first(std::min<qsizetype>(days.size(), 40)).toByteArray());
            p.recommendedDays = *value;
        }
    }
    if (settings.isShowIce && given > 23)
        p.icePercentage = decimalField(fields[23]);
    if (settings.isShowDisDecPoint && given > 24)
        p.secondRebate = decimalField(fields[24]);
    return p;
}

namespace {

// Appends without a temporary per column: a full PLU list is written line after line.
template<typename Integer>
void appendInteger(QByteArray& out, Integer value, int base = 10)
{
    // Twenty-four bytes hold any 32-bit value with sign in base 10 or 16.
    char buffer[24];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value, base);
    out.append(buffer, written.ptr - buffer);
}

void appendFixed(QByteArray& out, double value, int width, int precision)
{
    // Fixed format of a large double can need hundreds of digits. If to_chars fails, length is 0
    // and the column is just the padding.
    char buffer[400];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, precision);
    const qsizetype length = written.ec == std::errc() ? written.ptr - buffer : 0;
    // Right-aligns to width: 1.5 with width 6 and 3 decimals becomes " 1.500".
    if (length < width)
        out.append(width - length, ' ');
    out.append(buffer, length);
}

} // namespace

void appendTo(QByteArray& out, const TPlu& p)
{
    const char tab = '\t';
    // The weight unit's decimals set the precision of tare and package weight.
    const int decimals = WeightUnits::unit(p.weightUnit).decimals;
    appendInteger(out, p.hotkey);
    out += tab;
    out += p.name;
    out += tab;
    appendInteger(out, p.lfCode);
    out += tab;
    out += p.itemCode;
    out += tab;
    appendInteger(out, p.barcodeType);
    out += tab;
    appendInteger(out, p.unitPrice);
    out += tab;
    // Written in lowercase hex to match hexField on the way back, e.g. 12 → "c".
    appendInteger(out, static_cast<quint32>(p.weightUnit), 16);
    out += tab;
    appendInteger(out, p.department);
    out += tab;
    appendFixed(out, p.tare, 6, decimals);
    out += tab;
    appendInteger(out, p.shelfTime);
    out += tab;
    appendInteger(out, p.packageType);
    out += tab;
    appendFixed(out, p.packageWeight, 6, decimals);
    out += tab;
    // Columns 12 to 16 in the order parse reads them.
    for (const qint32 value : { p.tolerance, p.messageNumber, qint32(p.secondMessageNumber), p.extraNumber, qint32(p.labelType) }) {
        appendInteger(out, value);
        out += tab;
    }
    // Width 0 means no padding; the rebate always has four decimals.
    appendFixed(out, p.rebate, 0, 4);
    out += tab;
    // No trailing TAB, and columns from 19 on are never written.
    appendInteger(out, p.unitFlags);
}

QByteArray format(const TPlu& p)
{
    QByteArray line;
    line.reserve(128);
    appendTo(line, p);
    return line;
}

} // namespace TxpLine
