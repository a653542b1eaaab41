#pragma once

#include "ImportLine.h"
#include "ImportResult.h"
#include "ImportSettings.h"

#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

struct ImportControl;

// The checks a foreign PLU line must pass before it is converted. For each enabled field, in the
// order hotkey, LFCode, code, barcode type, unit price, department, tare, shelf time, tolerance:
//   hotkey        an integer, not negative                   "shotkeyErrTips" (0, 65536)
//   LFCode        an integer 0..lfCodeMax                    "sLfCodeErrTips" / "sNofindLfcode"
//   code          digits (empty counts as "0"), at most 10   "sCodeErrTips", "sCodeLengthErrTips" / "sNofindcode"
//   barcode type  an integer 0..99                           "sBarCodeErrTips" / "sNofindBarcode"
//   unit price    a number 0..the price bound                "sUnitPriceErrTips" / "sNofindUnitPrice"
//   department    an integer 0..99                           "sDepartmentErrTips" / "sNofindDepartment"
//   tare          a number 0..15                             "sTareErrTips" / "sNofindTare"
//   shelf time    an integer -9999..9999                     "sShleftimeErrTips" / "sNofindShleftime"
//   tolerance     an integer 0..20                           "sToleranceErrTips" / "sNofindTolerance"
// (the second key when the line ends before the field). The name and the weight unit are not
// checked. A line holding a NUL byte is not text ("sImportNotText"): binary data, or UTF-16
// without a byte-order mark. Blank lines are passed over, as the conversion does.
class PluLineCheck
{
public:
    PluLineCheck(const ImportSettings& settings, int lfCodeMax);

    std::optional<ImportFailure> check(QByteArrayView line, qint64 number);

private:
    enum class Kind { Integer, Number, Code };
    struct Rule {
        ImportField field;
        Kind kind;
        double low;
        double high;
        const char* valueKey;
        const char* missingKey; // nullptr: a line that ends before the field passes
        QStringList bounds;
    };

    std::optional<ImportFailure> checkField(const Rule& rule, QByteArrayView text, qint64 number) const;

    QList<Rule> FRules;
    ImportLine FLine;
};

// Checks every line of file; the first failure ends the check. A file that does not exist
// passes (there is nothing to import). lfCodeMax is 999999 for the stored settings; the settings
// dialog checks with the number made of [PLU] "LfcodeLen" nines.
ImportResult CheckPluText(const QString& file, const ImportSettings& settings,
                          int lfCodeMax = ImportSettings::StoredLfCodeMax, ImportControl* control = nullptr);
