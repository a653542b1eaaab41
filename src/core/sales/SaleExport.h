#pragma once

#include "SaleQuery.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class SaleReader;

// The rows of a sale view written to a file: every row of the query with its groups expanded, the
// shown columns with a header line, each group's line with its sums before its rows, and the
// footer sums at the end. Four forms: a real spreadsheet workbook (.xlsx), an HTML table, XML and
// tab-separated text. The file appears whole or not at all.
class SaleExport
{
public:
    enum class Format { Spreadsheet, Html, Xml, Text };

    struct Result {
        bool written = false;
        bool cancelled = false;
        QString error; // why nothing was written; empty when cancelled
        qint64 rows = 0; // sale rows written
    };

    // visible: per view column (missing entries count as shown). The Kestrel view's status column
    // is always written.
    SaleExport(SaleReader& reader, SaleQuery query, QList<int> grouping, QList<bool> visible);

    // A workbook sheet holds at most this many lines (a spreadsheet's limit); more rows go on on
    // further sheets, each under the header.
    static constexpr qint64 SheetRows = 1048576;
    void setSheetRows(qint64 rows) { FSheetRows = rows; }

    // The form a file name's extension asks for: .xlsx (and .xls), .htm/.html, .xml, .txt.
    static std::optional<Format> formatFor(const QString& path);

    // progress(done, total) is called now and then with the sale rows written; returning false
    // cancels the export and leaves no file behind.
    Result write(const QString& path, Format format, const std::function<bool(qint64, qint64)>& progress = {});
    // The tab-separated text handed to put a line at a time (with its CR LF), for standard output.
    Result writeText(const std::function<void(const QString&)>& put, const std::function<bool(qint64, qint64)>& progress = {});

    class Sink;

private:
    Result run(const std::function<std::unique_ptr<Sink>()>& makeSink, const std::function<bool(qint64, qint64)>& progress);
    bool writeGroups(Sink& sink, const QList<GroupValue>& within, int level, Result& result, qint64 total,
                     const std::function<bool(qint64, qint64)>& progress);

    SaleReader& FReader;
    SaleQuery FQuery;
    QList<int> FGrouping;
    QList<int> FColumns; // the view columns written, in order
    qint64 FSheetRows = SheetRows;
};
