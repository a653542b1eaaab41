#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <optional>

class TextStatusSink;

// Prints the status text of a run as it grows, exactly as the status window shows it: a line is
// printed once the next one follows (only the last line may still be replaced by a counter), and
// finish() prints the last. Quiet, it keeps each scale's block until the scale is done and
// prints it only when the scale did not end "O"; the lines after the last scale (the run's
// closing lines, a stop, a fault before any scale) are printed by finish() when the run failed.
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
    void scaleEnded(int row, QChar state);
    void print(const QString& line);

    QTextStream& FOut;
    bool FQuiet;
    std::optional<QString> FPending;
    QStringList FBlock; // quiet: the lines since the last scale was done
};
