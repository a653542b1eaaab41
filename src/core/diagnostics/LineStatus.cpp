/*
 * Builds the rows of the line status view from the machine list. For each machine with an address
 * it gives the next run and last result of three tasks; resultText maps a task's result code to
 * its fixed text.
 */
#include "LineStatus.h"

#include "config/CodePage.h"
#include "scalelist/TMachineList.h"

namespace LineStatus {

QString resultText(int result)
{
    switch (result) {
    case TFerrumTask::ResultDone:
        return QString::fromLatin1(ResultComplete);
    case TFerrumTask::ResultFailed:
        return QString::fromLatin1(ResultFail);
    case TFerrumTask::ResultNoConnection:
        return QString::fromLatin1(ResultConnectionFail);
    default:
        // Any other result code shows "NULL".
        return QString::fromLatin1(NoValue);
    }
}

QList<Row> rows(const TMachineList& machines, const QDate& today)
{
    // The order fixes the column pairs: Tasks[0..1] is PLU download, [2..3] is PLU update and
    // [4..5] is hotkey download.
    static constexpr TFerrumTask::Kind kShown[] = { TFerrumTask::PluDownload, TFerrumTask::PluUpdate,
                                                    TFerrumTask::HotkeyDownload };
    QList<Row> result;
    for (int i = 0; i < machines.Count(); ++i) {
        const TMachineList::Machine machine = machines.Item(i);
        const QByteArray address = machine->Columns.address();
        if (address.isEmpty())
            continue;
        Row row;
        row.Address = CodePage::toText(address);
        for (int t = 0; t < 3; ++t) {
            const TFerrumTask& task = machine->Task(kShown[t]);
            // Only Enabled equal to 1 counts as on. Any other value gives "NULL" in both columns.
            if (task.Enabled != 1) {
                row.Tasks[2 * t] = QString::fromLatin1(NoValue);
                row.Tasks[2 * t + 1] = QString::fromLatin1(NoValue);
                continue;
            }
            const QDate date = task.Repeat == 1 ? today : task.Start.date();
            // The date, a space, then the task's Next text as stored.
            row.Tasks[2 * t] = date.toString(QStringLiteral("yyyy-MM-dd ")) + QString::fromLatin1(task.Next);
            row.Tasks[2 * t + 1] = resultText(task.Result);
        }
        result.append(row);
    }
    return result;
}

} // namespace LineStatus
