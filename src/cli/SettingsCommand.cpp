/*
 * Prints or changes the SYSTEM.CFG settings. Without --set it lists every effective value, then
 * the barcode element names in the same Key=value form. With --set it parses all assignments
 * first, so a single malformed argument stops the command before any key is written. It then
 * writes each key through the settings' ini file, echoes it, and warns when a key with a known
 * range gets a value outside that range.
 */
#include "SettingsCommand.h"

#include "config/CodePage.h"
#include "config/SettingRanges.h"
#include "config/SystemSettings.h"
#include "config/TextRules.h"
#include "function/BarcodeElementTable.h"

namespace {

// Section and key are kept as code-page bytes, the form the ini file is addressed by. The value
// stays text until it is written.
struct KeyValue {
    QByteArray section;
    QByteArray key;
    QString value;
};

// "Section/Key=value": the section ends at the first "/", the key at the first "=" after it.
std::optional<KeyValue> parseAssignment(const QString& text)
{
    // Example: in "Scale/Port=5000" the slash is at 5 and the equals sign at 10, giving section
    // "Scale", key "Port" and value "5000".
    const qsizetype slash = text.indexOf(QLatin1Char('/'));
    // The search for "=" starts after the slash, so "A=b/c" finds none and is rejected. The value,
    // taken whole after the "=", may itself contain "=" or "/".
    const qsizetype equals = text.indexOf(QLatin1Char('='), slash + 1);
    // A slash at 0 means an empty section, and a missing slash gives -1; both are rejected.
    if (slash <= 0 || equals < 0)
        return std::nullopt;
    KeyValue assignment { TextRules::trimmed(CodePage::fromText(text.left(slash))),
                          TextRules::trimmed(CodePage::fromText(text.mid(slash + 1, equals - slash - 1))), text.mid(equals + 1) };
    // Names that are empty after trimming are rejected, as in " /x=1". So is a section containing
    // "]", which could not be written as a bracketed header.
    if (assignment.section.isEmpty() || assignment.key.isEmpty() || assignment.section.contains(']'))
        return std::nullopt;
    return assignment;
}

} // namespace

QList<CommandOption> SettingsCommand::options() const
{
    return { { QStringLiteral("set"), CommandOption::Kind::Value, QStringLiteral("Section/Key=value"),
               QStringLiteral("change one key of SYSTEM.CFG (may be given more than once)") } };
}

int SettingsCommand::execute(const CommandLine& line, Console& console)
{
    const SystemSettings& settings = systemSettings();
    const QStringList assignments = line.values(QStringLiteral("set"));
    if (assignments.isEmpty()) {
        for (const auto& [key, value] : settings.effectiveValues())
            console.out << QString::fromLatin1(key) << '=' << CodePage::toText(value) << '\n';
        const BarcodeElementTable elements = BarcodeElementTable::fromSettings(settings);
        for (const TSetBarCode& element : elements.entries())
            console.out << "Set BarCode Language/name" << element.Id << '=' << CodePage::gbkToText(element.Name) << '\n';
        return ExitCode::Done;
    }

    QList<KeyValue> parsed;
    for (const QString& text : assignments) {
        const std::optional<KeyValue> assignment = parseAssignment(text);
        if (!assignment) {
            console.err << "tessra-cli settings: --set \"" << text << "\": give Section/Key=value\n";
            return ExitCode::Usage;
        }
        parsed.append(*assignment);
    }
    IniFile& file = *settings.SettingsFile;
    for (const KeyValue& assignment : parsed) {
        // The command stops at the first failed write. Keys before it are already written and
        // echoed, and the exit code is Failed.
        if (!file.writeString(assignment.section, assignment.key, CodePage::fromText(assignment.value))) {
            console.err << "tessra-cli settings: " << file.lastError() << '\n';
            return ExitCode::Failed;
        }
        console.out << CodePage::toText(assignment.section) << '/' << CodePage::toText(assignment.key) << '=' << assignment.value << '\n';
        if (const SettingRanges::Range* range = SettingRanges::find(assignment.section, assignment.key)) {
            const std::optional<int> value = TextRules::parseInteger(CodePage::fromText(assignment.value));
            // Only a warning: the out-of-range or non-numeric value is already in the file. The
            // message tells what the program uses in its place.
            if (!value || !range->contains(*value))
                console.err << "tessra-cli settings: warning: " << CodePage::toText(assignment.section) << '/'
                            << CodePage::toText(assignment.key) << " takes a number from " << range->low << " to " << range->high
                            << "; the default " << range->fallback << " is used instead of \"" << assignment.value << "\"\n";
        }
    }
    return ExitCode::Done;
}
