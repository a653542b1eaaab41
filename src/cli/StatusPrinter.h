#pragma once

#include <QObject>
#include <QString>
#include <QTextStream>

#include <optional>

class TextStatusSink;

// Prints the status text of a run as it grows, exactly as the status window shows it: a line is
// printed once the next one follows (only the last line may still be replaced by a counter), and
// finish() prints the last. Lives on the thread that owns the output stream; the sink's signals
// reach it queued.
class StatusPrinter : public QObject
{
    Q_OBJECT
public:
    StatusPrinter(const TextStatusSink& sink, QTextStream& out);
    void finish();

private:
    void lineAdded(const QString& line);
    void lastLineReplaced(const QString& line);

    QTextStream& FOut;
    std::optional<QString> FPending;
};
