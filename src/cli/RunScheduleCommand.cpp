/*
 * Implements run-schedule, the headless service loop. It takes a clock from the environment and a
 * per-folder ScheduleLock, and opens the scale list into a ScaleListDocument. It then wires three
 * timers, ScheduleTimer, the task timer of TMachineList and TraceCodeTimer, to one HeadlessRuns
 * object that does the jobs. The jobs read the list through snapshot callbacks and share one
 * SalesWriter that is made on first use. It blocks in an event loop until a stop signal has turned
 * the timers off and HeadlessRuns reports idle, then exits with 128 plus the signal number.
 */
#include "RunScheduleCommand.h"

#include "HeadlessRuns.h"
#include "ServiceClock.h"
#include "ServiceInteraction.h"
#include "ServiceLog.h"

#include "app/LangFormat.h"
#include "app/StopSignal.h"
#include "config/CodePage.h"
#include "config/IniFile.h"
#include "config/SystemSettings.h"
#include "config/TConfig.h"
#include "sales/SalesSettings.h"
#include "sales/SalesWriter.h"
#include "scalelist/ScaleListDocument.h"
#include "scalelist/ScaleListModel.h"
#include "scalelist/TMachineList.h"
#include "schedule/MachineTaskRunner.h"
#include "schedule/ScheduleLock.h"
#include "schedule/ScheduleTimer.h"
#include "schedule/TraceCodeTimer.h"
#include "schedule/UnattendedJobs.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>

#include <csignal>
#include <memory>

namespace {

const QString ListOption = QStringLiteral("list");

// The list the desktop program opens at start-up: the one SYSTEM.CFG [Applition] SetIpConfig
// names, else the one named after the language file; empty when there is none.
QString startupList(const SystemSettings& settings)
{
    // With no settings file, no list can be named, so the caller sees an empty name.
    if (!settings.SettingsFile)
        return {};
    return ScaleListDocument::startupFile(*settings.SettingsFile, settings.LanguageFile, settings.ProgramFolder);
}

QString onOff(bool on)
{
    return on ? QStringLiteral("on") : QStringLiteral("off");
}

} // namespace

QList<CommandOption> RunScheduleCommand::options() const
{
    return { { ListOption, CommandOption::Kind::InputFile, QStringLiteral("FILE.L32"),
               QStringLiteral("the scale list (default: the list the desktop program opens at start-up, SYSTEM.CFG [Applition] \"SetIpConfig\")") } };
}

