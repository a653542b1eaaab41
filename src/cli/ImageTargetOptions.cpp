/*
 * Turns the image commands' scale options into an ImageTarget and maps image build errors to exit
 * codes. imageTargetOptions lists the options for the command line. readImageTarget then reads
 * each option that was given, in a fixed order, and overwrites only the matching field of target,
 * so fields for absent options keep whatever the caller set. It stops at the first bad value after
 * one message on err, and fields changed before that stay changed. exitCodeOf sorts an error by
 * its key into the usage code or the failure code.
 */
#include "ImageTargetOptions.h"

#include "Command.h"

#include "config/FileRead.h"
#include "images/ImageBuildError.h"

namespace {

// Parses text as a decimal int and checks that it lies in low..high inclusive. value is written
// even when parsing fails or the number is out of range, so callers read it only after true. For
// example, "4" with 0..3 sets value to 4 and returns false.
bool numberIn(const QString& text, int low, int high, int& value)
{
    bool ok = false;
    value = text.toInt(&ok);
    return ok && value >= low && value <= high;
}

} // namespace

QList<CommandOption> imageTargetOptions()
{
    using Kind = CommandOption::Kind;
    return {
        { QStringLiteral("class"), Kind::Value, QStringLiteral("1024|5120|nolimit"), QStringLiteral("the scale's PLU class (default 1024)") },
        { QStringLiteral("kind"), Kind::Value, QStringLiteral("LS|LP|LB"), QStringLiteral("the scale's kind (default LS)") },
        { QStringLiteral("message-class"), Kind::Value, QStringLiteral("0..3"), QStringLiteral("the scale's message class (default 0)") },
        { QStringLiteral("message-count"), Kind::Value, QStringLiteral("N"), QStringLiteral("the message count the scale reports") },
        { QStringLiteral("name-width"), Kind::Value, QStringLiteral("N"), QStringLiteral("the PLU name width (default 36)") },
        { QStringLiteral("font-type"), Kind::Value, QStringLiteral("N"), QStringLiteral("the scale's font type") },
        { QStringLiteral("firmware"), Kind::Value, QStringLiteral("N"), QStringLiteral("the scale's firmware number") },
        { QStringLiteral("label-flag"), Kind::Value, QStringLiteral("0|1"), QStringLiteral("the scale's first label flag") },
    };
}

bool readImageTarget(const CommandLine& line, ImageTarget& target, QTextStream& err)
{
    QString value;
    // Shared error exit. It reports the option together with the raw text that given last
    // captured, and returns false so each branch can end with return fail(...).
    auto fail = [&](const char* option) {
        err << "tessra-cli: bad value for --" << option << ": \"" << value << "\"\n";
        return false;
    };
    // Returns true and loads value only when the option is on the line; an absent option leaves
    // target untouched.
    auto given = [&](const char* option) {
        if (!line.isSet(QLatin1String(option)))
            return false;
        value = line.value(QLatin1String(option));
        return true;
    };
    if (given("class")) {
        // "1024" and "5120" must match exactly, while "nolimit" is matched in any case.
        if (value == QLatin1String("1024"))
            target.pluClass = PluClass::Plu1024;
        else if (value == QLatin1String("5120"))
            target.pluClass = PluClass::Plu5120;
        else if (value.compare(QLatin1String("nolimit"), Qt::CaseInsensitive) == 0)
            target.pluClass = PluClass::NoLimit;
        else
            return fail("class");
    }
    if (given("kind")) {
        // Compared in upper case, so "lp" is accepted and stored as "LP".
        const QString kind = value.toUpper();
        if (kind != QLatin1String("LS") && kind != QLatin1String("LP") && kind != QLatin1String("LB"))
            return fail("kind");
        target.scaleKind = kind.toLatin1();
    }
    // Reused by every numeric option; each branch writes it through numberIn before reading it.
    int number = 0;
    if (given("message-class")) {
        if (!numberIn(value, 0, 3, number))
            return fail("message-class");
        target.messageClass = number;
    }
    if (given("message-count")) {
        if (!numberIn(value, 0, 65535, number))
            return fail("message-count");
        target.messageCount = number;
        // Marks the count as given, because zero is a valid count and cannot stand for "not given"
        // by itself.
        target.messageCountReported = true;
    }
    if (given("name-width")) {
        if (!numberIn(value, 1, 255, number))
            return fail("name-width");
        target.nameWidth = number;
    }
    if (given("font-type")) {
        if (!numberIn(value, 0, 255, number))
            return fail("font-type");
        target.fontType = number;
    }
    if (given("firmware")) {
        if (!numberIn(value, 0, 65535, number))
            return fail("firmware");
        target.firmwareNumber = number;
    }
    if (given("label-flag")) {
        if (!numberIn(value, 0, 1, number))
            return fail("label-flag");
        // Only the first entry of labelFlags comes from this option.
        target.labelFlags[0] = number;
    }
    return true;
}

int exitCodeOf(const ImageBuildError& error)
{
    // These keys mean the data file could not be read at all and give the usage code; any other
    // key means its contents were refused.
    for (const char* key : { FileRead::MissingKey, FileRead::OpenErrorKey, FileRead::NotRegularKey, FileRead::TooLargeKey,
                             FileRead::NulByteKey, FileRead::Utf16WithoutMarkKey }) {
        if (error.key() == key)
            return ExitCode::Usage;
    }
    return ExitCode::Failed;
}
