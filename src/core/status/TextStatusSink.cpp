#include "TextStatusSink.h"

#include "DayLog.h"

#include "config/LanguageTable.h"
#include "config/WorkDirectory.h"

TextStatusSink::TextStatusSink(QObject* parent)
    : QObject(parent)
    , FClock([] { return QDateTime::currentDateTime(); })
    , FWorkDirectory([] { return WorkDirectory::current(); })
{
}

void TextStatusSink::setClock(Clock clock)
{
    QMutexLocker lock(&FMutex);
    FClock = std::move(clock);
}

void TextStatusSink::setWorkDirectory(FolderFunction workDirectory)
{
    QMutexLocker lock(&FMutex);
    FWorkDirectory = std::move(workDirectory);
}

QDateTime TextStatusSink::now() const
{
    QMutexLocker lock(&FMutex);
    return FClock();
}

void TextStatusSink::emitAdded(const QStringList& lines)
{
    for (const QString& line : lines)
        emit lineAdded(line);
}

void TextStatusSink::BeginRun()
{
    {
        QMutexLocker lock(&FMutex);
        FText.Clear();
        FStates.fill(QChar());
        FCurrentRow = 0;
        FLogged = 0;
    }
    emit runStarted();
}

void TextStatusSink::AddLine(const QString& line)
{
    QStringList added;
    {
        QMutexLocker lock(&FMutex);
        added = FText.AddLine(line);
    }
    emitAdded(added);
}

void TextStatusSink::SetRowState(int row, RowState state)
{
    if (row < 1 || row > static_cast<int>(FStates.size()))
        return;
    const QChar mark = QLatin1Char(static_cast<char>(state));
    {
        QMutexLocker lock(&FMutex);
        FStates[static_cast<size_t>(row - 1)] = mark;
        FCurrentRow = row;
    }
    emit rowStateChanged(row, mark);
}

void TextStatusSink::ShowCount(const QString& text, int n, int total)
{
    bool replaced;
    QString line;
    {
        QMutexLocker lock(&FMutex);
        replaced = FText.ShowCount(text, n, total);
        line = FText.lines().last();
    }
    if (replaced)
        emit lastLineReplaced(line);
    else
        emit lineAdded(line);
}

void TextStatusSink::AddRunFooter(const QString& text)
{
    const QDateTime moment = now();
    QStringList added;
    {
        QMutexLocker lock(&FMutex);
        added = FText.AddRunFooter(text, moment);
    }
    emitAdded(added);
}

QString TextStatusSink::dayLogPath() const
{
    FolderFunction folder;
    {
        QMutexLocker lock(&FMutex);
        folder = FWorkDirectory;
    }
    return DayLog::fileName(folder(), now().date());
}

bool TextStatusSink::appendUnlogged(QString* error)
{
    const QString path = dayLogPath();
    QStringList lines;
    {
        QMutexLocker textLock(&FMutex);
        lines = FText.lines().mid(FLogged);
    }
    if (lines.isEmpty())
        return true;
    if (!DayLog::append(path, lines, error))
        return false;
    QMutexLocker textLock(&FMutex);
    FLogged += lines.size();
    return true;
}

void TextStatusSink::EndScale(int row, RowState state, bool toDayLog)
{
    if (toDayLog)
        appendUnlogged(nullptr);
    emit scaleEnded(row, QLatin1Char(static_cast<char>(state)));
}

bool TextStatusSink::WriteDayLog()
{
    QString error;
    if (appendUnlogged(&error))
        return true;
    AddLine(GetLangText(DayLog::WriteErrorKey) + QLatin1Char(' ') + error);
    return false;
}

bool TextStatusSink::AddDayLogLine(const QString& text)
{
    return DayLog::append(dayLogPath(), StatusText::splitLines(text));
}

QStringList TextStatusSink::Lines() const
{
    QMutexLocker lock(&FMutex);
    return FText.lines();
}

QString TextStatusSink::fileText() const
{
    QMutexLocker lock(&FMutex);
    return FText.fileText();
}

QChar TextStatusSink::rowState(int row) const
{
    if (row < 1 || row > static_cast<int>(FStates.size()))
        return {};
    QMutexLocker lock(&FMutex);
    return FStates[static_cast<size_t>(row - 1)];
}

int TextStatusSink::currentRow() const
{
    QMutexLocker lock(&FMutex);
    return FCurrentRow;
}