int RunScheduleCommand::execute(const CommandLine& line, Console& console)
{
    const QString prefix = QStringLiteral("tessra-cli ") + name() + QStringLiteral(": ");
    const SystemSettings& settings = systemSettings();

    QString clockError;
    const std::unique_ptr<ServiceClock> clock = ServiceClock::fromEnvironment(&clockError);
    if (!clock) {
        console.err << prefix << clockError << '\n';
        return ExitCode::Usage;
    }

    // Taken before the list is opened and held until the return, so a second service on the same
    // folder exits Failed and names the holder.
    ScheduleLock lock(settings.ProgramFolder);
    if (!lock.tryLock()) {
        console.err << prefix << LangFormat("sUnattendedWorkElsewhere", { lock.holder() }) << '\n';
        return ExitCode::Failed;
    }

    // --list takes precedence over the start-up list.
    const QString listFile = line.isSet(ListOption) ? line.value(ListOption) : startupList(settings);
    if (listFile.isEmpty()) {
        // The stored name is read again only to tell "nothing saved" apart from "saved but the
        // file is missing" in the message.
        const QByteArray stored = settings.SettingsFile ? settings.SettingsFile->readString(ScaleListDocument::SettingsSection, ScaleListDocument::SettingsKey).trimmed()
                                                        : QByteArray();
        if (stored.isEmpty())
            console.err << prefix << "no scale list: give --list FILE.L32, or save one in the desktop program (SYSTEM.CFG [Applition] \"SetIpConfig\")\n";
        else
            console.err << prefix << "no scale list: " << CodePage::toText(stored)
                        << " (SYSTEM.CFG [Applition] \"SetIpConfig\") does not exist; give --list FILE.L32\n";
        return ExitCode::Usage;
    }
    ScaleListModel model;
    TMachineList machines;
    machines.setProgramDirectory(settings.ProgramFolder);
    machines.setPerScaleFilesFrom(settings.SettingsFile.get());
    ScaleListDocument document(model, machines, settings.SettingsFile);
    if (!document.Open(QFileInfo(listFile).absoluteFilePath(), clock->now())) {
        console.err << prefix << document.lastError().text() << '\n';
        return ExitCode::Usage;
    }
    // Too many lines is only a warning; the service goes on with the scales it took.
    if (machines.moreLinesLeftOut())
        console.err << prefix << "only the first 98 scales of " << QDir::toNativeSeparators(listFile) << " are taken\n";

    // now and list are callbacks, so each job sees the clock and the list as they are when it
    // runs, not as they were at start-up.
    const auto now = [&clock] { return clock->now(); };
    const UnattendedJobs::ListSource list = [&document] { return document.snapshot(); };
    // The one sales writer of the combined job; made before the runs, so it outlives them.
    std::unique_ptr<SalesWriter> salesWriter;
    // Made on the first call and kept in salesWriter, so every job shares one writer, whose
    // settings are read at that first call.
    const UnattendedJobs::SalesWriterSource writer = [&salesWriter]() -> SalesWriter& {
        if (!salesWriter) {
            const SalesSettings sales = SalesSettings::fromProcess();
            salesWriter = std::make_unique<SalesWriter>(sales);
        }
        return *salesWriter;
    };
    ServiceLog log(console.err, now, console.quiet);
    ServiceInteraction interaction(log);
    // Each row-to-address lookup for HeadlessRuns takes a fresh snapshot of the document.
    HeadlessRuns runs(*clock, log, interaction, [&document](int row) { return CodePage::toText(document.snapshot().row(row).address()); });

    ScheduleTimer::Host host;
    host.make = UnattendedJobs::scheduledJobs(list, writer);
    // There is no window, so the main window always counts as free and nothing is ever paused.
    host.mainWindowFree = [] { return true; };
    host.paused = [] { return false; };
    host.updateFileChanged = [&list] { return UnattendedJobs::watchedUpdateFileChanged(list()); };
    QString hint;
    // A hint is logged only when it differs from the last one, so the same next-job hint on every
    // tick is logged once.
    host.showHint = [&log, &hint](const QString& next) {
        if (next != hint)
            log.tell(next);
        hint = next;
    };
    host.baseCaption = [] { return QStringLiteral("no scheduled job is on"); };
    ScheduleTimer schedule(runs, host);
    schedule.setInterval(clock->interval(ScheduleTimer::IntervalMs));

    MachineTaskRunner machineTasks(runs, machines, UnattendedJobs::machineTransfers(list));
    machines.setClock(now);
    machines.setTaskTimerInterval(clock->interval(TMachineList::TaskTimerInterval));

    TraceCodeTimer traceCodes(runs, UnattendedJobs::traceCodeTick(list), settings.ProgramFolder);
    traceCodes.setInterval(clock->interval(TraceCodeTimer::IntervalMs));

    // SIGTERM (systemctl stop) and Ctrl+C stop the job in progress as Cancel does and end the
    // service once it has let go of the scales.
    QEventLoop loop;
    QObject::connect(&runs, &HeadlessRuns::idle, &loop, &QEventLoop::quit);
    // The two timers are stopped first so that nothing new starts, then runs is asked to stop; the
    // loop ends only when runs then reports idle.
    StopSignal stopOnSignal([&] {
        log.tell(stopOnSignal.received() == SIGTERM ? QStringLiteral("stopping (SIGTERM)") : QStringLiteral("stopping (Ctrl+C)"));
        machines.SetTaskTimer(false);
        traceCodes.setOn(false);
        runs.stop();
    });

    log.tell(QStringLiteral("service started: %1, scale list %2, machine tasks %3, trace codes %4")
                 .arg(QDir::toNativeSeparators(settings.ProgramFolder), QDir::toNativeSeparators(document.currentFile()),
                      onOff(settings.TaskTimer), onOff(GetConfig().isShowTraceCode)));
    // The scheduler and the two timers are switched on only after the clock is released and every
    // callback is in place.
    clock->release();
    // Without a settings file, the scheduler gets default ScheduleSettings.
    schedule.setScheduler(Scheduler(settings.SettingsFile ? ScheduleSettings::read(*settings.SettingsFile) : ScheduleSettings(), now));
    machines.SetTaskTimer(settings.TaskTimer, clock->now());
    traceCodes.setOn(GetConfig().isShowTraceCode);
    loop.exec();
    log.tell(QStringLiteral("service ended"));
    console.summary = name() + (stopOnSignal.received() == SIGTERM ? QStringLiteral(": ended by SIGTERM") : QStringLiteral(": ended by Ctrl+C"));
    // 128 plus the signal number: SIGTERM (15) gives 143, and SIGINT (2) gives 130.
    return 128 + stopOnSignal.received();
}
