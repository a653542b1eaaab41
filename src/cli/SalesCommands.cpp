/*
 * Implements two sales commands that share one parser for the period and the PLU range. sales
 * builds a SaleFilter and a view from the options. In central mode it first copies the matching
 * rows of the central store into a temporary database. It then hands the reader, query, grouping
 * and column settings to SaleExport, which writes either an export file or text on standard
 * output. sale-report reads salelist.txt from the work folder, builds a text report for the
 * selection and saves it in the program folder through QSaveFile. Option errors exit with the
 * usage code before any data is read.
 */
#include "SalesCommands.h"

#include "config/CodePage.h"
#include "config/FileRead.h"
#include "config/IniFile.h"
#include "config/LanguageTable.h"
#include "sales/GridFieldConfig.h"
#include "sales/SaleExport.h"
#include "sales/SaleReader.h"
#include "sales/SaleTextReport.h"
#include "sales/SalesSettings.h"
#include "sales/central/CentralSnapshot.h"

#include "config/TConfig.h"

#include <QDir>
#include <QSaveFile>
#include <QTemporaryDir>

namespace {

// Option names shared by periodOptions, period and both commands, so all of them use the same
// spelling.
const QString From = QStringLiteral("from");
const QString To = QStringLiteral("to");
const QString Scale = QStringLiteral("scale");
const QString Lfcode = QStringLiteral("lfcode");

// "yyyy-mm-dd hh:mm:ss", or a date alone: its first second for the start, its last for the end.
std::optional<QDateTime> timeOption(const CommandLine& line, const QString& option, const QTime& dayTime)
{
    // An absent option means today at dayTime, not an open bound.
    if (!line.isSet(option))
        return QDateTime(QDate::currentDate(), dayTime);
    const QString text = line.value(option).trimmed();
    // The full pattern is tried first, then a date alone. A text with hours and minutes but no
    // seconds matches neither and gives nullopt.
    const QDateTime full = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (full.isValid())
        return full;
    const QDate date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (date.isValid())
        return QDateTime(date, dayTime);
    return std::nullopt;
}

// The period and the "A-B" PLU range shared by both commands; false after telling what is wrong.
bool period(const CommandLine& line, Console& console, const QString& command, QDateTime* from, QDateTime* to, QString* first, QString* last)
{
    const auto start = timeOption(line, From, QTime(0, 0, 0));
    const auto end = timeOption(line, To, QTime(23, 59, 59));
    if (!start || !end) {
        // Only one option is named: --from when the start failed, else --to. When both fail,
        // --from is shown.
        console.err << "tessra-cli " << command << ": --" << (start ? To : From) << " \"" << line.value(start ? To : From)
                    << "\" is not \"yyyy-mm-dd hh:mm:ss\"\n";
        return false;
    }
    *from = *start;
    *to = *end;
    if (line.isSet(Lfcode)) {
        const QString range = line.value(Lfcode);
        // Split at the first dash. With no dash, b is empty and its toUInt fails, so a single
        // number is rejected.
        const qsizetype dash = range.indexOf(QLatin1Char('-'));
        const QString a = dash < 0 ? range : range.left(dash);
        const QString b = dash < 0 ? QString() : range.mid(dash + 1);
        bool okA = false;
        bool okB = false;
        a.toUInt(&okA);
        b.toUInt(&okB);
        // Each side must parse as unsigned and be at most 6 characters, and the texts are kept as
        // typed. For example, "10-250" gives first "10" and last "250", while "5" fails and "-7"
        // fails because its left side is empty.
        if (!okA || !okB || a.size() > 6 || b.size() > 6) {
            console.err << "tessra-cli " << command << ": --lfcode \"" << range << "\" is not a range of PLU numbers A-B\n";
            return false;
        }
        *first = a;
        *last = b;
    }
    return true;
}

QList<CommandOption> periodOptions()
{
    // Both commands replace the help of the scale entry by index 2, so the order of this list
    // matters.
    return {
        { From, CommandOption::Kind::Value, QStringLiteral("\"yyyy-mm-dd hh:mm:ss\""), QStringLiteral("start of the period (default: today 00:00:00)") },
        { To, CommandOption::Kind::Value, QStringLiteral("\"yyyy-mm-dd hh:mm:ss\""), QStringLiteral("end of the period (default: today 23:59:59)") },
        { Scale, CommandOption::Kind::Value, QStringLiteral("TEXT"), QStringLiteral("the scale address") },
        { Lfcode, CommandOption::Kind::Value, QStringLiteral("A-B"), QStringLiteral("the PLU numbers A to B") },
    };
}

// Lists only offered columns, the same set that --group-by accepts.
QString fieldList(const SaleViewDefinition& view)
{
    QStringList fields;
    for (const SaleColumn& column : view.columns)
        if (column.offered)
            fields << QString::fromLatin1(column.field);
    return fields.join(QStringLiteral(", "));
}

} // namespace

