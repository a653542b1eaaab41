/*
 * The scheduler's clock reads a QDateTime held by a shared pointer, so the test moves time by
 * assigning through that pointer. Besides due times and day-long tick runs, it checks the note
 * given for a repeat of zero seconds and the automatic PLU update driven by a change check. It
 * also checks the tray hint, and reading and writing the schedule settings in an ini file.
 */
#include "TempHome.h"

#include "config/IniFile.h"
#include "schedule/Scheduler.h"

#include <QTest>

#include <memory>
#include <tuple>

// When the scheduled jobs are due and which ones a tick starts, on a clock the test moves: a
// whole day of six-second ticks runs in milliseconds.
namespace {

// Every time used here falls on this one day; a dayOffset of 1 means the day after.
const QDate Day(2026, 3, 4);

QDateTime at(int hour, int minute, int second = 0, int dayOffset = 0)
{
    return QDateTime(Day.addDays(dayOffset), QTime(hour, minute, second));
}

struct Clocked {
    // now is shared, so each Clock returned by clock() reads the time the test sets later, not the
    // time at the call.
    std::shared_ptr<QDateTime> now = std::make_shared<QDateTime>(at(0, 0));
    Clock clock() const
    {
        return [now = now] { return *now; };
    }
};

// Builds an enabled job at hour:minute; repeat with intervalSeconds makes it a cycle from that
// start.
TimedJobSettings timed(int hour, int minute, bool repeat = false, int intervalSeconds = 0)
{
    return { true, hour, minute, repeat, intervalSeconds };
}

// The other jobs keep their defaults, which the "off" case shows never start.
ScheduleSettings only(ScheduleJob kind, TimedJobSettings job)
{
    ScheduleSettings settings;
    settings.jobs[static_cast<size_t>(kind)] = job;
    return settings;
}

// The moments at which a tick every six seconds through the day started a job of the kind.
QList<QTime> startsThroughTheDay(const ScheduleSettings& settings, ScheduleJob kind, bool mainWindowActive = true)
{
    Clocked clocked;
    Scheduler scheduler(settings, clocked.clock());
    QList<QTime> starts;
    // Ticks begin at 00:00:03 and step 6 seconds until the date changes, 14,400 ticks in all. A
    // job due on the minute is first seen 3 seconds later, which is why the expected starts end in
    // :03; the change check passed is empty.
    for (*clocked.now = at(0, 0, 3); clocked.now->date() == Day; *clocked.now = clocked.now->addSecs(6)) {
        if (scheduler.tick(mainWindowActive, {}).jobs.contains(kind))
            starts << clocked.now->time();
    }
    return starts;
}

} // namespace

Q_DECLARE_METATYPE(TimedJobSettings)
Q_DECLARE_METATYPE(ScheduleSettings)

class TestScheduler : public QObject
{
    Q_OBJECT

private slots:
    void dueTimes_data()
    {
        QTest::addColumn<TimedJobSettings>("job");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDateTime>("due");
        // Steps from 08:00 every 240 minutes fall at 08:00, 12:00, 16:00 and 20:00, so at 09:30
        // the next one is 12:00.
        QTest::newRow("repeat: the next step after now") << timed(8, 0, true, 240 * 60) << at(9, 30) << at(12, 0);
        QTest::newRow("repeat: before the start") << timed(8, 0, true, 240 * 60) << at(7, 0) << at(8, 0);
        // One second past 20:00 the next step would pass midnight, so the due time moves to 08:00
        // the next day.
        QTest::newRow("repeat: past the last step of the day") << timed(8, 0, true, 240 * 60) << at(20, 0, 1) << at(8, 0, 0, 1);
        // With 90 seconds from 00:00, steps fall at 00:01:30 and 00:03:00, so at 00:02 the next is
        // 00:03.
        QTest::newRow("repeat in minutes and seconds") << timed(0, 0, true, 90) << at(0, 2) << at(0, 3);
        QTest::newRow("once a day: still to come") << timed(8, 0) << at(7, 59) << at(8, 0);
        // A once-a-day time passed by even one second moves to tomorrow.
        QTest::newRow("once a day: passed, tomorrow") << timed(8, 0) << at(8, 0, 1) << at(8, 0, 0, 1);
    }
    void dueTimes()
    {
        QFETCH(TimedJobSettings, job);
        QFETCH(QDateTime, now);
        QFETCH(QDateTime, due);
        Clocked clocked;
        *clocked.now = now;
        Scheduler scheduler(only(ScheduleJob::DownloadPlu, job), clocked.clock());
        QCOMPARE(scheduler.due(ScheduleJob::DownloadPlu), due);
    }

