/*
 * Runs an import on a worker thread while the caller waits in a local event loop. A cancellable
 * progress dialog appears only if the work lasts more than 300 ms. The worker and the dialog share
 * ImportControl: Cancel sets stop, and a 100 ms timer copies bytesRead and bytesTotal into the
 * bar. The function returns only after the worker has ended.
 */
#include "ImportTask.h"

#include "config/LanguageTable.h"
#include "import/ImportControl.h"

#include <QEventLoop>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>

#include <memory>

namespace {

constexpr int kQuietMilliseconds = 300;
constexpr int kSteps = 1000;

} // namespace

namespace ImportTask {

ImportResult run(QWidget* parent, const QString& caption, const std::function<ImportResult(ImportControl&)>& work)
{
    ImportControl control;
    ImportResult result;
    // control and result are captured by reference. This holds because the worker is always waited
    // for before run returns.
    std::unique_ptr<QThread> worker(QThread::create([&] { result = work(control); }));
    QEventLoop loop;
    // The signal is connected before start, so even an instant finish posts its quit to the loop.
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();

    QTimer quiet;
    quiet.setSingleShot(true);
    QObject::connect(&quiet, &QTimer::timeout, &loop, &QEventLoop::quit);
    quiet.start(kQuietMilliseconds);
    // During this first wait, clicks and key presses are held back. The loop ends at the worker's
    // finish or at the 300 ms timeout, whichever comes first.
    loop.exec(QEventLoop::ExcludeUserInputEvents);

    if (!worker->isFinished()) {
        QProgressDialog progress(caption, GetLangText("sButtonCancel"), 0, kSteps, parent);
        progress.setObjectName(QStringLiteral("ImportProgress"));
        progress.setWindowModality(Qt::WindowModal);
        progress.setMinimumDuration(0);
        progress.setAutoClose(false);
        progress.setAutoReset(false);
        QObject::connect(&progress, &QProgressDialog::canceled, &progress, [&control] { control.stop = true; });
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, &progress, [&] {
            const qint64 total = control.bytesTotal;
            if (total > 0)
                progress.setValue(static_cast<int>(qMin<qint64>(kSteps, control.bytesRead * kSteps / total)));
        });
        tick.start(100);
        progress.show();
        // If the worker ended while the dialog was being set up, the second loop is skipped.
        if (!worker->isFinished())
            loop.exec();
    }
    // Cancel only sets stop; the worker must notice it itself. Whatever work returned, even after
    // a stop, is handed back.
    worker->wait();
    return result;
}

} // namespace ImportTask
