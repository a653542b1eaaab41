/*
 * Runs the App1 or App2 command line as a child process and blocks until it ends, polling the stop
 * token every WaitSlice ms. The stored bytes become text, are split like a command line, and the
 * first word is resolved against the program folder when it holds a path separator. The child's
 * standard streams go to the null device. On Unix the child leads its own process group, so a stop
 * can kill everything it started.
 */
#include "RunExternalProgram.h"

#include "app/LangFormat.h"
#include "config/CodePage.h"
#include "config/LanguageTable.h"
#include "config/TextRules.h"
#include "status/StatusSink.h"
#include "workflow/StopToken.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#ifdef Q_OS_UNIX
#include <csignal>
#include <unistd.h>
#endif

namespace {

// How long one wait for the program lasts before the stop flag is looked at again.
constexpr int WaitSlice = 50;

} // namespace

bool RunExternalProgram(const ExchangeSettings& settings, ExternalProgramSlot slot, const QString& programFolder,
                        StatusLines& status, const StopToken* stop)
{
    const QByteArray commandLine = TextRules::trimmed(slot == ExternalProgramSlot::App1 ? settings.App1 : settings.App2);
    // A switched-off setting or a blank command line counts as success, and nothing is shown.
    if (!settings.StartExternalProgram || commandLine.isEmpty())
        return true;
    const QString name = CodePage::toText(commandLine);
    status.AddLine(GetLangText("sExecute") + name);

    QStringList arguments = QProcess::splitCommand(name);
    // An empty word list leaves no program to start, so this is reported like a failed start.
    if (arguments.isEmpty()) {
        status.AddLine(GetLangText("sExecuteError") + name);
        return false;
    }
    QString program = arguments.takeFirst();
    QString folder = programFolder;
    // For example "bin\make.exe /x" with the program folder C:/Shop becomes C:/Shop/bin/make.exe
    // and runs in C:/Shop/bin; an absolute path is kept as it is, and a bare name keeps the
    // program folder.
    if (program.contains(QLatin1Char('/')) || program.contains(QLatin1Char('\\'))) {
        program = QDir(programFolder).absoluteFilePath(QDir::fromNativeSeparators(program));
        folder = QFileInfo(program).absolutePath();
    }

    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setWorkingDirectory(folder);
    // Its output is not ours: tessra-cli prints only its own messages.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
#ifdef Q_OS_UNIX
    // A group of its own, so that a stop ends the programs it started too.
    process.setChildProcessModifier([] { ::setpgid(0, 0); });
#endif
    process.start();
    // -1 waits without limit for the start to succeed or fail.
    if (!process.waitForStarted(-1)) {
        status.AddLine(GetLangText("sExecuteError") + name + QStringLiteral(" (") + process.errorString() + QLatin1Char(')'));
        return false;
    }
    while (!process.waitForFinished(WaitSlice)) {
        // A process that has already ended makes waitForFinished return false at once, so this
        // check keeps the loop from spinning.
        if (process.state() == QProcess::NotRunning)
            break;
        if (stop && stop->requested()) {
#ifdef Q_OS_UNIX
            ::kill(-static_cast<pid_t>(process.processId()), SIGKILL);
#endif
            // The negative pid above signals the whole group created by setpgid; kill then ends
            // the child itself on every platform.
            process.kill();
            process.waitForFinished(-1);
            return false;
        }
    }
    // Only a crash fails the run; a normal exit with a nonzero code just adds a line and still
    // returns true.
    if (process.exitStatus() == QProcess::CrashExit) {
        status.AddLine(GetLangText("sExecuteError") + name + QStringLiteral(" (") + process.errorString() + QLatin1Char(')'));
        return false;
    }
    if (process.exitCode() != 0)
        status.AddLine(LangFormat("sProgramExitCode", { name, QString::number(process.exitCode()) }));
    return true;
}
