/*
 * Stores three scale rows in a TMachineList, sets tasks on two machines and checks
 * LineStatus::rows. That function gives one row per machine with a non-blank address. Each row has
 * six texts, the next run and the result for PLU download, PLU update and hotkey download, with
 * NULL for tasks not shown.
 */
#include "TempHome.h"

#include "diagnostics/LineStatus.h"
#include "scalelist/TMachineList.h"

#include <QTest>

using namespace ScaleListLayout;

// The line status view's rows: machines with an address, their PLU download, PLU update and
// hotkey tasks with the next run and the last result.
class TestLineStatus : public QObject
{
    Q_OBJECT
private slots:
    void rowsOfTheMachineList()
    {
        // The load date becomes the date of a task with no Start and no Repeat: the hotkey shows
        // 2024-05-02 23:00.
        const QDateTime loaded(QDate(2024, 5, 2), QTime(8, 0));
        // A repeating task takes today's date: the update shows 2024-05-06 10:45.
        const QDate today(2024, 5, 6);
        TMachineList machines;
        std::array<ScaleRow, RowCount> rows;
        rows[0].setCell(ColAddress, "10.0.0.2");
        // A blank address drops the machine, so three rows give two results.
        rows[1].setCell(ColAddress, "  ");
        rows[2].setCell(ColAddress, "12345678");
        machines.StoreRows(rows, loaded);

        TFerrumTask& download = machines.Item(0)->Task(TFerrumTask::PluDownload);
        download.Enabled = 1;
        download.Start = QDateTime(QDate(2024, 5, 3), QTime(6, 30));
        download.Next = "06:30";
        download.Result = TFerrumTask::ResultDone;
        TFerrumTask& update = machines.Item(0)->Task(TFerrumTask::PluUpdate);
        update.Enabled = 1;
        update.Repeat = 1;
        update.Next = "10:45";
        update.Result = TFerrumTask::ResultNoConnection;
        TFerrumTask& hotkey = machines.Item(2)->Task(TFerrumTask::HotkeyDownload);
        hotkey.Enabled = 1;
        hotkey.Next = "23:00";
        hotkey.Result = TFerrumTask::ResultFailed;
        // Enabled set to 2 shows NULL, like a task never enabled.
        machines.Item(2)->Task(TFerrumTask::PluDownload).Enabled = 2;

        const QList<LineStatus::Row> result = LineStatus::rows(machines, today);
        QCOMPARE(result.size(), 2);
        QCOMPARE(result[0].Address, QStringLiteral("10.0.0.2"));
        QCOMPARE(result[0].Tasks, (std::array<QString, 6> { "2024-05-03 06:30", "complete", "2024-05-06 10:45", "connection fail", "NULL", "NULL" }));
        QCOMPARE(result[1].Address, QStringLiteral("12345678"));
        QCOMPARE(result[1].Tasks, (std::array<QString, 6> { "NULL", "NULL", "NULL", "NULL", "2024-05-02 23:00", "fail" }));
    }

    void aTaskThatHasNotRunShowsNull()
    {
        QCOMPARE(LineStatus::resultText(TFerrumTask::ResultNotRun), QStringLiteral("NULL"));
        // Result codes outside the known ones, such as 7, also read NULL.
        QCOMPARE(LineStatus::resultText(7), QStringLiteral("NULL"));
    }
};

QTEST_GUILESS_MAIN(TestLineStatus)
#include "tst_linestatus.moc"
