/*
 * Qt Test cases for TMachineList and the TFerrumMachine and TFerrumTask objects it holds. They
 * cover the file names built from a scale's address, the next run time a task computes, and the
 * task timer that emits machineDue and saves the list. They also cover how grid rows are matched
 * to machines. Time never comes from a clock: every test passes explicit QDateTime values into
 * Load, SetRow, SetTaskTimer and TaskTimerTick, so each firing can be traced minute by minute.
 * Files live in a TempHome folder, whose path() ends in a separator and is used as the program
 * directory.
 */
#include "TempHome.h"
#include "scalelist/TMachineList.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

namespace {

// A fixed day keeps every time built by at() the same on each run.
const QDate kDay(2024, 3, 5);

// Builds a time on kDay moved by dayOffset days; for example, at(23, 59, 59, 5) is the last second
// of the fifth day after kDay.
QDateTime at(int hour, int minute, int second = 0, int dayOffset = 0)
{
    return QDateTime(kDay.addDays(dayOffset), QTime(hour, minute, second));
}

// Only the address column is set, because the derived file names are built from it alone.
ScaleRow rowWithAddress(const QByteArray& address)
{
    ScaleRow row;
    row.setCell(ScaleListLayout::ColAddress, address);
    return row;
}

// A machine list with one machine whose PLU download task repeats every cycle minutes.
struct RepeatingTask {
    TMachineList list;
    TMachineList::Machine machine;
    // Holds the machines in the order machineDue was emitted, so tests can count firings and check
    // which machine fired.
    QList<TMachineList::Machine> due;

    explicit RepeatingTask(int cycle)
    {
        // SetRow appends a machine because the list is empty, and it sets every task's Start and
        // End to midnight.
        machine = list.SetRow("1", rowWithAddress("10.0.0.2"), at(0, 0));
        TFerrumTask& task = machine->Task(TFerrumTask::PluDownload);
        task.Enabled = 1;
        task.Repeat = 1;
        task.Cycle = cycle;
        task.Start = at(0, 0);
        // The window runs from midnight to five days later, so it covers every tick the tests send
        // on kDay and on the day after.
        task.End = at(23, 59, 59, 5);
        // The lambda holds this, so a fixture has to stay where it was built while the list can
        // still emit.
        QObject::connect(&list, &TMachineList::machineDue, &list,
                         [this](const TMachineList::Machine& m) { due.append(m); });
    }
    // Looks the task up again on each call, so a test's changes act on the task the timer reads.
    TFerrumTask& task() { return machine->Task(TFerrumTask::PluDownload); }
};

} // namespace

class TestMachineList : public QObject
{
    Q_OBJECT
private slots:
    // Each suffix is the trimmed address with dots removed and '/', '\\' and ':' turned into '_'.
    // For example, "../../etc/x" loses its dots to give "//etc/x", which becomes "__etc_x", so no
    // derived name can climb out of the folder.
    void derivedFileNames_data()
    {
        QTest::addColumn<QByteArray>("address");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("IP address") << QByteArray("192.168.1.20") << QStringLiteral("192168120");
        QTest::newRow("serial number") << QByteArray("00012345") << QStringLiteral("00012345");
        QTest::newRow("surrounding blanks") << QByteArray(" 10.0.0.7 ") << QStringLiteral("10007");
        QTest::newRow("a short line's NULL") << QByteArray("NULL") << QStringLiteral("NULL");
        QTest::newRow("path parts stay in the folder") << QByteArray("../../etc/x") << QStringLiteral("__etc_x");
        QTest::newRow("backslash and colon") << QByteArray("C:\\a") << QStringLiteral("C__a");
    }
    // Each name is the program folder, then a prefix (DPLU, UPLU or HK), then the suffix. The last
    // check confirms that the download file lies directly in that folder.
    void derivedFileNames()
    {
        QFETCH(QByteArray, address);
        QFETCH(QString, suffix);
        TempHome home;
        TFerrumMachine machine;
        machine.SetColumns(rowWithAddress(address), home.path());
        QCOMPARE(machine.DownloadFile, home.path() + "DPLU" + suffix);
        QCOMPARE(machine.UpdateFile, home.path() + "UPLU" + suffix);
        QCOMPARE(machine.HotkeyFile, home.path() + "HK" + suffix);
        QCOMPARE(QFileInfo(machine.DownloadFile).absolutePath(), QDir(home.path()).absolutePath());
    }

