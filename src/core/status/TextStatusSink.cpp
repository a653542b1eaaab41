/*
 * Turns status calls into a RunText, row marks and signals for the window, and writes the run to
 * the day's log in pieces. FMutex, a recursive mutex, guards the text, the marks and the logged
 * positions, while FLogMutex keeps log appends in order. FLoggedHead, FLoggedRows and FLoggedTail
 * record what today's log already holds. EndScale can therefore log each finished block at once,
 * and WriteDayLog later appends only the rest. The clock and the work directory are replaceable
 * functions, copied out under the lock and called outside it.
 */
#include "TextStatusSink.h"

#include "DayLog.h"
#include "StatusText.h"

#include "config/LanguageTable.h"
#include "config/WorkDirectory.h"

using Lock = std::lock_guard<std::recursive_mutex>;

TextStatusSink::TextStatusSink(QObject* parent)
    : QObject(parent)
    , FClock([] { return QDateTime::currentDateTime(); })
    , FWorkDirectory([] { return WorkDirectory::current(); })
{
}

void TextStatusSink::setClock(Clock clock)
{
    Lock lock(FMutex);
    FClock = std::move(clock);
}

void TextStatusSink::setWorkDirectory(FolderFunction workDirectory)
{
    Lock lock(FMutex);
    FWorkDirectory = std::move(workDirectory);
}

QDateTime TextStatusSink::now() const
{
    Clock clock;
    {
        Lock lock(FMutex);
        clock = FClock;
    }
    return clock();
}

void TextStatusSink::BeginRun()
{
    Lock lock(FMutex);
    FText.clear();
    // Every mark becomes a null QChar, which rowState returns for a row with no mark.
    FStates.fill(QChar());
    FCurrentRow = 0;
    FLoggedHead = 0;
    FLoggedRows.clear();
    FLoggedTail = 0;
    emit runStarted();
}

void TextStatusSink::AddLine(const QString& line)
{
    Lock lock(FMutex);
    for (const RunText::Splice& splice : FText.addLine(line)) {
        for (const QString& added : splice.inserted)
            emit lineAdded(added);
    }
}

void TextStatusSink::ShowCount(const QString& text, int n, int total)
{
    Lock lock(FMutex);
    for (const RunText::Splice& splice : FText.showCount(text, n, total)) {
        if (splice.removed > 0)
            emit lastLineReplaced(splice.inserted.value(0));
        else
            emit lineAdded(splice.inserted.value(0));
    }
}

void TextStatusSink::SetRowState(int row, RowState state)
{
    // Rows outside 1..FStates.size() are ignored without a signal.
    if (row < 1 || row > static_cast<int>(FStates.size()))
        return;
    const QChar mark = QLatin1Char(static_cast<char>(state));
    Lock lock(FMutex);
    FStates[static_cast<size_t>(row - 1)] = mark;
    FCurrentRow = row;
    emit rowStateChanged(row, mark);
}

void TextStatusSink::AddScaleLine(int row, const QString& line)
{
    Lock lock(FMutex);
    for (const RunText::Splice& splice : FText.addScaleLine(row, line)) {
        for (const QString& added : splice.inserted)
            emit scaleLineAdded(row, added);
    }
}

void TextStatusSink::ShowScaleCount(int row, const QString& text, int n, int total)
{
    Lock lock(FMutex);
    for (const RunText::Splice& splice : FText.showScaleCount(row, text, n, total)) {
        if (splice.removed > 0)
            emit scaleLastLineReplaced(row, splice.inserted.value(0));
        else
            emit scaleLineAdded(row, splice.inserted.value(0));
    }
}

void TextStatusSink::AddRunFooter(const QString& text)
{
    // The clock is read before FMutex is taken, so it never runs under the lock.
    const QDateTime moment = now();
    // A scratch StatusText only formats the footer lines; they then join the run's lines like any
    // other.
    StatusText footer;
    const QStringList lines = footer.AddRunFooter(text, moment);
    Lock lock(FMutex);
    FText.addLines(lines);
    for (const QString& line : lines)
        emit lineAdded(line);
}

