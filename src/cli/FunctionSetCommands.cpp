/*
 * Implements function-set, which edits the function page without the window, and build-barcodes,
 * which checks BarcodeSet.db and writes EXTBARCODE.USR. function-set opens the page from the
 * settings and may replace it with a loaded or factory page. It then applies each --set through
 * the FunctionBindings table and runs the editor's rules before it writes, exports or prints.
 * build-barcodes checks every record first and writes nothing if any check fails. It then builds
 * the elements, encodes the blocks, saves them as image records and prints the bytes of each
 * non-empty barcode in hex.
 */
#include "FunctionSetCommands.h"

#include "app/LangFormat.h"
#include "config/CodePage.h"
#include "config/IniFile.h"
#include "config/LanguageTable.h"
#include "config/SystemSettings.h"
#include "config/TConfig.h"
#include "config/TextRules.h"
#include "function/BarcodeSetFile.h"
#include "function/FunctionEditor.h"
#include "images/ImageBuildError.h"
#include "images/ImageFile.h"

#include <QDir>

namespace {

using FunctionBindings::Binding;
using FunctionBindings::Control;

// Looks up the problem's text in the language table and fills in its indexed values. Newlines
// become spaces so each problem stays on one line of standard error.
QString problemText(const ExtendedBarcodes::Problem& problem)
{
    return FormatIndexed(GetLangText(problem.key), problem.values).replace(QLatin1Char('\n'), QLatin1Char(' '));
}

// Renders a binding's value the way print shows it. InvertedCheck prints the opposite of the tick,
// so a ticked box prints 0. Number, Choice and WeightUnits print the number; every other control
// prints its text through the code page.
QString valueText(const FunctionPage& page, const Binding& binding)
{
    switch (binding.control) {
    case Control::Check:
        return page.ticked(binding.key) ? QStringLiteral("1") : QStringLiteral("0");
    case Control::InvertedCheck:
        return page.ticked(binding.key) ? QStringLiteral("0") : QStringLiteral("1");
    case Control::Number:
    case Control::Choice:
    case Control::WeightUnits:
        return QString::number(page.number(binding.key));
    default:
        return CodePage::toText(page.text(binding.key));
    }
}

// One KEY=VALUE of the command line into the page; an error text when it is refused.
QString applyAssignment(FunctionPage& page, const QString& assignment)
{
    const qsizetype equals = assignment.indexOf(QLatin1Char('='));
    // equals > 0 turns both a missing '=' (index -1) and a leading '=' into an empty key, so "=5"
    // and "KEY" go to find with no name.
    const QByteArray key = equals > 0 ? TextRules::trimmed(CodePage::fromText(assignment.left(equals))) : QByteArray();
    const Binding* binding = FunctionBindings::find(key);
    if (!binding)
        return QStringLiteral("--set \"%1\": give KEY=VALUE with a key of the editor (see function-set without options)")
            .arg(assignment);
    // The value is everything after the first '=', so any later '=' stays part of the value.
    const QByteArray value = TextRules::trimmed(CodePage::fromText(assignment.mid(equals + 1)));
    const std::optional<int> number = TextRules::parseInteger(value);
    switch (binding->control) {
    case Control::Check:
    case Control::InvertedCheck:
        if (!number || (*number != 0 && *number != 1))
            return QStringLiteral("--set %1: 1 or 0, not \"%2\"").arg(QString::fromLatin1(binding->key), CodePage::toText(value));
        // The stored tick follows the control's sense. For InvertedCheck, "KEY=1" gives (true) ==
        // (false), which is false, so the box is unticked and valueText prints 1 again.
        page.setTicked(binding->key, (*number == 1) == (binding->control == Control::Check));
        return {};
    case Control::Number:
    case Control::Choice:
    case Control::WeightUnits:
        // The range is inclusive at both ends, using the binding's own minimum and maximum.
        if (!number || *number < binding->minimum || *number > binding->maximum)
            return QStringLiteral("--set %1: a number from %2 to %3, not \"%4\"")
                .arg(QString::fromLatin1(binding->key))
                .arg(binding->minimum)
                .arg(binding->maximum)
                .arg(CodePage::toText(value));
        page.setNumber(binding->key, *number);
        return {};
    default:
        // For text controls, the page's setText decides what the field accepts.
        if (!page.setText(binding->key, value))
            return QStringLiteral("--set %1: \"%2\" is not taken by its field").arg(QString::fromLatin1(binding->key), CodePage::toText(value));
        return {};
    }
}

// Writes the page in SYSTEM.CFG form: every binding under [Default], then BarCodeN and
// BarCodeValueN for each custom barcode element, numbered from 1. A weight element gets "__" and
// its shift appended, so shift 3 gives "NAME__3".
void print(const FunctionPage& page, QTextStream& out)
{
    out << "[Default]\n";
    for (const Binding& binding : FunctionBindings::all())
        out << binding.key << '=' << valueText(page, binding) << '\n';
    out << "[Set BarCode]\n";
    for (int i = 0; i < TCustomBarcode::Size; ++i) {
        const TSetBarCode& element = page.Barcode.Elements[i];
        out << "BarCode" << i + 1 << '=' << BarcodeElementTable::nameText(element.Name)
            << (element.IsWeight ? QStringLiteral("__%1").arg(element.Shift) : QString()) << '\n'
            << "BarCodeValue" << i + 1 << '=' << element.Length << '\n';
    }
}

} // namespace