    void aDayOfTicks_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<TimedJobSettings>("job");
        QTest::addColumn<bool>("mainWindowActive");
        QTest::addColumn<QList<QTime>>("starts");
        QTest::newRow("download every 240 minutes from 08:00")
            << int(ScheduleJob::DownloadPlu) << timed(8, 0, true, 240 * 60) << true
            << QList<QTime> { QTime(8, 0, 3), QTime(12, 0, 3), QTime(16, 0, 3), QTime(20, 0, 3) };
        QTest::newRow("price once a day") << int(ScheduleJob::UpdatePrice) << timed(13, 30) << true << QList<QTime> { QTime(13, 30, 3) };
        // While the main window is not active, update PLU never starts during the day, whereas
        // download PLU below still does.
        QTest::newRow("update PLU waits while a dialog is open") << int(ScheduleJob::UpdatePlu) << timed(13, 30) << false << QList<QTime> {};
        QTest::newRow("download does not wait for a dialog") << int(ScheduleJob::DownloadPlu) << timed(13, 30) << false << QList<QTime> { QTime(13, 30, 3) };
        QTest::newRow("a job that is off") << int(ScheduleJob::UpdatePluAndUploadAccount) << TimedJobSettings {} << true << QList<QTime> {};
    }
    void aDayOfTicks()
    {
        QFETCH(int, kind);
        QFETCH(TimedJobSettings, job);
        QFETCH(bool, mainWindowActive);
        QFETCH(QList<QTime>, starts);
        const auto jobKind = static_cast<ScheduleJob>(kind);
        QCOMPARE(startsThroughTheDay(only(jobKind, job), jobKind, mainWindowActive), starts);
    }

    void aRepeatOfNoSecondsRunsOnceADay()
    {
        ScheduleSettings settings = only(ScheduleJob::UpdatePrice, timed(6, 0, true, 0));
        Clocked clocked;
        Scheduler scheduler(settings, clocked.clock());
        // A repeat of zero seconds gives one note naming the interval key. The note is handed out
        // once, and the job then runs just once at its start time.
        const QStringList notes = scheduler.takeSettingNotes();
        QCOMPARE(notes.size(), 1);
        QVERIFY2(notes.first().contains(QStringLiteral("CycUpdatePriceInterval")), qPrintable(notes.first()));
        QVERIFY(scheduler.takeSettingNotes().isEmpty());
        QCOMPARE(startsThroughTheDay(settings, ScheduleJob::UpdatePrice), QList<QTime> { QTime(6, 0, 3) });
    }

    void theAutomaticUpdateFollowsTheFile()
    {
        ScheduleSettings settings;
        settings.autoUpdatePlu = true;
        Clocked clocked;
        Scheduler scheduler(settings, clocked.clock());
        int asked = 0;
        bool changed = false;
        const auto check = [&] {
            ++asked;
            return changed;
        };
        // The change check is asked on every tick, active window or not; here it returns false, so
        // nothing starts.
        QVERIFY(scheduler.tick(true, check).jobs.isEmpty());
        changed = true;
        // With the check now true, AutoUpdatePlu starts even though the window is inactive, and
        // one day-log line is added.
        const Scheduler::Tick tick = scheduler.tick(false, check);
        QCOMPARE(tick.jobs, QList<ScheduleJob> { ScheduleJob::AutoUpdatePlu });
        QCOMPARE(tick.dayLogLines.size(), 1);
        QCOMPARE(asked, 2);
    }

    void trayHint_data()
    {
        QTest::addColumn<ScheduleSettings>("settings");
        QTest::addColumn<QString>("hint");
        // With no job on, the hint is the caption given.
        QTest::newRow("nothing on: the caption") << ScheduleSettings {} << QStringLiteral("TESSRA");
        ScheduleSettings two;
        two.jobs[0] = timed(9, 0);
        two.jobs[2] = timed(8, 30);
        // Otherwise the hint is a language key followed by the due time; at 07:00, of the 09:00
        // and 08:30 jobs the 08:30 one is shown.
        QTest::newRow("the soonest") << two << QStringLiteral("sNextUpdatePrice08:30:00");
        ScheduleSettings automatic;
        automatic.autoUpdatePlu = true;
        // jobs[1] is off, yet the automatic update's hint carries its time.
        automatic.jobs[1] = { false, 10, 15, false, 0 };
        QTest::newRow("only the automatic update") << automatic << QStringLiteral("sAutoUpdatePLU10:15:00");
    }
    void trayHint()
    {
        QFETCH(ScheduleSettings, settings);
        QFETCH(QString, hint);
        Clocked clocked;
        *clocked.now = at(7, 0);
        QCOMPARE(Scheduler(settings, clocked.clock()).trayHint(QStringLiteral("TESSRA")), hint);
    }

    void settingsFromSystemCfg()
    {
        TempHome home;
        home.write(QStringLiteral("SYSTEM.CFG"), "[Schedule]\r\nUseDailyUpdatePrice=1\r\nUpdatePriceHour=7\r\nUpdatePriceMinute=45\r\n"
                                                 "UseCycUpdatePrice=1\r\nCycUpdatePriceInterval=2\r\nCycUpdatePriceSecs=30\r\nUseDailyAutoUpdatePLU=1\r\n");
        const ScheduleSettings settings = ScheduleSettings::read(IniFile(home.file(QStringLiteral("SYSTEM.CFG"))));
        const TimedJobSettings& price = settings.job(ScheduleJob::UpdatePrice);
        QVERIFY(price.enabled && price.repeat);
        QCOMPARE(price.hour, 7);
        QCOMPARE(price.minute, 45);
        // 2 minutes and 30 seconds read as 150 seconds.
        QCOMPARE(price.intervalSeconds, 150);
        // DownloadPlu is absent from the file and keeps 240 minutes.
        QCOMPARE(settings.job(ScheduleJob::DownloadPlu).intervalSeconds, 240 * 60);
        QVERIFY(settings.autoUpdatePlu);

        // Written back (the update jobs' intervals split into minutes and seconds) it reads the same.
        ScheduleSettings changed = settings;
        // 599 seconds are written as 9 minutes and 59 seconds.
        changed.jobs[static_cast<size_t>(ScheduleJob::UpdatePlu)] = { true, 23, 5, true, 9 * 60 + 59 };
        changed.jobs[static_cast<size_t>(ScheduleJob::UpdatePluAndUploadAccount)] = { true, 1, 2, false, 15 * 60 };
        IniFile file(home.file(QStringLiteral("SYSTEM.CFG")));
        changed.write(file);
        const ScheduleSettings reread = ScheduleSettings::read(IniFile(home.file(QStringLiteral("SYSTEM.CFG"))));
        for (int kind = 0; kind < TimedJobCount; ++kind) {
            const TimedJobSettings& a = changed.jobs[static_cast<size_t>(kind)];
            const TimedJobSettings& b = reread.jobs[static_cast<size_t>(kind)];
            QCOMPARE(std::tuple(b.enabled, b.hour, b.minute, b.repeat, b.intervalSeconds), std::tuple(a.enabled, a.hour, a.minute, a.repeat, a.intervalSeconds));
        }
        // The seconds part of the 599 seconds is checked directly in the file.
        QCOMPARE(IniFile(home.file(QStringLiteral("SYSTEM.CFG"))).readInteger("Schedule", "CycUpdatePLUSecs", -1), 59);
        QVERIFY(reread.autoUpdatePlu);
    }
};

QTEST_GUILESS_MAIN(TestScheduler)
#include "tst_scheduler.moc"