QList<CommandOption> SalesCommand::options() const
{
    QList<CommandOption> options = periodOptions();
    // Index 2 is the scale entry of periodOptions.
    options[2].help = QStringLiteral("only scales whose address contains TEXT");
    options << CommandOption { QStringLiteral("name"), CommandOption::Kind::Value, QStringLiteral("TEXT"), QStringLiteral("only PLU names containing TEXT") }
            << CommandOption { QStringLiteral("view"), CommandOption::Kind::Value, QStringLiteral("standard|kestrel|singapore|gst"),
                               QStringLiteral("the view (default: the one \"Sales detail inquiry\" opens)") }
            << CommandOption { QStringLiteral("weighing"), CommandOption::Kind::Value, QStringLiteral("all|error|normal"),
                               QStringLiteral("the Kestrel view's data type (default: all)") }
            << CommandOption { QStringLiteral("group-by"), CommandOption::Kind::Value, QStringLiteral("COLUMN"),
                               QStringLiteral("group by the column; give it again for groups within groups") }
            << CommandOption { QStringLiteral("export"), CommandOption::Kind::OutputFile, QStringLiteral("FILE.xlsx|.htm|.xml|.txt"),
                               QStringLiteral("write the rows to the file instead of standard output") }
            << CommandOption { QStringLiteral("central"), CommandOption::Kind::Switch, {},
                               QStringLiteral("the sales of every shop in the central store ([Central]), with a Shop column") }
            << CommandOption { QStringLiteral("shop"), CommandOption::Kind::Value, QStringLiteral("ID"),
                               QStringLiteral("with --central: only the sales of this shop") };
    return options;
}

int SalesCommand::execute(const CommandLine& line, Console& console)
{
    const SalesSettings settings = SalesSettings::fromProcess();
    const bool central = line.isSet(QStringLiteral("central"));
    std::optional<CentralSettings> centralSettings;
    // The central store must be configured, and --view may name only standard or central, before
    // anything else is checked.
    if (central) {
        centralSettings = CentralSettings::read(GetConfig().file());
        if (!centralSettings) {
            console.err << "tessra-cli sales: --central: no central store is set (SYSTEM.CFG [Central] URL and ShopId)\n";
            return ExitCode::Usage;
        }
        const QString viewName = line.value(QStringLiteral("view")).toLower();
        if (!viewName.isEmpty() && viewName != QLatin1String("standard") && viewName != QLatin1String("central")) {
            console.err << "tessra-cli sales: --central shows the standard view only\n";
            return ExitCode::Usage;
        }
    } else if (line.isSet(QStringLiteral("shop"))) {
        console.err << "tessra-cli sales: --shop needs --central\n";
        return ExitCode::Usage;
    }
    // In central mode the view is always Central; otherwise the default is the one detailViewFor
    // gives for the company id.
    SaleView view = central ? SaleView::Central : detailViewFor(settings.companyId);
    // --view is looked up here only outside central mode; in central mode it was already limited
    // above.
    if (!central && line.isSet(QStringLiteral("view"))) {
        const auto named = saleViewNamed(line.value(QStringLiteral("view")).toLatin1());
        if (!named) {
            console.err << "tessra-cli sales: --view \"" << line.value(QStringLiteral("view")) << "\" is none of standard, kestrel, singapore, gst\n";
            return ExitCode::Usage;
        }
        view = *named;
    }
    const SaleViewDefinition& definition = saleView(view);

    SaleFilter filter;
    if (!period(line, console, name(), &filter.from, &filter.to, &filter.lfcodeFirst, &filter.lfcodeLast))
        return ExitCode::Usage;
    filter.scale = CodePage::fromText(line.value(Scale));
    filter.pluName = CodePage::fromText(line.value(QStringLiteral("name")));
    const QString weighing = line.value(QStringLiteral("weighing")).toLower();
    // An empty value or "all" leaves weighing at the filter's default.
    if (weighing == QLatin1String("error"))
        filter.weighing = SaleFilter::Weighing::ErrorWeight;
    else if (weighing == QLatin1String("normal"))
        filter.weighing = SaleFilter::Weighing::Normal;
    else if (!weighing.isEmpty() && weighing != QLatin1String("all")) {
        console.err << "tessra-cli sales: --weighing \"" << weighing << "\" is none of all, error, normal\n";
        return ExitCode::Usage;
    }

    QList<int> grouping;
    // Each --group-by adds one level, in the order given. A name that is not an offered column of
    // the view is rejected, and the offered columns are listed.
    for (const QString& column : line.values(QStringLiteral("group-by"))) {
        const int index = definition.indexOf(column.toLatin1());
        if (index < 0 || !definition.columns.at(index).offered) {
            console.err << "tessra-cli sales: --group-by \"" << column << "\" is no column of the " << definition.name << " view ("
                        << fieldList(definition) << ")\n";
            return ExitCode::Usage;
        }
        grouping << index;
    }

    std::optional<SaleExport::Format> format;
    const QString output = line.value(QStringLiteral("export"));
    if (line.isSet(QStringLiteral("export"))) {
        // The format comes from the file name and is fixed before any data is read, so a bad
        // extension does no work.
        format = SaleExport::formatFor(output);
        if (!format) {
            console.err << "tessra-cli sales: " << QDir::toNativeSeparators(output) << ": the export names no .xlsx, .htm, .xml or .txt file\n";
            return ExitCode::Usage;
        }
    }

    // The central store's rows are read into a file of their own, which the view then reads.
    QString database = settings.databasePath();
    // The temporary folder lives until execute returns, which outlasts the reader below that opens
    // the file inside it.
    std::optional<QTemporaryDir> centralFolder;
    if (central) {
        database = centralFolder.emplace().filePath(QStringLiteral("central.db"));
        try {
            CentralSnapshot::fill(*centralSettings, filter, CodePage::fromText(line.value(QStringLiteral("shop"))), database);
        } catch (const std::exception& error) {
            // Only the first line of the exception text is shown.
            console.err << "tessra-cli sales: the central store: " << QString::fromUtf8(error.what()).section(QLatin1Char('\n'), 0, 0) << '\n';
            return ExitCode::Failed;
        }
        // The filter is replaced after the fill, because the local copy is then read with the
        // filter that viewFilter returns.
        filter = CentralSnapshot::viewFilter(filter);
    }

    try {
        SaleReader reader(database);
        const IniFile columns(settings.programFolder + QString::fromLatin1(GridFieldConfig::FileName));
        SaleExport exporter(reader, SaleQuery(view, filter), grouping, GridFieldConfig::load(columns, definition));
        const SaleExport::Result result = format ? exporter.write(output, *format)
                                                 : exporter.writeText([&console](const QString& text) { console.out << QString(text).remove(QLatin1Char('\r')); });
        if (!result.written) {
            console.err << "tessra-cli sales: " << (format ? QDir::toNativeSeparators(output) + QStringLiteral(": ") : QString())
                        << GetLangText("sFileWriteError") << ": " << result.error << '\n';
            return ExitCode::Failed;
        }
        if (format)
            console.out << result.rows << " sales written to " << QDir::toNativeSeparators(output) << '\n';
        console.summary = QStringLiteral("sales: %1 rows").arg(result.rows);
        return ExitCode::Done;
    } catch (const std::exception& error) {
        console.err << "tessra-cli sales: " << QDir::toNativeSeparators(database) << ": " << QString::fromUtf8(error.what()) << '\n';
        // An exception while reading the database exits with the usage code and names the database
        // path.
        return ExitCode::Usage;
    }
}

