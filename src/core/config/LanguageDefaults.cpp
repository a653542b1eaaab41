/*
 * Joins the two generated halves of the built-in language table into one list, and counts the
 * entries of the first, "Strings", half.
 */
#include "LanguageDefaults.h"

#include "LanguageDefaultsData.h"

const QList<LanguageDefault>& builtInLanguageDefaults()
{
    // Built once, on the first call; every later call returns the same list.
    static const QList<LanguageDefault> table = [] {
        QList<LanguageDefault> entries;
        const std::span<const LanguageDefault> strings = builtInStringsDefaults();
        const std::span<const LanguageDefault> windows = builtInWindowDefaults();
        entries.reserve(qsizetype(strings.size() + windows.size()));
        entries.append(QList<LanguageDefault>(strings.begin(), strings.end()));
        entries.append(QList<LanguageDefault>(windows.begin(), windows.end()));
        return entries;
    }();
    return table;
}

qsizetype builtInStringsCount()
{
    return qsizetype(builtInStringsDefaults().size());
}
