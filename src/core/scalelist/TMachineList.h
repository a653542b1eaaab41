#pragma once

#include "ScaleListError.h"
#include "ScaleRow.h"
#include "TFerrumMachine.h"

#include "config/IniFile.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>

#include <array>
#include <functional>
#include <memory>
#include <vector>

// The scale list in memory: one machine per scale row, in row order. It reads and writes the
// scale list file and runs the one-second task timer that tells the main window which machine
// has a task due. Lives on the user-interface thread; machines are shared so that a machine
// handed to a queue or a workflow stays valid when the list is reloaded.
class TMachineList : public QObject
{
    Q_OBJECT
public:
    using Machine = std::shared_ptr<TFerrumMachine>;
    using Clock = std::function<QDateTime()>;
    static constexpr int TaskTimerInterval = 1000;

    explicit TMachineList(QObject* parent = nullptr);

    // Replaces the list by the file's first 98 non-blank lines: columns 1..11 from the fields
    // ("NULL" for a field the line lacks), RowNo the line's number in the file, tasks off with
    // their window at now. A file that is refused leaves the list as it was (lastError()).
    bool Load(const QString& fileName, const QDateTime& now = QDateTime::currentDateTime());
    // Writes one line per machine in list order. The file becomes the list's file, so the task
    // timer saves its task state there and not to a file loaded earlier.
    bool Save(const QString& fileName);

    // The machine with this RowNo gets the texts; when there is none, a new machine is appended.
    Machine SetRow(const QByteArray& rowNo, const ScaleRow& texts, const QDateTime& now = QDateTime::currentDateTime());
    // Copies the 98 grid rows into the list: the machine shown in row r (the r-th of the list)
    // takes the row's texts and the row number r, missing machines are appended.
    void StoreRows(const std::array<ScaleRow, ScaleListLayout::RowCount>& rows,
                   const QDateTime& now = QDateTime::currentDateTime());

    int Count() const { return static_cast<int>(FMachines.size()); }
    Machine Item(int index) const;
    Machine FindByRow(const QByteArray& rowNo) const;
    // Empties the list and forgets its file.
    void Clear();

    // Switching on first computes every task's Next from now.
    void SetTaskTimer(bool on, const QDateTime& now = QDateTime::currentDateTime());
    bool taskTimerOn() const { return FTaskTimer.isActive(); }
    // The time the task timer's ticks read (the system clock unless a test runs a faster one),
    // and how often it ticks.
    void setClock(Clock clock) { FClock = std::move(clock); }
    void setTaskTimerInterval(int ms) { FTaskTimer.setInterval(ms); }
    // One tick of the task timer: every due task fires (Next moves on, the machine's Running flag
    // is cleared, machineDue is emitted); when any fired, the list's file is saved again.
    void TaskTimerTick(const QDateTime& now);

    QString fileName() const { return FFileName; }
    // The last Load left out non-blank lines beyond row 98.
    bool moreLinesLeftOut() const { return FMoreLines; }
    QString programDirectory() const { return FProgramDirectory; }
    void setProgramDirectory(const QString& folder) { FProgramDirectory = folder; }
    // SYSTEM.CFG [TESSRA] FilterPLUChk: workflows take a scale's PLU, update and hotkey files
    // from its machine's DownloadFile, UpdateFile and HotkeyFile instead of the grid.
    bool perScaleFiles() const { return FPerScaleFiles; }
    void setPerScaleFiles(bool on) { FPerScaleFiles = on; }
    // As the installation's settings say (off without them).
    void setPerScaleFilesFrom(const IniFile* settings) { FPerScaleFiles = settings && settings->readBool("TESSRA", "FilterPLUChk", false); }
    const ScaleListError& lastError() const { return FLastError; }

signals:
    void machineDue(const std::shared_ptr<TFerrumMachine>& machine);
    // The task timer could not save the list's file.
    void saveFailed(const QString& message);

private:
    Machine newMachine(const QByteArray& rowNo, const ScaleRow& texts, const QDateTime& now) const;

    std::vector<Machine> FMachines;
    QString FFileName;
    QString FProgramDirectory;
    bool FPerScaleFiles = false;
    bool FMoreLines = false;
    QTimer FTaskTimer;
    Clock FClock = [] { return QDateTime::currentDateTime(); };
    ScaleListError FLastError;
};
