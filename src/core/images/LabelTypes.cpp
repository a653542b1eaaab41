/*
 * Maps label-type names to their bit values and back by a linear scan of one ten-entry table, so
 * both directions read the same pairs. E0 and E1 carry 3 and 12, the sums of A0 with A1 and of B0
 * with B1.
 */
#include "LabelTypes.h"

#include "config/TextRules.h"

#include <array>

namespace LabelTypes {

namespace {

struct LabelType {
    const char* name;
    int value;
};

constexpr std::array<LabelType, 10> kTypes { {
    { "A0", 1 }, { "A1", 2 }, { "B0", 4 }, { "B1", 8 }, { "C0", 16 },
    { "C1", 32 }, { "D0", 64 }, { "D1", 128 }, { "E0", 3 }, { "E1", 12 },
} };

} // namespace

int value(QByteArrayView name)
{
    for (const LabelType& type : kTypes) {
        if (TextRules::equalsNoCase(name, QByteArrayView(type.name)))
            return type.value;
    }
    // Zero marks an unknown name; no entry in the table has the value 0.
    return 0;
}

QByteArray name(int value)
{
    for (const LabelType& type : kTypes) {
        if (type.value == value)
            return type.name;
    }
    return {};
}

} // namespace LabelTypes
