#include "StatusPrinter.h"

#include "status/TextStatusSink.h"

StatusPrinter::StatusPrinter(const TextStatusSink& sink, QTextStream& out, bool quiet) : FOut(out), FQuiet(quiet)
{
    connect(&sink, &TextStatusSink::lineAdded, this, &StatusPrinter::lineAdded, Qt::QueuedConnection);
    connect(&sink, &TextStatusSink::lastLineReplaced, this, &StatusPrinter::lastLineReplaced, Qt::QueuedConnection);
    connect(&sink, &TextStatusSink::scaleEnded, this, &StatusPrinter::scaleEnded, Qt::QueuedConnection);
}

void StatusPrinter::print(const QString& line)
{
    FOut << line << '\n';
    FOut.flush();
}

void StatusPrinter::lineAdded(const QString& line)
{
    if (FQuiet) {
        FBlock.append(line);
        return;
    }
    if (FPending)
        print(*FPending);
    FPending = line;
}

void StatusPrinter::lastLineReplaced(const QString& line)
{
    if (FQuiet) {
        if (!FBlock.isEmpty())
            FBlock.last() = line;
        return;
    }
    FPending = line;
}

void StatusPrinter::scaleEnded(int, QChar state)
{
    if (!FQuiet)
        return;
    if (state != QLatin1Char('O')) {
        for (const QString& line : std::as_const(FBlock))
            print(line);
    }
    FBlock.clear();
}

void StatusPrinter::finish(bool runFailed)
{
    if (FQuiet) {
        if (runFailed) {
            for (const QString& line : std::as_const(FBlock))
                print(line);
        }
        FBlock.clear();
        return;
    }
    if (FPending)
        FOut << *FPending << '\n';
    FPending.reset();
    FOut.flush();
}
