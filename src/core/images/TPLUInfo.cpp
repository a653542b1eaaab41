/*
 * Parses one comma-separated PLU line into a TPlu and its message lines. Five numeric fields must
 * convert or the parse fails; the rest fall back to defaults. The rebate table supplies the rebate
 * by PLU number, and the settings supply the department rule and the label's line width. Message
 * fields 17 to 21 are wrapped to that width, followed by three empty lines, and messageGroup cuts
 * or pads them to eight for the message file.
 */
#include "TPLUInfo.h"

#include "DataText.h"
#include "ImageSettings.h"
#include "TRebatefile.h"
#include "WeightUnits.h"

#include "config/CodePage.h"
#include "config/TextRules.h"

namespace {

constexpr int kFirstMessageField = 17;
constexpr int kMessageFields = 5;
constexpr int kAppendedEmptyLines = 3;
constexpr int kBarcodeType = 7;
constexpr int kBarcodeFlagBit = 0x80;

// An absent field yields nullopt, so a short line fails the parse instead of reading zero.
std::optional<int> integerAt(const QList<QByteArrayView>& fields, int index)
{
    if (index >= fields.size())
        return std::nullopt;
    return TextRules::parseInteger(TextRules::trimmed(fields[index]));
}

// The price in cents: the decimal value × 100 written in general format must read as an integer.
std::optional<int> priceAt(const QList<QByteArrayView>& fields, int index)
{
    if (index >= fields.size())
        return std::nullopt;
    const std::optional<double> value = DataText::parseDecimal(fields[index]);
    if (!value)
        return std::nullopt;
    // For example, 1.5 becomes 150 and passes, while 1.234 gives a text with decimals and fails.
    return TextRules::parseInteger(DataText::formatGeneral(*value * 100));
}

// An absent optional field reads as an empty view.
QByteArrayView fieldAt(const QList<QByteArrayView>& fields, int index)
{
    return index < fields.size() ? fields[index] : QByteArrayView();
}

} // namespace

// Labels 1 to 6 map to single bits (1 → 64, 2 → 128, 3 to 6 → 1, 2, 4, 8); any other number keeps
// its low byte, e.g. 300 → 44.
quint8 TPLUInfo::labelTypeFor(int labelNumber)
{
    switch (labelNumber) {
    case 1: return 64;
    case 2: return 128;
    case 3: return 1;
    case 4: return 2;
    case 5: return 4;
    case 6: return 8;
    default: return static_cast<quint8>(labelNumber & 0xFF);
    }
}

// A byte above 160 with a byte after it starts a two-byte character. When that character would
// overflow a non-empty line, the line is closed first, and a line is closed once it reaches width.
// With width 5, "ab" plus two double-byte characters gives "ab" plus the first character, then the
// second on its own line.
QByteArrayList TPLUInfo::wrap(QByteArrayView text, int width)
{
    // Empty text returns one empty line, so every message field adds at least one line.
    if (text.size() <= width)
        return { text.toByteArray() };
    QByteArrayList lines;
    QByteArray line;
    qsizetype i = 0;
    while (i < text.size()) {
        const bool doubleByte = static_cast<unsigned char>(text[i]) > 160 && i + 1 < text.size();
        const qsizetype step = doubleByte ? 2 : 1;
        if (doubleByte && line.size() + 2 > width && !line.isEmpty()) {
            lines.append(line);
            line.clear();
        }
        line += text.sliced(i, step);
        i += step;
        if (line.size() >= width) {
            lines.append(line);
            line.clear();
        }
    }
    if (!line.isEmpty())
        lines.append(line);
    return lines;
}

bool TPLUInfo::parse(QByteArrayView line, int recordNumber, const ImageSettings& settings, const TRebatefile& rebates)
{
    // Reset first, so a failed parse leaves an empty record and no lines from the previous record.
    FPlu = TPlu();
    FMessageLines.clear();
    // Every "," separates: a trailing comma is implied so the last field is kept.
    QList<QByteArrayView> fields;
    qsizetype start = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] == ',') {
            fields.append(line.sliced(start, i - start));
            start = i + 1;
        }
    }
    // For example, "a,b," gives three fields, the last one empty.
    fields.append(line.sliced(start));

    const std::optional<int> lfCode = integerAt(fields, 0);
    const std::optional<int> price = priceAt(fields, 3);
    const std::optional<int> labelNumber = integerAt(fields, 6);
    const std::optional<int> shelfTime = integerAt(fields, 7);
    const std::optional<int> barcodeFlag = integerAt(fields, 11);
    if (!lfCode || !price || !labelNumber || !shelfTime || !barcodeFlag)
        return false;

    FPlu.lfCode = *lfCode;
    FPlu.itemCode = CodePage::cutBytes(TextRules::trimmed(fieldAt(fields, 1)), 10);
    FPlu.unitPrice = *price;
    FPlu.labelType = labelTypeFor(*labelNumber);
    FPlu.shelfTime = *shelfTime;
    // Only a field reading 1 selects pieces-gram; missing or non-numeric text means kilogram.
    FPlu.weightUnit = TextRules::toIntDef(TextRules::trimmed(fieldAt(fields, 10)), 0) == 1 ? WeightUnits::PiecesGram
                                                                                          : WeightUnits::Kilogram;
    // This gives 7, or 135 when the flag is non-zero.
    FPlu.barcodeType = kBarcodeType | (*barcodeFlag != 0 ? kBarcodeFlagBit : 0);
    FPlu.name = CodePage::cutBytes(TextRules::trimmed(fieldAt(fields, 13)), 36);
    FPlu.department = 21;
    if (settings.allPluBarcodeType == 99)
        FPlu.department = FPlu.weightUnit == WeightUnits::Kilogram ? 27 : 25;
    FPlu.rebate = rebates.rebateFor(*lfCode);

    const int width = settings.labelLineWidth(*labelNumber);
    for (int f = kFirstMessageField; f < kFirstMessageField + kMessageFields; ++f) {
        const QByteArrayView text = fieldAt(fields, f);
        // A width below 1 keeps each field as one unwrapped line.
        if (width < 1)
            FMessageLines.append(text.toByteArray());
        else
            FMessageLines.append(wrap(text, width));
    }
    QByteArray joined;
    for (const QByteArray& messageLine : std::as_const(FMessageLines))
        joined += messageLine;
    // The message number stays 0 unless some message text is non-blank.
    if (!TextRules::trimmed(joined).isEmpty())
        FPlu.messageNumber = recordNumber;
    for (int i = 0; i < kAppendedEmptyLines; ++i)
        FMessageLines.append(QByteArray());
    return true;
}

void TPLUInfo::copyTo(TPlu& plu) const
{
    plu = FPlu;
}

QByteArrayList TPLUInfo::messageGroup() const
{
    // Five single-line fields plus the three empty lines fill exactly eight; longer wraps are cut.
    QByteArrayList group = FMessageLines.mid(0, MessageLinesPerPlu);
    while (group.size() < MessageLinesPerPlu)
        group.append(QByteArray());
    return group;
}
