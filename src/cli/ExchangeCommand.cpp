/*
 * Runs one TCP/IP exchange on a worker thread while the main thread waits in an event loop. The
 * exchange's status lines go through PrintedLines to the output stream. A home lock keeps another
 * run of the same folder out, and a StopToken tripped by a signal lets the exchange end early. The
 * exchange's Outcome becomes the exit code, and a finished run reports the PLUs received and the
 * sales sent in the summary.
 */
#include "ExchangeCommand.h"

#include "app/StopSignal.h"
#include "config/LanguageTable.h"
#include "exchange/IPExchangeData.h"
#include "sales/SalesSettings.h"
#include "sales/SalesWriter.h"
#include "status/StatusSink.h"
#include "workflow/HomeLock.h"
#include "workflow/RunSettings.h"
#include "workflow/StopToken.h"
#include "workflow/WorkflowRunner.h"

#include <QEventLoop>

#include <thread>

namespace {

// The exchange's status text, printed as it comes; a counter is printed once it is final.
class PrintedLines : public StatusLines
{
public:
    explicit PrintedLines(QTextStream& out) : FOut(out) {}
    ~PrintedLines() override { flushCount(); }

    void AddLine(const QString& line) override
    {
        flushCount();
        FOut << line << '\n' << Qt::flush;
    }
    void ShowCount(const QString& text, int n, int total) override
    {
        // Only the latest count is kept. For example, ShowCount("Sales", 3, 10) holds
        // "Sales(3/10)", and a total below 1 gives "Sales(3)". The count is printed before the
        // next line or on destruction, so repeated updates come out once.
        FCount = text + (total < 1 ? QStringLiteral("(%1)").arg(n) : QStringLiteral("(%1/%2)").arg(n).arg(total));
    }

private:
    void flushCount()
    {
        if (!FCount.isEmpty())
            FOut << FCount << '\n' << Qt::flush;
        FCount.clear();
    }

    QTextStream& FOut;
    QString FCount;
};

} // namespace

QList<CommandOption> ExchangeCommand::options() const
{
    return { { QStringLiteral("once"), CommandOption::Kind::Switch, {}, QStringLiteral("run one exchange and end"), true } };
}

int ExchangeCommand::execute(const CommandLine&, Console& console)
{
    const RunSettings run = RunSettings::ofProcess();
    const ExchangeSettings settings = ExchangeSettings::read(*run.system->SettingsFile);
    if (!settings.UseTCPIP) {
        console.err << "tessra-cli exchange: the exchange is off (SYSTEM.CFG [TCPIP] UseTCPIP)\n";
        return ExitCode::Usage;
    }
    // The exchange sends the sales the server has not acknowledged: run beside another run of
    // this folder (the combined update and upload of a schedule), both would send them.
    HomeLock lock(run.programFolder);
    // A lock held elsewhere exits Failed, naming the holder, before any sales are read or sent.
    if (!lock.tryLock()) {
        console.err << "tessra-cli exchange: " << GetLangText(WorkflowRunner::BusyMessageKey) << " (" << lock.holder() << ")\n";
        return ExitCode::Failed;
    }
    const SalesSettings sales = SalesSettings::fromRun(run);
    SalesWriter writer(sales);
    StopToken stop;
    PrintedLines lines(console.out);
    IPExchangeData exchange(settings, run.workDirectory, &writer, run.system->DecimalPosition, lines, &stop);

    QEventLoop loop;
    StopSignal stopOnSignal([&stop] { stop.request(); });
    IPExchangeData::Outcome outcome = IPExchangeData::Outcome::Failed;
    // The worker captures locals by reference. Its quit is queued to the loop's thread, so it
    // takes effect only once loop.exec is running, even if the exchange ends at once.
    std::thread worker([&] {
        outcome = exchange.run();
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    // Joined before outcome is read, so the worker's write is complete and the locals it uses are
    // still alive.
    worker.join();

    switch (outcome) {
    case IPExchangeData::Outcome::Done:
        console.summary = QStringLiteral("exchange: done, %1 PLUs received, %2 sales sent").arg(exchange.plusReceived()).arg(exchange.salesSent());
        return ExitCode::Done;
    case IPExchangeData::Outcome::Stopped:
        // A signal gives 128 plus its number; a stop without a signal gives Stopped.
        return stopOnSignal.received() ? 128 + stopOnSignal.received() : ExitCode::Stopped;
    // Off gives Usage, like UseTCPIP being off above.
    case IPExchangeData::Outcome::Off:
        return ExitCode::Usage;
    case IPExchangeData::Outcome::Failed:
        break;
    }
    return ExitCode::Failed;
}
