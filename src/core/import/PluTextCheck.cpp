/*
 * Checks a foreign PLU text file line by line before it is converted, and stops at the first line
 * that breaks a rule. CheckPluText opens the file through PluTextReader and hands each line, with
 * its number, to one PluLineCheck. That object splits the line with its ImportLine, walks a fixed
 * table of rules in order, and reports the first failing field as an ImportFailure. The failure
 * carries a message key, the offending text and the bounds to show. Reader problems, such as an
 * unreadable file or an overlong line, become the result through readerResult.
 */
#include "PluTextCheck.h"

#include "PluTextReader.h"

#include "images/DataText.h"

#include <limits>

namespace {

// Largest length of an item code after trimming; the Code rule passes it as the argument of
// sCodeLengthErrTips.
constexpr qsizetype kCodeLength = 10;

// An item code is a number when it reads as an integer or is all decimal digits (a ten-digit code
// beyond the 32-bit range is still a number); its length is checked on its own.
bool isCodeNumber(QByteArrayView code)
{
    // A code that parseInteger accepts passes at once. Otherwise a plain digit scan decides, so a
    // ten-digit code such as "9999999999" still passes here and is left to the length check.
    if (DataText::parseInteger(code))
        return true;
    QByteArrayView digits = code;
    // One leading sign is skipped, so "-12" passes; a lone "+" leaves nothing and fails below.
    if (!digits.isEmpty() && (digits.front() == '-' || digits.front() == '+'))
        digits = digits.sliced(1);
    if (digits.isEmpty())
        return false;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

} // namespace

PluLineCheck::PluLineCheck(const ImportSettings& settings, int lfCodeMax)
    : FLine(settings)
{
    // Upper bound of the HotKey rule, so any non-negative integer that parseInteger reads passes
    // the range test.
    constexpr double unbounded = std::numeric_limits<double>::infinity();
    const QString price = QString::fromLatin1(settings.priceBoundText());
    // The order of this table is the order the fields are checked in, so it decides which failure
    // a line with several bad fields reports. Each entry holds the field, how to read it, its
    // inclusive range, the key for a bad value, the key for a missing field and the bounds shown
    // in the message. Code rules ignore low and high.
    FRules = {
        { ImportField::HotKey, Kind::Integer, 0, unbounded, "shotkeyErrTips", nullptr, { "0", "65536" } },
        { ImportField::LfCode, Kind::Integer, 0, double(lfCodeMax), "sLfCodeErrTips", "sNofindLfcode", { "0", QString::number(lfCodeMax) } },
        { ImportField::Code, Kind::Code, 0, 0, "sCodeErrTips", "sNofindcode", {} },
        { ImportField::BarCode, Kind::Integer, 0, 99, "sBarCodeErrTips", "sNofindBarcode", { "0", "99" } },
        { ImportField::UnitPrice, Kind::Number, 0, settings.priceBound(), "sUnitPriceErrTips", "sNofindUnitPrice", { "0", price } },
        { ImportField::Department, Kind::Integer, 0, 99, "sDepartmentErrTips", "sNofindDepartment", { "0", "99" } },
        { ImportField::Tare, Kind::Number, 0, 15, "sTareErrTips", "sNofindTare", { "0", "15" } },
        { ImportField::ShelfTime, Kind::Integer, -9999, 9999, "sShleftimeErrTips", "sNofindShleftime", { "-9999", "9999" } },
        { ImportField::Tolerance, Kind::Integer, 0, 20, "sToleranceErrTips", "sNofindTolerance", { "0", "20" } },
    };
}

std::optional<ImportFailure> PluLineCheck::checkField(const Rule& rule, QByteArrayView text, qint64 number) const
{
    switch (rule.kind) {
    // Integer and Number rules pass only when the text reads and lies within low..high inclusive;
    // anything else breaks out to the generic failure after the switch.
    case Kind::Integer: {
        const std::optional<int> value = DataText::parseInteger(text);
        if (value && *value >= rule.low && *value <= rule.high)
            return std::nullopt;
        break;
    }
    case Kind::Number: {
        const std::optional<double> value = DataText::parseDecimal(text);
        if (value && *value >= rule.low && *value <= rule.high)
            return std::nullopt;
        break;
    }
    case Kind::Code: {
        // Surrounding blanks are dropped and an empty code counts as "0", so a blank code column
        // passes.
        QByteArrayView code = DataText::trimmedView(text);
        if (code.isEmpty())
            code = "0";
        if (!isCodeNumber(code))
            return ImportFailure { number, rule.field, rule.valueKey, code.toByteArray(), {} };
        // Length is measured after trimming and includes a sign. "-123456789" has 10 characters
        // and passes; "12345678901" has 11 and fails with 10 as the argument.
        if (code.size() > kCodeLength)
            return ImportFailure { number, rule.field, "sCodeLengthErrTips", code.toByteArray(), { QString::number(kCodeLength) } };
        return std::nullopt;
    }
    }
    // Reached only by a failed Integer or Number rule; the raw untrimmed text and the rule's
    // bounds go into the message.
    return ImportFailure { number, rule.field, rule.valueKey, text.toByteArray(), rule.bounds };
}

std::optional<ImportFailure> PluLineCheck::check(QByteArrayView line, qint64 number)
{
    // A NUL byte fails the line before it is split, with no field named.
    if (line.contains('\0'))
        return ImportFailure { number, std::nullopt, "sImportNotText", {}, {} };
    if (DataText::trimmedView(line).isEmpty())
        return std::nullopt;
    FLine.read(line);
    for (const Rule& rule : FRules) {
        // Fields for which the split line reports taken() as false are not checked at all.
        if (!FLine.taken(rule.field))
            continue;
        const std::optional<QByteArrayView> text = FLine.text(rule.field);
        // No text means the line ended before the field. That fails only when the rule has a
        // missing key, and HotKey has none.
        if (!text) {
            if (rule.missingKey)
                return ImportFailure { number, rule.field, rule.missingKey, {}, {} };
            continue;
        }
        // The first failing field ends the check of the line; later fields are not looked at.
        if (std::optional<ImportFailure> failure = checkField(rule, *text, number))
            return failure;
    }
    return std::nullopt;
}

ImportResult CheckPluText(const QString& file, const ImportSettings& settings, int lfCodeMax, ImportControl* control)
{
    PluTextReader reader(file, control);
    // A file that is not there gives a default result, which callers take as a pass.
    if (!reader.exists())
        return {};
    // An open failure goes through readerResult with 0 lines, which reports Unreadable and the
    // reader's error text.
    if (!reader.open())
        return readerResult(reader, 0);
    PluLineCheck check(settings, lfCodeMax);
    QByteArrayView line;
    // Counts every line the reader gives, blank ones included; it is stored in a failed result.
    qint64 lines = 0;
    while (reader.next(line)) {
        ++lines;
        if (std::optional<ImportFailure> failure = check.check(line, reader.lineNumber())) {
            ImportResult result;
            result.status = ImportResult::Status::Failed;
            result.failure = std::move(failure);
            result.lines = lines;
            return result;
        }
    }
    // After the loop, the reader's state tells whether the file ended, was stopped, could not be
    // read or held an overlong line.
    return readerResult(reader, lines);
}
