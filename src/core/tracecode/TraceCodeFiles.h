#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

// The daily files that another program of the shop drops into the trace-code folder
// (ParamCfg.dat [set] "TraceCodeDir"): text files "*.txt" whose name holds the day as YYYYMMDD,
// one comma-separated line per packed article.
namespace TraceCodeFiles {

// A line of at least ten fields: field 3 is the trace code, field 10 the LFCode of the PLU.
struct Line {
    QByteArray code;
    QByteArray lfCode;

    friend bool operator==(const Line&, const Line&) = default;
};

// The paths of the day's files in the folder, in name order (the extension matched without
// regard to case); none when the folder is missing.
QStringList ofDay(const QString& directory, const QDate& day);

// The usable lines of a file's text. Lines with fewer than ten fields or an empty trace code are
// left out.
QList<Line> parse(const QByteArray& text);

} // namespace TraceCodeFiles
