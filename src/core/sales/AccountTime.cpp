/*
 * Converts between date-time fields and a day-count double whose whole part counts days from day 0
 * and whose fraction is the part of the day. The value can be written as "YYYY-MM-DD hh:mm:ss" or
 * "YYYYMMDDhhmmss". encode checks the fields and goes through daysFromCivil. split rounds to whole
 * seconds and goes back through civilFromDays. The formatters print split's fields, and
 * parseDatabase reads the first form back through encode.
 */
#include "AccountTime.h"

#include <cmath>

namespace {

constexpr qint64 SecondsPerDay = 86400;
// Day 0 of the values, 1899-12-30, counted from 1970-01-01.
constexpr qint64 EpochOffsetDays = -25569;

bool isLeap(int year)
{
    // Century years are leap years only when divisible by 400.
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month)
{
    static constexpr int Days[12] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    // month must already be 1..12; encode checks it before calling.
    return month == 2 && isLeap(year) ? 29 : Days[month - 1];
}

// Days from 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
qint64 daysFromCivil(int y, int m, int d)
{
    y -= m <= 2;
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = static_cast<int>(y - era * 400);
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// The inverse of daysFromCivil: a count of days from 1970-01-01 back to year, month and day.
void civilFromDays(qint64 z, int& y, int& m, int& d)
{
    z += 719468;
    const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
    const int doe = static_cast<int>(z - era * 146097);
    const int yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

void putDigits(char*& out, int value, int width)
{
    // Writes the lowest width digits right to left, zero-padded, and moves out past them; e.g. 7
    // with width 2 gives "07".
    for (int i = width - 1; i >= 0; --i) {
        out[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    out += width;
}

std::optional<int> digits(QByteArrayView text, qsizetype from, int width)
{
    int value = 0;
    for (int i = 0; i < width; ++i) {
        // No bounds check: callers pass only positions inside text.
        const char c = text[from + i];
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

} // namespace

namespace AccountTime {

std::optional<double> encode(const Fields& f)
{
    // Rejects a day past the month's end, e.g. day 29 of month 2 in a non-leap year, and rejects
    // second 60.
    if (f.year < 1 || f.year > 9999 || f.month < 1 || f.month > 12 || f.day < 1 || f.day > daysInMonth(f.year, f.month))
        return std::nullopt;
    if (f.hour < 0 || f.hour > 23 || f.minute < 0 || f.minute > 59 || f.second < 0 || f.second > 59)
        return std::nullopt;
    // daysFromCivil counts from 1970-01-01, and subtracting the negative offset adds 25569, so
    // that day is 25569.0 and noon on it is 25569.5.
    const qint64 days = daysFromCivil(f.year, f.month, f.day) - EpochOffsetDays;
    const int seconds = f.hour * 3600 + f.minute * 60 + f.second;
    return static_cast<double>(days) + static_cast<double>(seconds) / SecondsPerDay;
}

Fields split(double value)
{
    // A non-finite value, or one beyond three million days, prints as day 0 at midnight.
    if (!std::isfinite(value) || std::fabs(value) > 3.0e6)
        value = 0;
    // A negative value counts its fraction from day 0 forward, as the desktop's date-times do.
    qint64 days = static_cast<qint64>(std::trunc(value));
    // Seconds are rounded, so a fraction within half a second of the next day carries over:
    // 0.999999999 gives day 1 at 00:00:00. Example: -1.25 gives day -1 and 21600 seconds, which is
    // 06:00:00 on the day before day 0.
    qint64 seconds = std::llround(std::fabs(value - static_cast<double>(days)) * SecondsPerDay);
    if (seconds >= SecondsPerDay) {
        days += value < 0 ? -1 : 1;
        seconds -= SecondsPerDay;
    }
    Fields f;
    civilFromDays(days + EpochOffsetDays, f.year, f.month, f.day);
    f.hour = static_cast<int>(seconds / 3600);
    f.minute = static_cast<int>(seconds / 60 % 60);
    f.second = static_cast<int>(seconds % 60);
    return f;
}

double fromDateTime(const QDateTime& dateTime)
{
    const QDate date = dateTime.date();
    const QTime time = dateTime.time();
    // A date outside encode's range, such as year 0 from an invalid QDate, gives 0.0 instead of no
    // value.
    return encode({ date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second() }).value_or(0.0);
}

// Fills text with nineteen characters and a terminating zero, without allocating.
void formatDatabase(double value, char (&text)[DatabaseFormLength + 1])
{
    const Fields f = split(value);
    char* out = text;
    putDigits(out, f.year, 4);
    *out++ = '-';
    putDigits(out, f.month, 2);
    *out++ = '-';
    putDigits(out, f.day, 2);
    *out++ = ' ';
    putDigits(out, f.hour, 2);
    *out++ = ':';
    putDigits(out, f.minute, 2);
    *out++ = ':';
    putDigits(out, f.second, 2);
    *out = '\0';
}

QByteArray formatDatabase(double value)
{
    char text[DatabaseFormLength + 1];
    formatDatabase(value, text);
    return QByteArray(text, DatabaseFormLength);
}

QByteArray formatCompact(double value)
{
    const Fields f = split(value);
    // Fourteen bytes: four year digits, then two for each other field, with no separators.
    QByteArray text(14, Qt::Uninitialized);
    char* out = text.data();
    putDigits(out, f.year, 4);
    putDigits(out, f.month, 2);
    putDigits(out, f.day, 2);
    putDigits(out, f.hour, 2);
    putDigits(out, f.minute, 2);
    putDigits(out, f.second, 2);
    return text;
}

std::optional<double> parseDatabase(QByteArrayView text)
{
    // Only the exact 19-character form, with separators at fixed places, is accepted. The digit
    // groups are checked next and their values by encode, so a well-formed text naming day 30 of
    // month 2 still gives no value.
    if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':' || text[16] != ':')
        return std::nullopt;
    const auto year = digits(text, 0, 4);
    const auto month = digits(text, 5, 2);
    const auto day = digits(text, 8, 2);
    const auto hour = digits(text, 11, 2);
    const auto minute = digits(text, 14, 2);
    const auto second = digits(text, 17, 2);
    if (!year || !month || !day || !hour || !minute || !second)
        return std::nullopt;
    return encode({ *year, *month, *day, *hour, *minute, *second });
}

} // namespace AccountTime
