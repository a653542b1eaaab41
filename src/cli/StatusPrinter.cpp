/*
 * Turns the sink's signals into output lines. Normally a run line waits in FPending until the next
 * line arrives, because a counter may still replace it. A scale's block first flushes the waiting
 * line and is then printed whole. Quiet, run lines collect in FRunLines instead. They are printed
 * only before a block from a scale that did not end "O", or at a failed finish, and are otherwise
 * dropped.
 */
#include "StatusPrinter.h"

#include "status/TextStatusSink.h"

StatusPrinter::StatusPrinter(const TextStatusSink& sink, QTextStream& out, bool quiet) : FOut(out), FQuiet(quiet)
{
    // Queued connections make the slots run on the printer's own thread, one after another,
    // whatever thread the sink signals from.
    connect(&sink, &TextStatusSink::lineAdded, this, &StatusPrinter::lineAdded, Qt::QueuedConnection);
    connect(&sink, &TextStatusSink::lastLineReplaced, this, &StatusPrinter::lastLineReplaced, Qt::QueuedConnection);
    connect(&sink, &TextStatusSink::scaleEnded, this, &StatusPrinter::scaleEnded, Qt::QueuedConnection);
}

void StatusPrinter::print(const QString& line)
{
    FOut << line << '\n';
    FOut.flush();
}

void StatusPrinter::flushPending()
{
    if (FPending)
        print(*FPending);
    FPending.reset();
}

void StatusPrinter::lineAdded(const QString& line)
{
    if (FQuiet) {
        FRunLines.append(line);
        return;
    }
    flushPending();
    // Example: "A", then a replacement "A 50%", then "B" prints "A 50%" and keeps "B" waiting.
    FPending = line;
}

void StatusPrinter::lastLineReplaced(const QString& line)
{
    if (FQuiet) {
        // A replacement that arrives before any collected line has nothing to change and is
        // ignored.
        if (!FRunLines.isEmpty())
            FRunLines.last() = line;
        return;
    }
    FPending = line;
}

void StatusPrinter::scaleEnded(int, QChar state, const QStringList& block)
{
    if (FQuiet) {
        if (state != QLatin1Char('O')) {
            for (const QString& line : std::as_const(FRunLines))
                print(line);
            for (const QString& line : block)
                print(line);
        }
        // The collected run lines are cleared whatever the state, so each failed block is preceded
        // only by the run lines since the previous scale.
        FRunLines.clear();
        return;
    }
    flushPending();
    for (const QString& line : block)
        print(line);
}

void StatusPrinter::finish(bool runFailed)
{
    if (FQuiet) {
        if (runFailed) {
            for (const QString& line : std::as_const(FRunLines))
                print(line);
        }
        FRunLines.clear();
        return;
    }
    flushPending();
    // Quiet mode returns before this flush, so only the normal path needs it.
    FOut.flush();
}
