/*
 * Loads a PLU file into the entries the hotkey editor lists. read gets TPlu records either from
 * the binary PLU reader or by parsing each non-blank text line with TxpLine. It keeps only records
 * with a name and turns each into a HotkeyPlu through entryOf, which scales the unit price and
 * formats it with priceText.
 */
#include "HotkeyPluList.h"

#include "config/CodePage.h"
#include "config/DataFileError.h"
#include "config/FileRead.h"
#include "config/TextRules.h"
#include "images/DataText.h"
#include "images/PluFile.h"
#include "images/TxpLine.h"

#include <QFileInfo>

#include <cmath>

namespace HotkeyPluList {

namespace {

constexpr int NameLength = 36;

HotkeyPlu entryOf(const TPlu& plu, int decimals)
{
    HotkeyPlu entry;
    entry.number = QByteArray::number(plu.lfCode);
    // The name is cut to at most 36 bytes and then trimmed.
    entry.name = TextRules::trimmed(CodePage::cutBytes(plu.name, NameLength));
    // Example: unit price 1250 with 2 decimals gives 12.5 and the text "12.50".
    entry.price = plu.unitPrice / std::pow(10.0, decimals);
    entry.priceText = priceText(entry.price, decimals);
    return entry;
}

} // namespace

QByteArray priceText(double price, int decimals)
{
    // Decimals are clamped to 0..3. The field width is 7 without decimals and 8 with them, and
    // trimming drops the padding blanks.
    const int clamped = std::clamp(decimals, 0, 3);
    const QByteArray text = DataText::formatFixed(price, clamped == 0 ? 7 : 8, clamped).trimmed();
    return text.isEmpty() ? QByteArrayLiteral("0") : text;
}

QList<HotkeyPlu> read(const QString& pluFile, const ImageSettings& settings, int decimals)
{
    QList<TPlu> plus;
    if (QFileInfo(pluFile).suffix().compare(QLatin1String("plu"), Qt::CaseInsensitive) == 0) {
        plus = PluFile::read(pluFile).plus;
    } else {
        FileRead::Problem problem;
        const std::optional<QByteArray> text = FileRead::readText(pluFile, FileRead::DataLimit, &problem);
        if (!text)
            throw DataFileError(pluFile, problem.line, problem.key, problem.detail.toUtf8());
        const QByteArrayList lines = DataText::splitLines(*text);
        // Blank lines still count toward MaxLines. i + 1 is the 1-based line number used in
        // errors.
        for (qsizetype i = 0; i < lines.size() && i < MaxLines; ++i) {
            if (!TextRules::trimmed(lines[i]).isEmpty())
                plus.append(TxpLine::parse(lines[i], settings, pluFile, i + 1));
        }
    }
    QList<HotkeyPlu> list;
    for (const TPlu& plu : plus) {
        if (!TextRules::trimmed(plu.name).isEmpty())
            list.append(entryOf(plu, decimals));
    }
    return list;
}

} // namespace HotkeyPluList
