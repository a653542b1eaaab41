#pragma once

#include <QChar>
#include <QString>

#include <functional>

// How the scales of a run ended, counted from the marks of the scale list rows: "O" done,
// "E" failed, "S" skipped; rows without a mark (not reached) count in none, and empty rows,
// which a run marks "S" as well, count as no scale. The transfer status window shows it as one
// line when the run is over and points at the first failed row.
struct ScaleTally {
    int done = 0;
    int failed = 0;
    int skipped = 0;
    int firstFailedRow = 0; // 0 when no scale failed

    // markOf gives the mark of row 1..98 (a null character for none); namesAScale whether the
    // row holds a scale (an address, a name or a department).
    static ScaleTally of(const std::function<QChar(int row)>& markOf, const std::function<bool(int row)>& namesAScale);
    // The line of the language text "sRunSummary" with the three counts.
    QString text() const;
};
