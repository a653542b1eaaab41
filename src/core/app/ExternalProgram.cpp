/*
 * Finds and starts the family's helper programs without waiting for them. pathIn and exists look a
 * program up by name in a folder, ignoring letter case. start checks that the file exists and that
 * the command line is short enough before starting it detached. The Result it returns carries the
 * outcome, which message() turns into a text in the process language.
 */
#include "ExternalProgram.h"

#include "LangFormat.h"

#include "config/CodePage.h"
#include "config/FileNames.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace ExternalProgram {

QString Result::message() const
{
    const QString name = QDir::toNativeSeparators(program);
    switch (outcome) {
    case Outcome::Started:
        return {};
    case Outcome::NotFound:
        return LangFormat("sProgramNotFound", { name });
    case Outcome::CommandLineTooLong:
        return LangFormat("sCommandLineTooLong", { name, QString::number(MaxCommandLine) });
    case Outcome::StartFailed:
        return LangFormat("sProgramStartError", { name, detail });
    }
    return {};
}

QString pathIn(const QString& folder, const QByteArray& name)
{
    return FileNames::findNoCase(folder, CodePage::toText(name));
}

bool exists(const QString& folder, const QByteArray& name)
{
    // A blank or whitespace-only name counts as not installed, and the folder is never searched
    // for it.
    return !name.trimmed().isEmpty() && QFileInfo(pathIn(folder, name)).isFile();
}

Result start(const QString& program, const QStringList& arguments, const QString& workingDirectory)
{
    Result result;
    result.program = program;
    const QFileInfo info(program);
    if (!info.isFile()) {
        result.outcome = Outcome::NotFound;
        return result;
    }
    // The length counts the native path and each argument joined by single spaces, with no
    // quoting. For example, "NORPLU.exe D 5" is 14 characters.
    const QString commandLine = (QStringList { QDir::toNativeSeparators(program) } + arguments).join(QLatin1Char(' '));
    if (commandLine.size() > MaxCommandLine) {
        result.outcome = Outcome::CommandLineTooLong;
        return result;
    }
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setWorkingDirectory(workingDirectory);
    // startDetached does not wait for the program. On failure, detail keeps the process's
    // errorString, and message() puts it into sProgramStartError.
    if (!process.startDetached()) {
        result.outcome = Outcome::StartFailed;
        result.detail = process.errorString();
    }
    return result;
}

} // namespace ExternalProgram
