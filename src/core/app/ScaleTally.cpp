/*
 * Counts the run's outcomes over list rows 1..RowCount, asking the two callbacks about each row.
 * text() puts the three counts into the summary line.
 */
#include "ScaleTally.h"

#include "LangFormat.h"

#include "scalelist/ScaleListLayout.h"

ScaleTally ScaleTally::of(const std::function<QChar(int row)>& markOf, const std::function<bool(int row)>& namesAScale)
{
    ScaleTally summary;
    for (int row = 1; row <= ScaleListLayout::RowCount; ++row) {
        // Rows without a scale are passed over before their mark is read, so their "S" counts as
        // nothing.
        if (!namesAScale(row))
            continue;
        switch (markOf(row).unicode()) {
        case u'O':
            ++summary.done;
            break;
        case u'E':
            ++summary.failed;
            // Rows are visited in ascending order, so this keeps the first failed row.
            if (summary.firstFailedRow == 0)
                summary.firstFailedRow = row;
            break;
        case u'S':
            ++summary.skipped;
            break;
        default:
            break;
        }
    }
    return summary;
}

QString ScaleTally::text() const
{
    return LangFormat("sRunSummary", { QString::number(done), QString::number(failed), QString::number(skipped) });
}