QList<CommandOption> SaleReportCommand::options() const
{
    QList<CommandOption> options = periodOptions();
    options[2].help = QStringLiteral("only the scale with this address");
    return options;
}

int SaleReportCommand::execute(const CommandLine& line, Console& console)
{
    const SalesSettings settings = SalesSettings::fromProcess();
    SaleTextReport::Selection selection;
    QString first;
    QString last;
    if (!period(line, console, name(), &selection.from, &selection.to, &first, &last))
        return ExitCode::Usage;
    selection.scale = CodePage::fromText(line.value(Scale));
    // Passed as Latin-1 bytes; both ends stay empty when --lfcode is absent.
    selection.lfcodeFirst = first.toLatin1();
    selection.lfcodeLast = last.toLatin1();

    const QString accountFile = settings.workDirectory + QLatin1String("salelist.txt");
    FileRead::Problem problem;
    const std::optional<QByteArray> text = FileRead::readText(accountFile, FileRead::DataLimit, &problem);
    // A missing account file gets its own language message; any other read problem uses the
    // message from FileRead.
    if (!text) {
        console.err << "tessra-cli sale-report: "
                    << (problem.missing() ? QDir::toNativeSeparators(accountFile) + QStringLiteral(": ") + GetLangText("sAccountFileNotExist")
                                          : problem.message(accountFile))
                    << '\n';
        return ExitCode::Usage;
    }
    const QByteArray report = SaleTextReport::build(*text, selection, SaleTextReport::languageCaptions());
    const QString path = settings.programFolder + QLatin1String(SaleTextReport::FileName);
    // QSaveFile replaces the target only on commit, so a failed write leaves any earlier report in
    // place.
    QSaveFile file(path);
    // A short write counts as a failure too.
    if (!file.open(QIODevice::WriteOnly) || file.write(report) != report.size() || !file.commit()) {
        console.err << "tessra-cli sale-report: " << QDir::toNativeSeparators(path) << ": " << GetLangText("sFileWriteError") << ": " << file.errorString() << '\n';
        return ExitCode::Failed;
    }
    console.out << QDir::toNativeSeparators(path) << '\n';
    console.summary = QDir::toNativeSeparators(path);
    return ExitCode::Done;
}
