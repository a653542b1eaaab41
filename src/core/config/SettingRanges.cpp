/*
 * Holds a fixed table of integer settings with their bounds and defaults, searched by section and
 * key without regard to case. read combines the lookup with the settings file: it reads the key
 * with the table's default as fallback, then returns that default again whenever the number falls
 * outside the bounds.
 */
#include "SettingRanges.h"

#include "IniFile.h"
#include "TextRules.h"

#include <iterator>

namespace SettingRanges {

namespace {

constexpr int MaxDelay = 600000; // ten minutes, in milliseconds

const Range kRanges[] = {
    { "Comm", "Retry delay", 10, MaxDelay, 800 },
    { "Comm", "Broadcast delay", 1, MaxDelay, 50 },
    { "Comm", "Clear 64K delay", 1, MaxDelay, 4000 },
    { "Comm", "Flash data delay", 1, MaxDelay, 8000 },
    { "Comm", "BaudRate", 0, 4, 0 },
    { "Comm", "Parallel sessions", 1, 98, 8 },
    { "Decimal", "Position", 0, 2, 2 },
};

} // namespace

const Range* begin()
{
    return std::begin(kRanges);
}

const Range* end()
{
    return std::end(kRanges);
}

const Range* find(QByteArrayView section, QByteArrayView key)
{
    for (const Range& range : kRanges) {
        if (TextRules::equalsNoCase(section, range.section) && TextRules::equalsNoCase(key, range.key))
            return &range;
    }
    return nullptr;
}

int read(const IniFile& settings, const char* section, const char* key)
{
    const Range* range = find(section, key);
    Q_ASSERT(range);
    if (!range)
        return settings.readInteger(section, key, 0);
    const int value = settings.readInteger(section, key, range->fallback);
    // A Retry delay of 5 is below the low of 10, so this returns 800.
    return range->contains(value) ? value : range->fallback;
}

} // namespace SettingRanges
