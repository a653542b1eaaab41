/*
 * Converts a foreign PLU text file into ".TXP" record lines. PluTextReader yields each line,
 * PluLineConverter splits it with ImportLine and fills a TPlu, and TxpOutput writes the records to
 * a save file. convertPluTextTo stops at the first failing line or reader problem and cancels the
 * output. It commits only when at least one record was produced, so the target file is replaced
 * only after a complete conversion. Numeric fields that do not read fall back to 0, except an
 * LFCode or barcode type in a delimited line.
 */
#include "PluTextConvert.h"

#include "PluTextReader.h"
#include "TxpOutput.h"

#include "config/CodePage.h"
#include "images/DataText.h"
#include "images/WeightUnits.h"

#include <cmath>
#include <limits>

namespace {

// Byte limits for the name and item code of a record, applied by CodePage::cutBytes so a
// double-byte character is never split.
constexpr qsizetype kNameBytes = 36;
constexpr qsizetype kCodeBytes = 10;

int integerOrZero(std::optional<QByteArrayView> text)
{
    // A missing field and a text that does not read both give 0.
    return text ? DataText::parseInteger(*text).value_or(0) : 0;
}

double numberOrZero(std::optional<QByteArrayView> text)
{
    return text ? DataText::parseDecimal(*text).value_or(0) : 0;
}

// Clamps into the qint32 range before the cast, which would otherwise be undefined for
// out-of-range values; NaN gives 0. For example, 3e9 becomes 2147483647.
qint32 saturated(double value)
{
    if (std::isnan(value))
        return 0;
    return static_cast<qint32>(qBound<double>(std::numeric_limits<qint32>::min(), value, std::numeric_limits<qint32>::max()));
}

// Trimmed and cut to at most maxBytes without halving a double-byte character; TABs become spaces.
QByteArray textField(QByteArrayView text, qsizetype maxBytes)
{
    QByteArray result = CodePage::cutBytes(DataText::trimmedView(text), maxBytes);
    result.replace('\t', ' ');
    return result;
}

} // namespace

PluLineConverter::PluLineConverter(const ImportSettings& settings)
    : FSettings(settings)
    , FLine(settings)
{
}

int PluLineConverter::unitPrice(QByteArrayView text) const
{
    // multiplyBy100 wins when both flags are set. With neither flag, the text must read as an
    // integer or the price is 0.
    const int factor = FSettings.multiplyBy100 ? 100 : FSettings.multiplyBy1000 ? 1000 : 0;
    if (factor == 0)
        return DataText::parseInteger(text).value_or(0);
    const std::optional<double> value = DataText::parseDecimal(text);
    if (!value)
        return 0;
    const double scaled = *value * factor;
    // The small addition absorbs binary rounding before truncation. 1.15 * 100 is just below 115
    // as a double, and the nudge makes it truncate to 115 rather than 114. Truncating the
    // magnitude keeps negatives symmetric, so -1.15 gives -115.
    const double magnitude = std::trunc(std::fabs(scaled) + 0.0000001);
    return saturated(scaled < 0 ? -magnitude : magnitude);
}

