#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <optional>

class TextStatusSink;

// Prints the status text of a run as it grows: the run's own lines once the next one follows
// (only the last one may still be replaced by a counter), and each scale's lines as one whole
// block when the scale is done, so the lines of scales served at once never mix; finish()
// prints the last line. With one session the output is the text the status window shows, line
// for line. Quiet, a scale's block is printed only when the scale did not end "O" (with the
// run's lines that came before it), and the run's lines after the last scale (its closing
// lines, a stop, a fault before any scale) only when the run failed.
// Lives on the thread that owns the output stream; the sink's signals reach it queued.
class StatusPrinter : public QObject
{
    Q_OBJECT
public:
    StatusPrinter(const TextStatusSink& sink, QTextStream& out, bool quiet = false);
    void finish(bool runFailed = false);

private:
    void lineAdded(const QString& line);
    void lastLineReplaced(const QString& line);
    void scaleEnded(int row, QChar state, const QStringList& block);
    void print(const QString& line);
    void flushPending();

    QTextStream& FOut;
    bool FQuiet;
    std::optional<QString> FPending;
    QStringList FRunLines; // quiet: the run's lines since the last scale was done
};