    // The address is the sixth field, after five tabs. The names are built from the folder given
    // to setProgramDirectory before Load.
    void loadDerivesNamesFromTheProgramDirectory()
    {
        TempHome home;
        home.write("l.L32", "\t\t\t\t\t192.168.1.20\t\r\n");
        TMachineList list;
        list.setProgramDirectory(home.path());
        QVERIFY(list.Load(home.file("l.L32")));
        QCOMPARE(list.Item(0)->DownloadFile, home.path() + "DPLU192168120");
    }

    // Repeating rows add the cycle to now, drop the seconds and keep only the hour and minute. For
    // example, 10:15:40 + 90 min gives 11:45, 23:50 + 20 gives 00:10, and 1500 min (25 h) gives
    // 11:15. A cycle of 0 or below leaves 10:15. Daily rows (repeat 0) take Start's time, and with
    // dayStep 1 they also move Start one day on.
    void computeNext_data()
    {
        QTest::addColumn<int>("repeat");
        QTest::addColumn<int>("cycle");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<int>("dayStep");
        QTest::addColumn<QByteArray>("next");
        QTest::addColumn<QDateTime>("newStart");
        // In these rows, repeating tasks keep Start as it is; only the daily row with dayStep 1
        // moves it.
        const QDateTime start = at(8, 30);
        QTest::newRow("cycle 90 at 10:15") << 1 << 90 << at(10, 15, 40) << start << 1 << QByteArray("11:45") << start;
        QTest::newRow("cycle 1440 is 00:00") << 1 << 1440 << at(10, 15) << start << 1 << QByteArray("10:15") << start;
        QTest::newRow("cycle below an hour") << 1 << 45 << at(10, 15) << start << 0 << QByteArray("11:00") << start;
        QTest::newRow("past midnight") << 1 << 20 << at(23, 50) << start << 1 << QByteArray("00:10") << start;
        QTest::newRow("cycle 0") << 1 << 0 << at(10, 15) << start << 1 << QByteArray("10:15") << start;
        QTest::newRow("hours beyond a day wrap") << 1 << 1500 << at(10, 15) << start << 1 << QByteArray("11:15") << start;
        QTest::newRow("negative cycle counts as 0") << 1 << -30 << at(10, 15) << start << 1 << QByteArray("10:15") << start;
        QTest::newRow("daily, timer switched on") << 0 << 90 << at(10, 15) << start << 0 << QByteArray("08:30") << start;
        QTest::newRow("daily, after firing") << 0 << 90 << at(8, 30) << start << 1 << QByteArray("08:30")
                                             << start.addDays(1);
    }
    // Next is held as an "HH:MM" byte string, so it is compared as text.
    void computeNext()
    {
        QFETCH(int, repeat);
        QFETCH(int, cycle);
        QFETCH(QDateTime, now);
        QFETCH(QDateTime, start);
        QFETCH(int, dayStep);
        QFETCH(QByteArray, next);
        QFETCH(QDateTime, newStart);
        TFerrumTask task;
        task.Repeat = repeat;
        task.Cycle = cycle;
        task.Start = start;
        task.ComputeNext(now, dayStep);
        QCOMPARE(task.Next, next);
        QCOMPARE(task.Start, newStart);
    }

    // Switching the timer on at 10:15 sets Next to 10:15 + 90 = 11:45. A tick at 11:44:59 does not
    // fire, but 11:45:00 does; that firing clears Running and moves Next to 13:15. A tick at
    // 13:15:01 still fires, so ticks are matched by minute, not by exact second.
    void repeatingTaskFiresOnceAtItsMinute()
    {
        RepeatingTask fixture(90);
        fixture.list.SetTaskTimer(true, at(10, 15));
        QVERIFY(fixture.list.taskTimerOn());
        QCOMPARE(fixture.task().Next, QByteArray("11:45"));
        // Running is set only so the test can see that firing clears it.
        fixture.machine->Running = true;

        fixture.list.TaskTimerTick(at(11, 44, 59));
        QVERIFY(fixture.due.isEmpty());
        fixture.list.TaskTimerTick(at(11, 45, 0));
        QCOMPARE(fixture.due.size(), 1);
        QCOMPARE(fixture.due[0], fixture.machine);
        QVERIFY(!fixture.machine->Running);
        QCOMPARE(fixture.task().Next, QByteArray("13:15"));
        fixture.list.TaskTimerTick(at(13, 15, 1));
        QCOMPARE(fixture.due.size(), 2);
        fixture.list.SetTaskTimer(false);
        QVERIFY(!fixture.list.taskTimerOn());
    }

