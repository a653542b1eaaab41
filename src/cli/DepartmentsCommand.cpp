/*
 * Shows, imports or exports the department table kept at the departments path of the sales
 * settings. With neither option the table is printed as CSV. With --import a CSV file is read into
 * a table that is then saved over the settings. With --export the table's CSV goes to a file
 * through QSaveFile. Read and save errors arrive as SalesFileError, and tell turns them into exit
 * codes.
 */
#include "DepartmentsCommand.h"

#include "app/LangFormat.h"
#include "config/CodePage.h"
#include "config/FileRead.h"
#include "config/LanguageTable.h"
#include "sales/DepartmentTable.h"
#include "sales/SalesFileError.h"
#include "sales/SalesSettings.h"

#include <QDir>
#include <QSaveFile>

namespace {

int tell(const SalesFileError& error, Console& console)
{
    console.err << "tessra-cli departments: " << error.message() << '\n';
    // A file that cannot be read at all is unreadable input; a faulty line or a failed write is
    // a check or a step that failed.
    const bool unreadable = error.line() == 0 && error.key() != "sFileWriteError";
    return unreadable ? ExitCode::Usage : ExitCode::Failed;
}

QString written(qsizetype count, const QString& path)
{
    // The count and the native path fill the two indexed places of the language text sDeptWritten.
    return FormatIndexed(GetLangText("sDeptWritten"), { QString::number(count), QDir::toNativeSeparators(path) });
}

} // namespace

QList<CommandOption> DepartmentsCommand::options() const
{
    return {
        { QStringLiteral("import"), CommandOption::Kind::InputFile, QStringLiteral("FILE.csv"),
          QStringLiteral("replace the department settings with the departments of the file") },
        { QStringLiteral("export"), CommandOption::Kind::OutputFile, QStringLiteral("FILE.csv"),
          QStringLiteral("write the department settings to the file") },
    };
}

int DepartmentsCommand::execute(const CommandLine& line, Console& console)
{
    const bool importing = line.isSet(QStringLiteral("import"));
    const bool exporting = line.isSet(QStringLiteral("export"));
    // Giving both options is refused before any file is read or written.
    if (importing && exporting) {
        console.err << "tessra-cli departments: give --import or --export, not both\n";
        return ExitCode::Usage;
    }
    const QString settingsFile = SalesSettings::fromProcess().departmentsPath();
    try {
        if (importing) {
            // readCsv throws on a faulty file before save is reached, so the settings are left as
            // they were.
            const DepartmentTable table = DepartmentTable::readCsv(line.value(QStringLiteral("import")));
            table.save(settingsFile);
            console.out << written(table.departments().size(), settingsFile) << '\n';
            return ExitCode::Done;
        }
        const DepartmentTable table = DepartmentTable::load(settingsFile);
        if (!exporting) {
            // The CSV is converted from the program's code page to text, and its carriage returns
            // are removed, so the printed lines end in line feeds alone.
            console.out << CodePage::toText(table.toCsv()).remove(QLatin1Char('\r'));
            return ExitCode::Done;
        }
        const QString output = line.value(QStringLiteral("export"));
        const QByteArray text = table.toCsv();
        QSaveFile file(output);
        // QSaveFile replaces the target only on commit; a failed open, a short write or a failed
        // commit leaves any existing file unchanged and exits Failed.
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
            console.err << "tessra-cli departments: " << QDir::toNativeSeparators(output) << ": " << GetLangText("sFileWriteError") << ": "
                        << file.errorString() << '\n';
            return ExitCode::Failed;
        }
        console.out << written(table.departments().size(), output) << '\n';
        return ExitCode::Done;
    } catch (const SalesFileError& error) {
        return tell(error, console);
    }
}
