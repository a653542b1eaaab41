#pragma once

#include "ScaleRow.h"
#include "TFerrumTask.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <array>

// One scale of the machine list: the texts of its scale list row, its own PLU, update and
// hotkey files in the program directory, and its five timed tasks.
struct TFerrumMachine {
    ScaleRow Columns; // Column1..Column11; Column6 is the address
    QByteArray RowNo;
    QString DownloadFile;
    QString UpdateFile;
    QString HotkeyFile;
    std::array<TFerrumTask, TFerrumTask::KindCount> Tasks;
    bool Running = false; // set while the machine's triggered transfers run

    QByteArray Column(int column) const { return Columns.cell(column); }
    QByteArray Address() const { return Columns.cell(ScaleListLayout::ColAddress); }

    // Stores the texts and derives the three file names from the address.
    void SetColumns(const ScaleRow& texts, const QString& programDirectory);
    void ResetTasks(const QDateTime& now);

    TFerrumTask& Task(TFerrumTask::Kind kind) { return Tasks[static_cast<size_t>(kind)]; }
    const TFerrumTask& Task(TFerrumTask::Kind kind) const { return Tasks[static_cast<size_t>(kind)]; }

    // programDirectory + prefix + the address without its dots ("DPLU", "UPLU", "HK").
    // Surrounding blanks are dropped, and any character that cannot stand in a file name
    // (a path separator above all) becomes "_", so an address never names a file elsewhere.
    static QString perScaleFileName(const QString& programDirectory, const char* prefix, const QByteArray& address);
};
