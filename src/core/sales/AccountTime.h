#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>

#include <optional>

// The date-time values of sale records: days since 1899-12-30 with the time of day as the
// fraction; 0 stands for "no date". Every conversion here is exact to the second.
namespace AccountTime {

struct Fields {
    int year = 1899;
    int month = 12;
    int day = 30;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// The value of a date and time, or nothing when they are not a valid date (years 1..9999) or a
// valid time of day.
std::optional<double> encode(const Fields& fields);
Fields split(double value);

// 2000-01-01 00:00:00: sales before it are not taken from a scale.
constexpr double Year2000 = 36526.0;

double fromDateTime(const QDateTime& dateTime);

// "yyyy-mm-dd hh:mm:ss", the form the database keeps and salelist.xls shows.
QByteArray formatDatabase(double value);
constexpr int DatabaseFormLength = 19;
// The same into out, followed by a zero byte.
void formatDatabase(double value, char (&out)[DatabaseFormLength + 1]);
// "yyyymmddhhmmss", the form of salelist.txt and of ticket numbers.
QByteArray formatCompact(double value);
// A text of the database form back into a value; nothing when it is not one.
std::optional<double> parseDatabase(QByteArrayView text);

} // namespace AccountTime