QList<CommandOption> FunctionSetCommand::options() const
{
    return { { QStringLiteral("export"), CommandOption::Kind::OutputFile, QStringLiteral("FILE"),
               QStringLiteral("save the page as [Default] of FILE") },
             { QStringLiteral("load"), CommandOption::Kind::InputFile, QStringLiteral("FILE"),
               QStringLiteral("take the page exported to FILE before") },
             { QStringLiteral("default"), CommandOption::Kind::Switch, {},
               QStringLiteral("take the factory values ([DefaultValue], [SetDefaultBarCode])") },
             { QStringLiteral("set"), CommandOption::Kind::Value, QStringLiteral("KEY=VALUE"),
               QStringLiteral("change one value (may be given more than once)") } };
}

int FunctionSetCommand::execute(const CommandLine& line, Console& console)
{
    const QString prefix = QStringLiteral("tessra-cli function-set: ");
    // Counts the page sources, so giving --load and --default together is refused before anything
    // is opened.
    const int sources = (line.isSet(QStringLiteral("load")) ? 1 : 0) + (line.isSet(QStringLiteral("default")) ? 1 : 0);
    if (sources > 1) {
        console.err << prefix << "give --load or --default, not both\n";
        return ExitCode::Usage;
    }
    SystemSettings& settings = systemSettings();
    // The page is opened from the settings first even when --load is given, because loadFile also
    // takes the open page.
    FunctionPage page = FunctionEditor::open(settings);
    QString error;
    if (line.isSet(QStringLiteral("load"))) {
        const std::optional<FunctionPage> loaded = FunctionEditor::loadFile(settings, page, line.value(QStringLiteral("load")), &error);
        if (!loaded) {
            console.err << prefix << error << '\n';
            return ExitCode::Usage;
        }
        page = *loaded;
    } else if (line.isSet(QStringLiteral("default"))) {
        page = FunctionEditor::factoryValues(settings);
    }
    // The assignments run in command-line order, so a later --set of the same key wins. The first
    // refused one stops the command before anything is written.
    for (const QString& assignment : line.values(QStringLiteral("set"))) {
        error = applyAssignment(page, assignment);
        if (!error.isEmpty()) {
            console.err << prefix << error << '\n';
            return ExitCode::Usage;
        }
    }
    // The rules run even when nothing changed, so print and export both show the page after the
    // rules.
    FunctionEditor::rules(settings).apply(page);

    // Only a source option or a --set writes SYSTEM.CFG; --export on its own writes just the
    // export file.
    const bool changes = sources > 0 || line.isSet(QStringLiteral("set"));
    if (changes) {
        if (!FunctionEditor::close(page, settings, true, &error)) {
            console.err << prefix << error << '\n';
            return ExitCode::Failed;
        }
        console.out << "[Default] and [Set BarCode] of " << QDir::toNativeSeparators(settings.SettingsFile->path()) << " written\n";
    }
    if (line.isSet(QStringLiteral("export"))) {
        const QString path = line.value(QStringLiteral("export"));
        if (!FunctionEditor::exportFile(page, path, &error)) {
            console.err << prefix << error << '\n';
            return ExitCode::Failed;
        }
        console.out << "exported to " << QDir::toNativeSeparators(path) << '\n';
    }
    // The page is printed only when nothing was written or exported.
    if (!changes && !line.isSet(QStringLiteral("export")))
        print(page, console.out);
    return ExitCode::Done;
}

