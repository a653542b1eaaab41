#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include <array>

class TMachineList;

// The line status view: per machine with an address, the state of its PLU download, PLU update
// and hotkey download tasks.
namespace LineStatus {

// Texts of a task's last result.
inline constexpr char ResultComplete[] = "complete";
inline constexpr char ResultFail[] = "fail";
inline constexpr char ResultConnectionFail[] = "connection fail";
inline constexpr char NoValue[] = "NULL";

struct Row {
    QString Address;
    // For each of the three tasks: its next run ("yyyy-MM-dd hh:mm": today for a repeating task,
    // the task's Start date otherwise) and its last result; "NULL" twice when it is off.
    std::array<QString, 6> Tasks;
};

// One row per machine whose address is not blank, in list order.
QList<Row> rows(const TMachineList& machines, const QDate& today);

QString resultText(int result);

} // namespace LineStatus
