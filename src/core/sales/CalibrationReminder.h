#pragma once

#include <QDate>
#include <QString>

// The weight calibration reminder: "DB/CalibtrationRemind.dat" in the program folder holds the
// next calibration date as "YYYY-MM-DD" on its first line. When the reminder is switched on
// ([Function] isCalibrationRemind) the program asks once after start-up when that day has come.
namespace CalibrationReminder {

QString path(const QString& programFolder);
// True when the file holds no date or a date (compared as text) not later than today.
bool due(const QString& programFolder, const QDate& today);
// The date the reminder proposes: six months from today.
QDate proposedDate(const QDate& today);
// Writes the date as the file's only line; false with error when it cannot be written.
bool save(const QString& programFolder, const QDate& next, QString* error);

} // namespace CalibrationReminder
