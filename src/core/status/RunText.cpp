/*
 * Holds a run's text as four parts: the head, the finished and the running row blocks, and the
 * tail. Each change is turned into splices against the flat order that lines() builds. Each
 * position is found by summing the sizes of everything before it. addScaleLine sets FScaleBegun,
 * which moves the run's own lines from the head to the tail for the rest of the run. endScale
 * moves a block from the running map to the finished map and reports the move as a removal plus an
 * insertion.
 */
#include "RunText.h"

#include "StatusText.h"

namespace {

qsizetype totalSize(const QMap<int, QStringList>& blocks)
{
    qsizetype size = 0;
    for (const QStringList& block : blocks)
        size += block.size();
    return size;
}

// Lines of the blocks of rows below row.
qsizetype sizeBefore(const QMap<int, QStringList>& blocks, int row)
{
    qsizetype size = 0;
    // QMap iterates in ascending key order, so stopping at the first key not below row sums
    // exactly the blocks placed before it.
    for (auto it = blocks.cbegin(); it != blocks.cend() && it.key() < row; ++it)
        size += it.value().size();
    return size;
}

// A counter is one line: a line break inside the name would leave a stale part behind.
QString counterLine(const QString& text, int n, int total)
{
    return StatusText::splitLines(StatusText::countText(text, n, total)).join(QLatin1Char(' '));
}

} // namespace

void RunText::clear()
{
    FHead.clear();
    FFinished.clear();
    FRunning.clear();
    FTail.clear();
    FScaleBegun = false;
}

qsizetype RunText::finishedSize() const
{
    return totalSize(FFinished);
}

qsizetype RunText::runningSize() const
{
    return totalSize(FRunning);
}

qsizetype RunText::size() const
{
    return FHead.size() + finishedSize() + runningSize() + FTail.size();
}

qsizetype RunText::finishedStart(int row) const
{
    return FHead.size() + sizeBefore(FFinished, row);
}

qsizetype RunText::runningStart(int row) const
{
    return FHead.size() + finishedSize() + sizeBefore(FRunning, row);
}

qsizetype RunText::runLinesStart() const
{
    // Before a scale begins, the head holds the run's lines and starts at 0; afterwards the tail
    // does, starting after every block.
    return FScaleBegun ? FHead.size() + finishedSize() + runningSize() : 0;
}

RunText::Splices RunText::addLines(const QStringList& lines)
{
    QStringList& target = runLines();
    const Splice splice { runLinesStart() + target.size(), 0, lines };
    target += lines;
    return { splice };
}

RunText::Splices RunText::addLine(const QString& text)
{
    return addLines(StatusText::splitLines(text));
}

RunText::Splices RunText::showCount(const QString& text, int n, int total)
{
    const QString line = counterLine(text, n, total);
    // An n of 0 or 1 starts a new counter line and later counts overwrite it, so counting 1, 2, 3
    // leaves one line.
    return n < 2 ? addLines({ line }) : replaceLastLine(line);
}

RunText::Splices RunText::replaceLastLine(const QString& line)
{
    QStringList& target = runLines();
    // With no run line yet, the counter is added instead.
    if (target.isEmpty())
        return addLines({ line });
    const qsizetype at = runLinesStart() + target.size() - 1;
    target.last() = line;
    return { Splice { at, 1, { line } } };
}

RunText::Splices RunText::addScaleLine(int row, const QString& text)
{
    FScaleBegun = true;
    const QStringList parts = StatusText::splitLines(text);
    QStringList& block = FRunning[row];
    // The position is taken before the block grows; for a new row, FRunning[row] creates an empty
    // block, which adds nothing to runningStart.
    const Splice splice { runningStart(row) + block.size(), 0, parts };
    block += parts;
    return { splice };
}

RunText::Splices RunText::showScaleCount(int row, const QString& text, int n, int total)
{
    const QString line = counterLine(text, n, total);
    return n < 2 ? addScaleLine(row, line) : replaceLastScaleLine(row, line);
}

RunText::Splices RunText::replaceLastScaleLine(int row, const QString& line)
{
    FScaleBegun = true;
    QStringList& block = FRunning[row];
    if (block.isEmpty()) {
        const Splice splice { runningStart(row), 0, { line } };
        block.append(line);
        return { splice };
    }
    const Splice splice { runningStart(row) + block.size() - 1, 1, { line } };
    block.last() = line;
    return { splice };
}

RunText::Splices RunText::endScale(int row)
{
    const auto running = FRunning.constFind(row);
    if (running == FRunning.cend())
        return {};
    const QStringList block = running.value();
    const qsizetype from = runningStart(row);
    FRunning.erase(running);
    // The target is computed after the running block is erased. Example: head 2 lines, finished
    // row 1 with 3, running rows 2 (4 lines) and 5 (2 lines). Ending row 5 gives from 2+3+4=9 and
    // to 2+3=5.
    const qsizetype to = finishedStart(row);
    FFinished.insert(row, block);
    // A block already in its place (from equals to, as with one scale at a time) or an empty block
    // needs no splice.
    if (from == to || block.isEmpty())
        return {};
    return { Splice { from, block.size(), {} }, Splice { to, 0, block } };
}

void RunText::apply(QStringList& lines, const Splices& splices)
{
    for (const Splice& splice : splices) {
        // Each splice's position assumes that the splices before it were applied, so the order of
        // the list matters.
        lines.remove(splice.at, splice.removed);
        for (qsizetype i = 0; i < splice.inserted.size(); ++i)
            lines.insert(splice.at + i, splice.inserted.at(i));
    }
}

QStringList RunText::lines() const
{
    QStringList all = FHead;
    for (const QStringList& block : FFinished)
        all += block;
    for (const QStringList& block : FRunning)
        all += block;
    all += FTail;
    return all;
}

QStringList RunText::block(int row) const
{
    const auto finished = FFinished.constFind(row);
    if (finished != FFinished.cend())
        return finished.value();
    return FRunning.value(row);
}
