#pragma once

#include <QByteArrayView>

class IniFile;

// The integer settings that make sense only within a range. A value outside it (a "Retry delay"
// of 0 or -5 ms makes every exchange time out at once, and the operator sees only
// "Communication error!") is reported among the start-up problems, and its default is used.
namespace SettingRanges {

struct Range {
    const char* section;
    const char* key;
    int low;
    int high;
    int fallback;

    bool contains(int value) const { return value >= low && value <= high; }
};

// Every ranged setting, in the order the start-up report lists them.
const Range* begin();
const Range* end();

// The range of a key (names matched without regard to case), or null.
const Range* find(QByteArrayView section, QByteArrayView key);

// The value of a key of the table: its number when within the range, else the default (also for a
// missing key or a text that is not a number).
int read(const IniFile& settings, const char* section, const char* key);

} // namespace SettingRanges
