#include "StatusPrinter.h"

#include "status/TextStatusSink.h"

StatusPrinter::StatusPrinter(const TextStatusSink& sink, QTextStream& out) : FOut(out)
{
    connect(&sink, &TextStatusSink::lineAdded, this, &StatusPrinter::lineAdded, Qt::QueuedConnection);
    connect(&sink, &TextStatusSink::lastLineReplaced, this, &StatusPrinter::lastLineReplaced, Qt::QueuedConnection);
}

void StatusPrinter::lineAdded(const QString& line)
{
    if (FPending) {
        FOut << *FPending << '\n';
        FOut.flush();
    }
    FPending = line;
}

void StatusPrinter::lastLineReplaced(const QString& line)
{
    FPending = line;
}

void StatusPrinter::finish()
{
    if (FPending)
        FOut << *FPending << '\n';
    FPending.reset();
    FOut.flush();
}
