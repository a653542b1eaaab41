#include "ImportCommand.h"

#include "ImageTargetOptions.h"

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

constexpr char Usage[] = "usage: tessra-cli [--home DIR] import FILE [--check] [--output NAME]\n";
constexpr int ExitStopped = 130;

// Runs the work on a worker thread so that Ctrl+C can stop it between two blocks of the file;
// what was being written is then dropped.
ImportResult runStoppable(const std::function<ImportResult(ImportControl&)>& work)
{
    ImportControl control;
    ImportResult result;
    std::unique_ptr<QThread> worker(QThread::create([&] { result = work(control); }));
    QEventLoop loop;
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    StopSignal stopOnSignal([&control] { control.stop = true; });
    worker->start();
    loop.exec();
    worker->wait();
    return result;
}

// Exit code and message of a check or conversion that did not end well.
int tellFailure(const ImportResult& result, const QString& file, const QString& output, QTextStream& err)
{
    const QString shown = QDir::toNativeSeparators(file);
    switch (result.status) {
    case ImportResult::Status::Done:
        return 0;
    case ImportResult::Status::Failed:
        err << "tessra-cli import: " << shown << ':' << result.failure->line << ": " << result.failure->message() << '\n';
        return 1;
    case ImportResult::Status::Unreadable:
        err << "tessra-cli import: " << shown << ": " << GetLangText("sFileOpenError") << ": " << result.error << '\n';
        return 2;
    case ImportResult::Status::WriteFailed:
        err << "tessra-cli import: " << FormatIndexed(GetLangText("sImportWriteError"), { QDir::toNativeSeparators(output), result.error }) << '\n';
        return 1;
    case ImportResult::Status::Stopped:
        err << "tessra-cli import: stopped; nothing was written\n";
        return ExitStopped;
    }
    return 1;
}

} // namespace

int ImportCommand::execute(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    QStringList rest = arguments;
    QString outputName = QString::fromLatin1(DefaultOutput);
    bool present = false;
    if (!takeOptionValue(rest, QStringLiteral("--output"), outputName, present) || outputName.isEmpty()) {
        err << Usage;
        return 2;
    }
    const bool checkOnly = rest.removeAll(QStringLiteral("--check")) > 0;
    if (rest.size() != 1 || rest.first().startsWith(QLatin1String("--"))) {
        err << Usage;
        return 2;
    }
    const QFileInfo input(rest.first());
    if (!input.isFile()) {
        err << "tessra-cli import: " << GetLangText("sFileNotExist") << ": " << QDir::toNativeSeparators(rest.first()) << '\n';
        return 2;
    }
    const QString file = input.absoluteFilePath();
    const ImportSettings settings = ImportSettings::fromProcess();
    const QString output = QDir::isAbsolutePath(outputName) ? outputName : settings.workDirectory + outputName;

    const ImportResult checked = runStoppable([&](ImportControl& control) {
        return CheckPluText(file, settings, ImportSettings::StoredLfCodeMax, &control);
    });
    if (!checked.ok())
        return tellFailure(checked, file, output, err);
    if (checkOnly) {
        out << QDir::toNativeSeparators(file) << ": " << checked.lines << " lines passed the check\n";
        return 0;
    }
    const ImportResult converted = runStoppable([&](ImportControl& control) {
        return convertPluTextTo(file, output, settings, &control);
    });
    if (!converted.ok())
        return tellFailure(converted, file, output, err);
    if (converted.lines == 0) {
        err << "tessra-cli import: " << FormatIndexed(GetLangText("sImportNothingConverted"), { QDir::toNativeSeparators(file) }) << '\n';
        return 1;
    }
    out << FormatIndexed(GetLangText("sImportConverted"), { QString::number(converted.lines), QDir::toNativeSeparators(output) }) << '\n';
    return 0;
}
