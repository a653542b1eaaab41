/*
 * Implements the import command: it checks a foreign PLU text file and, unless only a check is
 * asked for, converts it into the output file. Each of the two passes goes through runStoppable,
 * which runs it on a worker thread while the main thread waits in an event loop, so a stop signal
 * can set the stop flag of the shared ImportControl. A failed result from either pass goes to
 * tellFailure, which picks the message and exit code by status. The conversion runs only after the
 * check has passed.
 */
#include "ImportCommand.h"

#include "app/LangFormat.h"
#include "app/StopSignal.h"
#include "config/LanguageTable.h"
#include "import/ImportControl.h"
#include "import/ImportSettings.h"
#include "import/PluTextCheck.h"
#include "import/PluTextConvert.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QThread>

#include <functional>
#include <memory>

namespace {

// Runs the work on a worker thread so that Ctrl+C can stop it between two blocks of the file;
// what was being written is then dropped.
ImportResult runStoppable(const std::function<ImportResult(ImportControl&)>& work)
{
    // control and result live in this stack frame, and the worker lambda captures them by
    // reference. This holds because wait() below returns only after the thread has ended.
    ImportControl control;
    ImportResult result;
    std::unique_ptr<QThread> worker(QThread::create([&] { result = work(control); }));
    QEventLoop loop;
    // Connected before start(), so the finished signal cannot fire before anyone listens. It is
    // emitted on the worker thread, so the connection is queued and quits the loop once exec()
    // runs.
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    // Lives until the return, so a signal during the pass only sets the stop flag, which the work
    // polls between blocks.
    StopSignal stopOnSignal([&control] { control.stop = true; });
    worker->start();
    loop.exec();
    // Waiting here makes sure the thread has fully returned before result is read.
    worker->wait();
    return result;
}

// Exit code and message of a check or conversion that did not end well.
int tellFailure(const ImportResult& result, const QString& file, const QString& output, QTextStream& err)
{
    const QString shown = QDir::toNativeSeparators(file);
    switch (result.status) {
    case ImportResult::Status::Done:
        return ExitCode::Done;
    case ImportResult::Status::Failed:
        err << "tessra-cli import: " << shown << ':' << result.failure->line << ": " << result.failure->message() << '\n';
        return ExitCode::Failed;
    case ImportResult::Status::Unreadable:
        err << "tessra-cli import: " << shown << ": " << GetLangText("sFileOpenError") << ": " << result.error << '\n';
        // An unreadable input counts as a usage error, unlike a refused line or a failed write.
        return ExitCode::Usage;
    case ImportResult::Status::WriteFailed:
        err << "tessra-cli import: " << FormatIndexed(GetLangText("sImportWriteError"), { QDir::toNativeSeparators(output), result.error }) << '\n';
        return ExitCode::Failed;
    case ImportResult::Status::Stopped:
        err << "tessra-cli import: stopped; nothing was written\n";
        return ExitCode::Stopped;
    }
    // Reached only for a status value outside the cases listed above.
    return ExitCode::Failed;
}

} // namespace

QList<CommandOption> ImportCommand::options() const
{
    return {
        { QStringLiteral("check"), CommandOption::Kind::Switch, {}, QStringLiteral("only check the file") },
        { QStringLiteral("output"), CommandOption::Kind::OutputFile, QStringLiteral("NAME"),
          QStringLiteral("the converted file (default \"%1\" in the work folder)").arg(QLatin1String(DefaultOutput)) },
    };
}

int ImportCommand::execute(const CommandLine& line, Console& console)
{
    QTextStream& err = console.err;
    const QFileInfo input(line.argument(0));
    // Tested before any settings are read, so a missing path or a path that is not a regular file
    // exits with the usage code.
    if (!input.isFile()) {
        err << "tessra-cli import: " << GetLangText("sFileNotExist") << ": " << QDir::toNativeSeparators(line.argument(0)) << '\n';
        return ExitCode::Usage;
    }
    const QString file = input.absoluteFilePath();
    const ImportSettings settings = ImportSettings::fromProcess();
    // --output is used as given; the default is the fixed name appended to workDirectory.
    const QString output = line.isSet(QStringLiteral("output")) ? line.value(QStringLiteral("output"))
                                                                 : settings.workDirectory + QLatin1String(DefaultOutput);

    const ImportResult checked = runStoppable([&](ImportControl& control) {
        return CheckPluText(file, settings, ImportSettings::StoredLfCodeMax, &control);
    });
    if (!checked.ok())
        return tellFailure(checked, file, output, err);
    // With --check, nothing is written and the count of checked lines is reported.
    if (line.isSet(QStringLiteral("check"))) {
        console.out << QDir::toNativeSeparators(file) << ": " << checked.lines << " lines passed the check\n";
        return ExitCode::Done;
    }
    const ImportResult converted = runStoppable([&](ImportControl& control) {
        return convertPluTextTo(file, output, settings, &control);
    });
    if (!converted.ok())
        return tellFailure(converted, file, output, err);
    // A conversion that succeeded but produced no lines still exits as a failure.
    if (converted.lines == 0) {
        err << "tessra-cli import: " << FormatIndexed(GetLangText("sImportNothingConverted"), { QDir::toNativeSeparators(file) }) << '\n';
        return ExitCode::Failed;
    }
    console.out << FormatIndexed(GetLangText("sImportConverted"), { QString::number(converted.lines), QDir::toNativeSeparators(output) }) << '\n';
    return ExitCode::Done;
}