int BuildBarcodesCommand::execute(const CommandLine&, Console& console)
{
    const QString prefix = QStringLiteral("tessra-cli build-barcodes: ");
    const SystemSettings& settings = systemSettings();
    const QString source = BarcodeSetFile::path(settings.ProgramFolder);
    QString error;
    const std::optional<QList<ExtendedBarcodeRecord>> records = BarcodeSetFile::load(source, &error);
    if (!records) {
        console.err << prefix << error << '\n';
        // A missing or unreadable BarcodeSet.db is a usage error; records that fail their checks
        // below give Failed.
        return ExitCode::Usage;
    }
    const BarcodeElementTable table = BarcodeElementTable::fromSettings(settings);
    bool sound = true;
    // Every record is checked and every problem printed before returning, so all bad barcodes are
    // reported in one run and no image is written.
    for (const ExtendedBarcodeRecord& record : *records) {
        if (const auto problem = ExtendedBarcodes::checkRecord(record, GetConfig().IsShowPT, table)) {
            console.err << prefix << QDir::toNativeSeparators(source) << ", barcode " << record.BarcordNo << " \""
                        << CodePage::toText(record.barcodeFormat) << "\": " << problemText(*problem) << '\n';
            sound = false;
        }
    }
    if (!sound)
        return ExitCode::Failed;
    const ExtendedBarcodes::Elements elements = ExtendedBarcodes::BuildExtendedElements(*records, table);
    const auto blocks = ExtendedBarcodes::encodeBlocks(elements, table);
    const QString target = QDir(settings.ProgramFolder).filePath(QLatin1String(ExtendedBarcodes::ImageFileName));
    try {
        // ImageFile::save reports failure by throwing ImageBuildError, which here gives Failed.
        ImageFile::save(target, ExtendedBarcodes::imageRecords(blocks));
    } catch (const ImageBuildError& failure) {
        console.err << prefix << failure.message() << '\n';
        return ExitCode::Failed;
    }
    // The elements hold FieldsPerBarcode entries per barcode, so barcode k starts at offset
    // FieldsPerBarcode * k. Barcodes with a blank format are left out of the listing.
    for (int k = 0; k < ExtendedBarcodes::Count; ++k) {
        const ExtendedBarcodeRecord& record = records->at(k);
        if (TextRules::trimmed(record.barcodeFormat).isEmpty())
            continue;
        const QByteArray bytes = ExtendedBarcodes::encodeBarcode(elements.data() + ExtendedBarcodes::FieldsPerBarcode * k, table);
        console.out << record.BarcordNo << ' ' << CodePage::toText(record.barcodeFormat) << ": " << bytes.toHex(' ') << '\n';
    }
    // The image's path is printed last, after the per-barcode lines.
    console.out << QDir::toNativeSeparators(target) << '\n';
    return ExitCode::Done;
}
