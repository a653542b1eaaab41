/*
 * Finds and reads the daily trace-code files. ofDay picks the *.txt files of a folder whose names
 * contain the date, and parse turns a file's text into code and LFCode pairs for TraceCodeMerge.
 */
#include "TraceCodeFiles.h"

#include "images/DataText.h"

#include <QDir>

namespace TraceCodeFiles {

namespace {

constexpr int FieldCount = 10;
constexpr int CodeField = 2;
constexpr int LfCodeField = 9;

} // namespace

QStringList ofDay(const QString& directory, const QDate& day)
{
    const QDir folder(directory);
    if (directory.isEmpty() || !folder.exists())
        return {};
    // The date as eight digits, year first; any name containing them at any position matches.
    const QString date = day.toString(QStringLiteral("yyyyMMdd"));
    QStringList paths;
    for (const QString& name : folder.entryList({ QStringLiteral("*.txt") }, QDir::Files | QDir::Readable, QDir::Name)) {
        if (name.contains(date))
            paths.append(folder.filePath(name));
    }
    return paths;
}

QList<Line> parse(const QByteArray& text)
{
    QList<Line> lines;
    DataText::forEachLine(text, [&lines](QByteArrayView line, qint64) {
        const QList<QByteArray> fields = line.toByteArray().split(',');
        // Indices are zero-based: CodeField 2 and LfCodeField 9 are the third and tenth fields, so
        // a line of nine fields is dropped.
        if (fields.size() < FieldCount)
            return;
        const QByteArray code = DataText::trimmedView(fields.at(CodeField)).toByteArray();
        if (code.isEmpty())
            return;
        lines.append({ code, DataText::trimmedView(fields.at(LfCodeField)).toByteArray() });
    });
    return lines;
}

} // namespace TraceCodeFiles
