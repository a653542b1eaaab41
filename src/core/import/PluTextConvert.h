#pragma once

#include "ImportLine.h"
#include "ImportResult.h"
#include "ImportSettings.h"

#include "images/TPlu.h"

#include <QByteArrayView>
#include <QString>

#include <optional>
#include <variant>

struct ImportControl;

// Turns one line of a foreign PLU file into a PLU record cleared to zero but for the fields the
// settings take:
// - fixed width: each field is the "length" characters from its position; numbers that do not
//   read give 0; the name is trimmed and cut to the length and to 36 bytes, the code to the length
//   and to 10 bytes;
// - delimited: each field is the piece at its position; a hotkey, department, shelf time or
//   tolerance, tare or price that does not read gives 0, while an LFCode or barcode type that is
//   not a number makes the line fail ("sLfCodeErrTips", "sBarCodeErrTips");
// - the unit price is read as a decimal and multiplied by 100 (or 1000) and truncated toward zero
//   after 0.0000001 is added to its magnitude, or read as an integer when neither is set;
// - the weight unit is the fixed unit, or the unit whose [WeightIDSet] text the field holds,
//   else Kg.
// A TAB in a name or code becomes a space, so that the record stays one line of TAB-separated
// columns. Blank lines give no record; a line holding a NUL byte is not text and fails.
class PluLineConverter
{
public:
    explicit PluLineConverter(const ImportSettings& settings);

    // A record, nothing for a blank line, or the failure of the line.
    using Outcome = std::variant<std::monostate, TPlu, ImportFailure>;
    Outcome convert(QByteArrayView line, qint64 number);

private:
    int unitPrice(QByteArrayView text) const;

    const ImportSettings& FSettings;
    ImportLine FLine;
};

// Converts every line of inputFile into ".TXP" lines written to outputPath. The file is written
// only when at least one line was converted and no line failed; otherwise whatever was at
// outputPath stays. An input file that does not exist gives no lines.
ImportResult convertPluTextTo(const QString& inputFile, const QString& outputPath, const ImportSettings& settings,
                              ImportControl* control = nullptr);

// The same into the work directory under outputName ("autowri.txm", "updatefile.txm").
ImportResult ConvertPluText(const QString& inputFile, const QString& outputName, const ImportSettings& settings,
                            ImportControl* control = nullptr);