QString TextStatusSink::dayLogPath() const
{
    FolderFunction folder;
    {
        Lock lock(FMutex);
        folder = FWorkDirectory;
    }
    return DayLog::fileName(folder(), now().date());
}

bool TextStatusSink::appendToDayLog(int row, QString* error)
{
    const QString path = dayLogPath();
    // Appends are made one at a time and in the order their lines were taken, so two scales that
    // finish at once never interleave their blocks in the file.
    std::lock_guard<std::mutex> appending(FLogMutex);
    QStringList lines;
    qsizetype headTaken = 0;
    QList<int> rowsTaken;
    qsizetype tailTaken = 0;
    {
        Lock lock(FMutex);
        headTaken = FText.head().size();
        // Head lines are taken from FLoggedHead on, so a head already written with an earlier
        // scale's block is not repeated.
        lines = FText.head().mid(FLoggedHead);
        // A row above 0 logs that scale's block once. Row 0, from WriteDayLog, collects in row
        // order every finished row not yet logged, then the unlogged tail.
        if (row > 0) {
            if (!FLoggedRows.contains(row)) {
                lines += FText.block(row);
                rowsTaken.append(row);
            }
        } else {
            for (int r = 1; r <= ScaleListLayout::RowCount; ++r) {
                if (FText.finished(r) && !FLoggedRows.contains(r)) {
                    lines += FText.block(r);
                    rowsTaken.append(r);
                }
            }
            tailTaken = FText.tail().size();
            lines += FText.tail().mid(FLoggedTail);
        }
    }
    // Nothing new means success without touching the file.
    if (lines.isEmpty())
        return true;
    // On failure the logged positions stay unchanged, so the next WriteDayLog takes these lines
    // again.
    if (!DayLog::append(path, lines, error))
        return false;
    // Positions are recorded only after the file took the lines; FLogMutex is still held, so no
    // other append has read the same lines meanwhile.
    Lock lock(FMutex);
    FLoggedHead = headTaken;
    for (const int taken : rowsTaken)
        FLoggedRows.insert(taken);
    if (row == 0)
        FLoggedTail = tailTaken;
    return true;
}

void TextStatusSink::EndScale(int row, RowState state, bool toDayLog)
{
    const QChar mark = QLatin1Char(static_cast<char>(state));
    QStringList block;
    {
        Lock lock(FMutex);
        // The block is moved among the finished ones before it is read, which also lets
        // WriteDayLog's row 0 pass find the row.
        FText.endScale(row);
        block = FText.block(row);
        emit scaleEnded(row, mark, block);
    }
    // A failed append is not reported here; the block stays unlogged for WriteDayLog.
    if (toDayLog)
        appendToDayLog(row, nullptr);
}

bool TextStatusSink::WriteDayLog()
{
    QString error;
    if (appendToDayLog(0, &error))
        return true;
    // The reason becomes a run line, so it shows in the window and in Lines.
    AddLine(GetLangText(DayLog::WriteErrorKey) + QLatin1Char(' ') + error);
    return false;
}

bool TextStatusSink::AddDayLogLine(const QString& text)
{
    // This line goes straight to the log and is not counted in the logged positions.
    return DayLog::append(dayLogPath(), StatusText::splitLines(text));
}

QStringList TextStatusSink::Lines() const
{
    Lock lock(FMutex);
    return FText.lines();
}

QString TextStatusSink::fileText() const
{
    QString text;
    for (const QString& line : Lines())
        text += line + QStringLiteral("\r\n");
    return text;
}

QStringList TextStatusSink::scaleLines(int row) const
{
    Lock lock(FMutex);
    return FText.block(row);
}

QChar TextStatusSink::rowState(int row) const
{
    if (row < 1 || row > static_cast<int>(FStates.size()))
        return {};
    Lock lock(FMutex);
    return FStates[static_cast<size_t>(row - 1)];
}

int TextStatusSink::currentRow() const
{
    Lock lock(FMutex);
    return FCurrentRow;
}
