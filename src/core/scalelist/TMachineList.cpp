/*
 * Keeps the machines of the scale list, loads and saves them through ScaleListFile, and drives
 * their timed tasks. Load and Save set the list's file, which TaskTimerTick rewrites after a task
 * fires. StoreRows and SetRow update existing machines in place, so machines already handed out
 * keep their tasks. FLastError holds the outcome of the last read or write.
 */
#include "TMachineList.h"

#include "ScaleListFile.h"
#include "TSplitterTab.h"
#include "config/ProgramFolder.h"

#include <QFile>

TMachineList::TMachineList(QObject* parent)
    : QObject(parent)
    , FProgramDirectory(ProgramFolder::path())
{
    FTaskTimer.setInterval(TaskTimerInterval);
    // The lambda calls FClock on each tick, so a clock set later by setClock takes effect without
    // reconnecting.
    connect(&FTaskTimer, &QTimer::timeout, this, [this] { TaskTimerTick(FClock()); });
}

TMachineList::Machine TMachineList::newMachine(const QByteArray& rowNo, const ScaleRow& texts, const QDateTime& now) const
{
    auto machine = std::make_shared<TFerrumMachine>();
    machine->RowNo = rowNo;
    machine->SetColumns(texts, FProgramDirectory);
    machine->ResetTasks(now);
    return machine;
}

bool TMachineList::Load(const QString& fileName, const QDateTime& now)
{
    ScaleListFile::Content content;
    if (!ScaleListFile::read(fileName, content, FLastError))
        return false;

    std::vector<Machine> machines;
    machines.reserve(static_cast<size_t>(content.Lines.size()));
    TSplitterTab splitter;
    for (const ScaleListFile::Line& line : content.Lines) {
        splitter.Split(line.Text);
        ScaleRow texts;
        for (int column = 1; column <= ScaleListLayout::TextColumnCount; ++column)
            texts.setCell(column, splitter.Part(column - 1));
        // Each line's number in the file, blank lines counted, becomes RowNo, so a file with a
        // blank third line gives rows numbered 1, 2, 4.
        machines.push_back(newMachine(QByteArray::number(line.Number), texts, now));
    }
    FMachines = std::move(machines);
    FFileName = fileName;
    FMoreLines = content.MoreLines;
    FLastError = {};
    return true;
}

bool TMachineList::Save(const QString& fileName)
{
    QByteArray bytes;
    for (const Machine& machine : FMachines)
        bytes += ScaleListFile::formatLine(*machine);
    if (!ScaleListFile::write(fileName, bytes, FLastError))
        return false;
    FFileName = fileName;
    FLastError = {};
    return true;
}

TMachineList::Machine TMachineList::SetRow(const QByteArray& rowNo, const ScaleRow& texts, const QDateTime& now)
{
    // An existing machine keeps its tasks and RowNo; only a new one starts with its tasks reset to
    // now.
    if (Machine machine = FindByRow(rowNo)) {
        machine->SetColumns(texts, FProgramDirectory);
        return machine;
    }
    FMachines.push_back(newMachine(rowNo, texts, now));
    return FMachines.back();
}

void TMachineList::StoreRows(const std::array<ScaleRow, ScaleListLayout::RowCount>& rows, const QDateTime& now)
{
    // Machines after the 98th are dropped first, so afterwards the list holds one machine per grid
    // row, numbered 1..98 whatever RowNo they had from the file.
    if (FMachines.size() > rows.size())
        FMachines.resize(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const QByteArray rowNo = QByteArray::number(static_cast<int>(i) + 1);
        if (i < FMachines.size()) {
            FMachines[i]->RowNo = rowNo;
            FMachines[i]->SetColumns(rows[i], FProgramDirectory);
        } else {
            FMachines.push_back(newMachine(rowNo, rows[i], now));
        }
    }
}

TMachineList::Machine TMachineList::Item(int index) const
{
    // An index outside 0..Count()-1 gives an empty pointer, which callers must test.
    if (index < 0 || index >= Count())
        return {};
    return FMachines[static_cast<size_t>(index)];
}

TMachineList::Machine TMachineList::FindByRow(const QByteArray& rowNo) const
{
    // If two machines share a RowNo, the first in list order is returned.
    for (const Machine& machine : FMachines) {
        if (machine->RowNo == rowNo)
            return machine;
    }
    return {};
}

void TMachineList::Clear()
{
    FMachines.clear();
    FFileName.clear();
    FMoreLines = false;
}

void TMachineList::SetTaskTimer(bool on, const QDateTime& now)
{
    if (!on) {
        FTaskTimer.stop();
        return;
    }
    // dayStep 0 leaves Start where it is; only Fire moves it on by a day.
    for (const Machine& machine : FMachines) {
        for (TFerrumTask& task : machine->Tasks)
            task.ComputeNext(now, 0);
    }
    FTaskTimer.start();
}

void TMachineList::TaskTimerTick(const QDateTime& now)
{
    // A handler may reload the list; walk a copy of the machine pointers.
    const std::vector<Machine> machines = FMachines;
    // Set once any task fires, so the file is written at most once per tick however many tasks
    // fired.
    bool fired = false;
    for (const Machine& machine : machines) {
        for (TFerrumTask& task : machine->Tasks) {
            if (!task.IsDue(now))
                continue;
            task.Fire(now);
            machine->Running = false;
            fired = true;
            emit machineDue(machine);
        }
    }
    // Only a task that fired changes what the file holds (its moved start), so the file is not
    // rewritten every second.
    if (fired && !FFileName.isEmpty() && QFile::exists(FFileName) && !Save(FFileName))
        emit saveFailed(FLastError.text());
}