PluLineConverter::Outcome PluLineConverter::convert(QByteArrayView line, qint64 number)
{
    // A NUL byte fails the line before it is split, the same rule the check applies.
    if (line.contains('\0'))
        return ImportFailure { number, std::nullopt, "sImportNotText", {}, {} };
    // The empty alternative tells the caller to write nothing for a blank line.
    if (DataText::trimmedView(line).isEmpty())
        return std::monostate {};
    FLine.read(line);
    // Decides below whether an unreadable LFCode or barcode type fails the line or becomes 0.
    const bool fixedWidth = FSettings.fixedWidth();
    auto text = [this](ImportField field) { return FLine.text(field); };
    // Fields whose text is absent keep the record's defaults.
    TPlu plu;

    plu.hotkey = integerOrZero(text(ImportField::HotKey));
    plu.department = integerOrZero(text(ImportField::Department));
    plu.shelfTime = integerOrZero(text(ImportField::ShelfTime));
    plu.tolerance = integerOrZero(text(ImportField::Tolerance));
    plu.tare = numberOrZero(text(ImportField::Tare));

    // A delimited LFCode or barcode type must be a number; a fixed-width one reads as 0 otherwise.
    const std::pair<ImportField, qint32*> numbers[] = { { ImportField::LfCode, &plu.lfCode }, { ImportField::BarCode, &plu.barcodeType } };
    // LFCode is tried before barcode type, so only the first of them that fails is reported. The
    // bounds shown use the stored LFCode maximum, whatever maximum the check was run with.
    for (const auto& [field, target] : numbers) {
        const std::optional<QByteArrayView> t = text(field);
        if (!t)
            continue;
        const std::optional<int> value = DataText::parseInteger(*t);
        if (!value && !fixedWidth) {
            const bool lfCode = field == ImportField::LfCode;
            return ImportFailure { number, field, lfCode ? "sLfCodeErrTips" : "sBarCodeErrTips", t->toByteArray(),
                                   { "0", lfCode ? QString::number(ImportSettings::StoredLfCodeMax) : QStringLiteral("99") } };
        }
        *target = value.value_or(0);
    }

    if (const std::optional<QByteArrayView> name = text(ImportField::PluName))
        plu.name = textField(*name, kNameBytes);
    if (const std::optional<QByteArrayView> code = text(ImportField::Code))
        plu.itemCode = textField(*code, kCodeBytes);
    if (const std::optional<QByteArrayView> price = text(ImportField::UnitPrice))
        plu.unitPrice = unitPrice(*price);

    // Kg is the fallback. It stays when a fixed unit index lies outside 0..Count-1, or when unitOf
    // returns a negative index for text it does not know.
    plu.weightUnit = WeightUnits::Kilogram;
    if (FSettings.fixedWeightUnit) {
        const int fixed = FSettings.fixedWeightUnitIndex;
        plu.weightUnit = (fixed >= 0 && fixed < WeightUnits::Count) ? fixed : WeightUnits::Kilogram;
    } else if (const std::optional<QByteArrayView> unit = text(ImportField::WeightUnit)) {
        const int index = FSettings.unitOf(*unit);
        if (index >= 0)
            plu.weightUnit = index;
    }
    return plu;
}

ImportResult convertPluTextTo(const QString& inputFile, const QString& outputPath, const ImportSettings& settings,
                              ImportControl* control)
{
    PluTextReader reader(inputFile, control);
    // A missing input returns before the output is opened, so nothing at outputPath is touched.
    if (!reader.exists())
        return {};
    if (!reader.open())
        return readerResult(reader, 0);
    // The output is opened only after the input has opened, so an unreadable input also leaves the
    // old file alone.
    TxpOutput output(outputPath);
    if (!output.open()) {
        ImportResult result;
        result.status = ImportResult::Status::WriteFailed;
        result.error = output.error();
        return result;
    }
    PluLineConverter converter(settings);
    QByteArrayView line;
    while (reader.next(line)) {
        PluLineConverter::Outcome outcome = converter.convert(line, reader.lineNumber());
        // A blank line matches neither branch and produces nothing.
        if (const TPlu* plu = std::get_if<TPlu>(&outcome)) {
            output.append(*plu);
        } else if (ImportFailure* failure = std::get_if<ImportFailure>(&outcome)) {
            // Cancelling discards everything written so far, so a failing line leaves the old file
            // as it was.
            output.cancel();
            ImportResult result;
            result.status = ImportResult::Status::Failed;
            result.failure = std::move(*failure);
            return result;
        }
    }
    // The count passed on is records written, not lines read, so blank lines are not counted.
    ImportResult result = readerResult(reader, output.lines());
    // A stop, read error or overlong line also discards the partial output.
    if (!result.ok()) {
        output.cancel();
        return result;
    }
    // When the save fails, the result reports no lines, since nothing was saved.
    if (output.lines() > 0 && !output.commit()) {
        result.status = ImportResult::Status::WriteFailed;
        result.error = output.error();
        result.lines = 0;
    } else if (output.lines() == 0) {
        output.cancel();
    }
    return result;
}

ImportResult ConvertPluText(const QString& inputFile, const QString& outputName, const ImportSettings& settings,
                            ImportControl* control)
{
    // The work directory and the name are joined by plain concatenation, so the directory has to
    // end with a separator.
    return convertPluTextTo(inputFile, settings.workDirectory + outputName, settings, control);
}