    // A 1440-minute cycle leaves Next at 10:15, yet sixty ticks inside that minute fire only once.
    // The 10:16 tick does not fire, and 10:15 on the next day fires again.
    void dailyCycleFiresOncePerDay()
    {
        RepeatingTask fixture(1440);
        fixture.list.SetTaskTimer(true, at(10, 15));
        for (int second = 0; second < 60; ++second)
            fixture.list.TaskTimerTick(at(10, 15, second));
        QCOMPARE(fixture.due.size(), 1);
        QCOMPARE(fixture.task().Next, QByteArray("10:15"));
        fixture.list.TaskTimerTick(at(10, 16));
        fixture.list.TaskTimerTick(at(10, 15, 0, 1));
        QCOMPARE(fixture.due.size(), 2);
    }

    // The window is closed at both ends: a Start and End equal to the tick still fire. Moving
    // Start one second after the tick, or End one second before it, stops the firing.
    void taskFiresOnlyWhenOnAndInsideItsWindow_data()
    {
        QTest::addColumn<int>("enabled");
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("end");
        QTest::addColumn<bool>("fires");
        QTest::newRow("inside") << 1 << at(9, 0) << at(12, 0) << true;
        QTest::newRow("start and end included") << 1 << at(10, 15) << at(10, 15) << true;
        QTest::newRow("before the window") << 1 << at(10, 15, 1) << at(12, 0) << false;
        QTest::newRow("after the window") << 1 << at(8, 0) << at(10, 14, 59) << false;
        QTest::newRow("off") << 0 << at(9, 0) << at(12, 0) << false;
    }
    // Next is set straight to the tick's minute, so only Enabled and the window decide whether the
    // task fires.
    void taskFiresOnlyWhenOnAndInsideItsWindow()
    {
        QFETCH(int, enabled);
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, end);
        QFETCH(bool, fires);
        RepeatingTask fixture(60);
        fixture.task().Enabled = enabled;
        fixture.task().Start = start;
        fixture.task().End = end;
        fixture.task().Next = "10:15";
        fixture.list.TaskTimerTick(at(10, 15));
        QCOMPARE(fixture.due.size(), fires ? 1 : 0);
    }

    // The file's single short line loads as a daily task, and switching the timer on at 08:00
    // gives Next 08:30.
    void dailyTaskMovesItsStartAndIsSavedOnlyWhenItFired()
    {
        TempHome home;
        home.write("l.L32", "a\t\r\n");
        TMachineList list;
        list.setProgramDirectory(home.path());
        QVERIFY(list.Load(home.file("l.L32"), at(7, 0)));
        TFerrumTask& task = list.Item(0)->Tasks[0];
        task.Enabled = 1;
        task.Start = at(8, 30);
        task.End = at(8, 30, 0, 10);
        list.SetTaskTimer(true, at(8, 0));
        QCOMPARE(task.Next, QByteArray("08:30"));

        // The file is overwritten with a marker so that any save by the timer shows up.
        home.write("l.L32", "untouched");
        list.TaskTimerTick(at(8, 29));
        QCOMPARE(home.read("l.L32"), QByteArray("untouched"));
        // Firing at 08:30:05 moves Start to 08:30 the next day and rewrites the list file. The
        // missing columns go back as NULL, followed by the row number, the first task's enabled
        // flag and the moved start.
        list.TaskTimerTick(at(8, 30, 5));
        QCOMPARE(task.Start, at(8, 30, 0, 1));
        QCOMPARE(home.read("l.L32"), QByteArray("a\t\tNULL\tNULL\tNULL\tNULL\tNULL\tNULL\tNULL\tNULL\tNULL\t1\t1\t"
                                                "2024-03-06 08:30:00\t\r\n"));
        // A second tick in the same minute fires nothing more, so Start stays one day on instead
        // of moving again.
        list.TaskTimerTick(at(8, 30, 6));
        QCOMPARE(task.Start, at(8, 30, 0, 1));
    }

    // After Save to b, fileName is b, so the save that follows a firing goes to b and leaves a as
    // it was. Load has replaced the fixture's own machine, so the task is taken from Item(0).
    void timerSavesToTheFileLastSaved()
    {
        TempHome home;
        home.write("a.L32", "old a\t\r\n");
        RepeatingTask fixture(60);
        QVERIFY(fixture.list.Load(home.file("a.L32"), at(0, 0)));
        QVERIFY(fixture.list.Save(home.file("b.L32")));
        QCOMPARE(fixture.list.fileName(), home.file("b.L32"));
        TFerrumTask& task = fixture.list.Item(0)->Tasks[0];
        task.Enabled = 1;
        task.Repeat = 1;
        task.End = at(23, 0);
        task.Next = "10:15";
        home.write("a.L32", "old a\t\r\n");
        fixture.list.TaskTimerTick(at(10, 15));
        QCOMPARE(home.read("a.L32"), QByteArray("old a\t\r\n"));
        QVERIFY(home.read("b.L32").startsWith("old a\t"));
    }

    // A failed save from the timer is reported through the saveFailed signal, once, with a message
    // naming the file.
    void timerReportsAFailedSave()
    {
        TempHome home;
        home.write("a.L32", "x\t\r\n");
        TMachineList list;
        QVERIFY(list.Load(home.file("a.L32"), at(0, 0)));
        TFerrumTask& task = list.Item(0)->Tasks[0];
        task.Enabled = 1;
        task.Repeat = 1;
        task.End = at(23, 0);
        task.Next = "10:15";
        QStringList messages;
        connect(&list, &TMachineList::saveFailed, this, [&](const QString& message) { messages.append(message); });
        // A folder now stands where the file was: it exists, but cannot be replaced by a file.
        QVERIFY(QFile::remove(home.file("a.L32")));
        QVERIFY(QDir(home.path()).mkdir(QStringLiteral("a.L32")));
        list.TaskTimerTick(at(10, 15));
        QCOMPARE(messages.size(), 1);
        QVERIFY(messages[0].contains(QStringLiteral("a.L32")));
    }

    // A new row number appends a machine whose every task starts and ends at now and has not run.
    // A known row number replaces only the columns: task settings such as Tasks[2].Enabled
    // survive, and the same machine is returned. FindByRow and an Item past the end return null.
    void setRowFindsOrAppends()
    {
        TMachineList list;
        const QDateTime now = at(9, 0);
        ScaleRow first;
        first.setCell(2, "Dept");
        const auto machine = list.SetRow("5", first, now);
        QCOMPARE(list.Count(), 1);
        QCOMPARE(machine->RowNo, QByteArray("5"));
        for (const TFerrumTask& task : machine->Tasks) {
            QCOMPARE(task.Start, now);
            QCOMPARE(task.End, now);
            QCOMPARE(task.Result, TFerrumTask::ResultNotRun);
        }
        machine->Tasks[2].Enabled = 1;
        ScaleRow second;
        second.setCell(2, "Other");
        QCOMPARE(list.SetRow("5", second, at(10, 0)), machine);
        QCOMPARE(list.Count(), 1);
        QCOMPARE(machine->Column(2), QByteArray("Other"));
        QCOMPARE(machine->Tasks[2].Enabled, 1);
        QCOMPARE(list.FindByRow("5"), machine);
        QVERIFY(!list.FindByRow("6"));
        QVERIFY(!list.Item(1));
    }

    void storeRowsMatchesGridRowsByPosition()
    {
        // The file's second line is blank: the machine of its third line has RowNo "3" and is shown
        // in grid row 2. Storing the grid must keep it in row 2, not create a second machine for "2".
        TempHome home;
        home.write("l.L32", "A\t\r\n\r\nB\t\r\n");
        TMachineList list;
        QVERIFY(list.Load(home.file("l.L32"), at(0, 0)));
        const auto second = list.Item(1);
        QCOMPARE(second->RowNo, QByteArray("3"));
        // Setting two grid rows leads StoreRows to give every grid position a machine: Count
        // becomes 98 and the last has RowNo "98". The loaded second machine keeps its identity and
        // is renumbered from "3" to "2".
        std::array<ScaleRow, ScaleListLayout::RowCount> rows;
        rows[0].setCell(1, "A");
        rows[1].setCell(1, "B");
        list.StoreRows(rows, at(1, 0));
        QCOMPARE(list.Count(), 98);
        QCOMPARE(list.Item(1), second);
        QCOMPARE(second->RowNo, QByteArray("2"));
        QCOMPARE(second->Column(1), QByteArray("B"));
        QCOMPARE(list.Item(97)->RowNo, QByteArray("98"));
    }

    // After Clear, the list has no machines and fileName is empty.
    void clearForgetsTheFile()
    {
        TempHome home;
        home.write("l.L32", "A\t\r\n");
        TMachineList list;
        QVERIFY(list.Load(home.file("l.L32")));
        list.Clear();
        QCOMPARE(list.Count(), 0);
        QVERIFY(list.fileName().isEmpty());
    }
};

// QTEST_GUILESS_MAIN runs the slots under a QCoreApplication. The moc include supplies the
// Q_OBJECT code for a class defined in a .cpp file.
QTEST_GUILESS_MAIN(TestMachineList)
#include "tst_machinelist.moc"
