#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// The running text of a run as the transfer status window shows it, kept per scale: the run's
// own lines before the first scale (the head), one block per scale list row that a session
// serves, and the run's lines after the scales (the tail). The window shows
//
//     head | finished blocks, in row order | running blocks, in row order | tail
//
// so every finished scale's lines stand together and the scales still at work are seen at the
// end, where the text grows. With one scale at a time this is exactly the order in which the
// lines were added.
//
// Every change returns the splices that bring a flat copy of the lines up to date, so a viewer
// that applies them in order (the window's text pane) always holds lines() without being sent
// the whole text.
class RunText
{
public:
    // Replace `removed` lines from line `at` on by `inserted`.
    struct Splice {
        qsizetype at = 0;
        qsizetype removed = 0;
        QStringList inserted;

        bool operator==(const Splice&) const = default;
    };
    using Splices = QList<Splice>;

    void clear();

    // A line of the run itself (a text holding line breaks adds one line per part); it goes to
    // the head until a scale has begun, to the tail afterwards.
    Splices addLine(const QString& text);
    // The run's own counter: "text(n)" or "text(n/total)"; for n below 2 a new line, otherwise
    // it replaces the run's last line.
    Splices showCount(const QString& text, int n, int total);
    // Lines of the run, each taken as it is (a footer).
    Splices addLines(const QStringList& lines);
    // Replaces the run's last line (adds it when the run has none).
    Splices replaceLastLine(const QString& line);

    // A line of the scale of the row; its block begins with its first line.
    Splices addScaleLine(int row, const QString& text);
    // The scale's counter: a new line of its block for n below 2, else it replaces the block's
    // last line.
    Splices showScaleCount(int row, const QString& text, int n, int total);
    // Replaces the last line of the scale's block (adds it to an empty block).
    Splices replaceLastScaleLine(int row, const QString& line);
    // The scale is done: its block takes its place among the finished ones.
    Splices endScale(int row);

    // Applies splices to a flat copy of the lines.
    static void apply(QStringList& lines, const Splices& splices);

    QStringList lines() const;
    const QStringList& head() const { return FHead; }
    const QStringList& tail() const { return FTail; }
    // The block of the row (finished or running); empty when the row has none.
    QStringList block(int row) const;
    bool finished(int row) const { return FFinished.contains(row); }
    bool anyScaleBegun() const { return FScaleBegun; }
    // The number of lines.
    qsizetype size() const;

private:
    // Where the row's running block starts in the flat lines.
    qsizetype runningStart(int row) const;
    qsizetype finishedStart(int row) const;
    qsizetype finishedSize() const;
    qsizetype runningSize() const;
    QStringList& runLines() { return FScaleBegun ? FTail : FHead; }
    qsizetype runLinesStart() const;

    QStringList FHead;
    QMap<int, QStringList> FFinished;
    QMap<int, QStringList> FRunning;
    QStringList FTail;
    bool FScaleBegun = false;
};
