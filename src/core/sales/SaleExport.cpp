/*
 * Exports the rows of a sales query as a spreadsheet, an HTML table, an XML document, a
 * tab-separated file, or tab-separated lines handed to a callback. run reads the totals, makes a
 * Sink and writes the header. writeGroups then walks the grouping columns recursively: it writes
 * each group's line with its sums before that group's contents, and writes the rows at the
 * innermost level. run ends with the totals footer and finish. Each file sink writes into a
 * temporary file that replaces the target only in finish, so a cancelled or failed export leaves
 * the old file in place.
 */
#include "SaleExport.h"

#include "SaleCellText.h"
#include "SaleReader.h"

#include "config/LanguageTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>
#include <QXmlStreamWriter>

#include <xlsxwriter.h>

#include <filesystem>
#include <stdexcept>

// One line after another of the export: the header, group lines, rows and the footer.
class SaleExport::Sink
{
public:
    virtual ~Sink() = default;
    virtual void header(const QStringList& captions) = 0;
    // A group line: its caption and value, and a sum text (possibly empty) under each column.
    virtual void group(int level, const QString& title, const QList<QVariant>& sums, const QStringList& sumTexts) = 0;
    // values holds the raw cells of the written columns and texts their formatted forms, in the
    // same order. level is the number of groups the row lies in.
    virtual void row(int level, const SaleRow& values, const QStringList& texts) = 0;
    // Gives the totals of the whole query, in the same per-column layout as a group line.
    virtual void footer(const QList<QVariant>& sums, const QStringList& sumTexts) = 0;
    // Puts the file in place; false with error.
    virtual bool finish(QString* error) = 0;
};

namespace {

using Sink = SaleExport::Sink;

// The first cell (the group's title, empty on other lines) and the cells of the columns.
QStringList line(const QString& first, const QStringList& cells)
{
    // Every line has one more cell than there are columns. The first cell holds the group titles,
    // so captions, values and sums all sit one column to the right.
    QStringList all;
    all.reserve(cells.size() + 1);
    all << first << cells;
    return all;
}

// The three text forms go through QSaveFile.
class TextSink : public Sink
{
public:
    explicit TextSink(const QString& path)
        : FFile(path)
    {
        // The exception reaches run, which turns its text into the result's error.
        if (!FFile.open(QIODevice::WriteOnly))
            throw std::runtime_error(FFile.errorString().toStdString());
    }

    bool finish(QString* error) override
    {
        // end lets HtmlSink close its table before the file is committed.
        end();
        // Errors that the file collected during the writes are checked here. commit then moves the
        // finished file over the target.
        if (FFile.error() != QFileDevice::NoError || !FFile.commit()) {
            *error = FFile.errorString();
            return false;
        }
        return true;
    }

protected:
    virtual void end() { }
    void write(const QString& text) { FFile.write(text.toUtf8()); }
    QSaveFile FFile;
};

// Tab-separated lines, handed on one at a time.
class TabSink : public Sink
{
public:
    // Without a finish function, as in writeText, finish always succeeds.
    explicit TabSink(std::function<void(const QString&)> put, std::function<bool(QString*)> finish = {})
        : FPut(std::move(put))
        , FFinish(std::move(finish))
    {
    }
    void header(const QStringList& captions) override { put(line(QString(), captions)); }
    void group(int, const QString& title, const QList<QVariant>&, const QStringList& sumTexts) override { put(line(title, sumTexts)); }
    void row(int, const SaleRow&, const QStringList& texts) override { put(line(QString(), texts)); }
    void footer(const QList<QVariant>&, const QStringList& sumTexts) override { put(line(QString(), sumTexts)); }
    bool finish(QString* error) override { return !FFinish || FFinish(error); }

private:
    void put(QStringList cells)
    {
        // Tabs and line breaks inside a cell become spaces, so each line keeps exactly one field
        // per tab.
        for (QString& cell : cells)
            cell.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
        FPut(cells.join(QLatin1Char('\t')) + QStringLiteral("\r\n"));
    }

    std::function<void(const QString&)> FPut;
    std::function<bool(QString*)> FFinish;
};

// A tab-separated text file.
class TabFileSink : public TabSink
{
public:
    explicit TabFileSink(const QString& path)
        : TabSink([this](const QString& text) { FFile.write(text.toUtf8()); },
                  [this](QString* error) {
                      if (FFile.error() != QFileDevice::NoError || !FFile.commit()) {
                          *error = FFile.errorString();
                          return false;
                      }
                      return true;
                  })
        , FFile(path)
    {
        if (!FFile.open(QIODevice::WriteOnly))
            throw std::runtime_error(FFile.errorString().toStdString());
    }

private:
    QSaveFile FFile;
};

class HtmlSink : public TextSink
{
public:
    HtmlSink(const QString& path, const QString& title)
        : TextSink(path)
    {
        // The document head and the table's opening are written at construction, so every later
        // line only adds rows.
        write(QStringLiteral("<!DOCTYPE html>\r\n<html><head><meta charset=\"utf-8\"><title>%1</title></head><body>\r\n<table border=\"1\">\r\n")
                  .arg(title.toHtmlEscaped()));
    }
    void header(const QStringList& captions) override { put(QStringLiteral("th"), QString(), line(QString(), captions)); }
    void group(int, const QString& title, const QList<QVariant>&, const QStringList& sumTexts) override
    {
        put(QStringLiteral("td"), QStringLiteral(" style=\"font-weight:bold\""), line(title, sumTexts));
    }
    void row(int, const SaleRow&, const QStringList& texts) override { put(QStringLiteral("td"), QString(), line(QString(), texts)); }
    void footer(const QList<QVariant>&, const QStringList& sumTexts) override
    {
        put(QStringLiteral("td"), QStringLiteral(" style=\"font-weight:bold\""), line(QString(), sumTexts));
    }

private:
    // TextSink::finish calls end just before the commit.
    void end() override { write(QStringLiteral("</table>\r\n</body></html>\r\n")); }
    void put(const QString& cell, const QString& style, const QStringList& cells)
    {
        QString text = QStringLiteral("<tr") + style + QLatin1Char('>');
        for (const QString& c : cells)
            text += QLatin1Char('<') + cell + QLatin1Char('>') + c.toHtmlEscaped() + QStringLiteral("</") + cell + QLatin1Char('>');
        write(text + QStringLiteral("</tr>\r\n"));
    }
};

class XmlSink : public Sink
{
public:
    XmlSink(const QString& path, QList<QByteArray> fields)
        : FFile(path)
        , FFields(std::move(fields))
    {
        if (!FFile.open(QIODevice::WriteOnly))
            throw std::runtime_error(FFile.errorString().toStdString());
        FXml.setDevice(&FFile);
        FXml.setAutoFormatting(true);
        FXml.writeStartDocument();
        FXml.writeStartElement(QStringLiteral("sales"));
    }
    void header(const QStringList& captions) override
    {
        FXml.writeStartElement(QStringLiteral("columns"));
        for (qsizetype i = 0; i < captions.size(); ++i) {
            FXml.writeStartElement(QStringLiteral("column"));
            // FFields and the captions come from the same written columns, so index i names the
            // same column in both.
            FXml.writeAttribute(QStringLiteral("field"), QString::fromLatin1(FFields.at(i)));
            FXml.writeCharacters(captions.at(i));
            FXml.writeEndElement();
        }
        FXml.writeEndElement();
    }
    void group(int level, const QString& title, const QList<QVariant>&, const QStringList& sumTexts) override
    {
        // Closes every group deeper than level, then opens the new one. With one grouping column,
        // the calls group(0), rows at level 1, group(0) give two sibling group elements, each
        // holding its rows. With two grouping columns, a level-1 group nests inside the open
        // level-0 group.
        while (FOpenGroups > level) {
            FXml.writeEndElement();
            --FOpenGroups;
        }
        FXml.writeStartElement(QStringLiteral("group"));
        FXml.writeAttribute(QStringLiteral("title"), title);
        ++FOpenGroups;
        sums(QStringLiteral("sums"), sumTexts);
    }
    void row(int level, const SaleRow&, const QStringList& texts) override
    {
        // A row closes only groups deeper than its own level, so it lands inside the innermost
        // open group.
        while (FOpenGroups > level) {
            FXml.writeEndElement();
            --FOpenGroups;
        }
        FXml.writeStartElement(QStringLiteral("row"));
        for (qsizetype i = 0; i < texts.size(); ++i)
            FXml.writeTextElement(QString::fromLatin1(FFields.at(i)), texts.at(i));
        FXml.writeEndElement();
    }
    void footer(const QList<QVariant>&, const QStringList& sumTexts) override
    {
        // Closes every open group, so the totals sit directly under the root element.
        while (FOpenGroups > 0) {
            FXml.writeEndElement();
            --FOpenGroups;
        }
        sums(QStringLiteral("totals"), sumTexts);
    }
    bool finish(QString* error) override
    {
        // Closes the root element that the constructor opened.
        FXml.writeEndElement();
        FXml.writeEndDocument();
        if (FXml.hasError() || !FFile.commit()) {
            *error = FFile.errorString();
            return false;
        }
        return true;
    }

private:
    void sums(const QString& element, const QStringList& sumTexts)
    {
        FXml.writeStartElement(element);
        for (qsizetype i = 0; i < sumTexts.size(); ++i)
            if (!sumTexts.at(i).isEmpty())
                FXml.writeTextElement(QString::fromLatin1(FFields.at(i)), sumTexts.at(i));
        FXml.writeEndElement();
    }

    QSaveFile FFile;
    QXmlStreamWriter FXml;
    QList<QByteArray> FFields;
    int FOpenGroups = 0;
};

// A workbook written by libxlsxwriter in its constant-memory mode (rows go to disk as they come)
// into a temporary file beside the target, renamed over it at the end.
class WorkbookSink : public Sink
{
public:
    WorkbookSink(const QString& path, QList<SaleColumn> columns, int groupLevels, qint64 sheetRows)
        : FPath(path)
        , FColumns(std::move(columns))
        , FGroupLevels(groupLevels)
        , FSheetRows(sheetRows)
    {
        // The temporary file is made beside the target, so the rename in finish can replace it in
        // one step.
        QTemporaryFile reserve(QFileInfo(path).absoluteDir().filePath(QStringLiteral(".export-XXXXXX.xlsx")));
        // The file must outlive this object so that libxlsxwriter can write into it. The
        // destructor removes it unless finish has renamed it.
        reserve.setAutoRemove(false);
        if (!reserve.open())
            throw std::runtime_error(reserve.errorString().toStdString());
        FTemporary = reserve.fileName();
        reserve.close();
        lxw_workbook_options options {};
        // In constant-memory mode, libxlsxwriter writes each row as it comes, so lines must be
        // written top to bottom. Every method here only moves FRow forward.
        options.constant_memory = LXW_TRUE;
        const QByteArray tmpdir = QDir::tempPath().toLocal8Bit();
        options.tmpdir = const_cast<char*>(tmpdir.constData());
        FBook = workbook_new_opt(FTemporary.toLocal8Bit().constData(), &options);
        if (!FBook)
            throw std::runtime_error("the workbook cannot be made");
        FSheet = workbook_add_worksheet(FBook, "Sales");
        FBold = workbook_add_format(FBook);
        format_set_bold(FBold);
        for (const SaleColumn& column : FColumns) {
            FCellFormats << numberFormat(column.format, false);
            FSumFormats << numberFormat(column.sumFormat, true);
        }
        // Freezes the first row, so the header stays visible while scrolling.
        worksheet_freeze_panes(FSheet, 1, 0);
    }
    ~WorkbookSink() override
    {
        // Reached when an export is cancelled or fails. The workbook is closed and its temporary
        // file is removed, so the target is untouched.
        if (FBook)
            workbook_close(FBook);
        if (!FTemporary.isEmpty())
            QFile::remove(FTemporary);
    }

    void header(const QStringList& captions) override
    {
        FCaptions = captions;
        // Column 0 holds the group titles. It is wide only when there are groups.
        worksheet_set_column(FSheet, 0, 0, FGroupLevels > 0 ? 28 : 6, nullptr);
        for (qsizetype i = 0; i < captions.size(); ++i) {
            // A column is at least its caption's length plus 2 wide. For example, a 4-character
            // caption over a DateSeconds column gets max(6, 20) = 20.
            const double width = std::max<double>(captions.at(i).size() + 2, widthFor(FColumns.at(i).format));
            worksheet_set_column(FSheet, static_cast<lxw_col_t>(i + 1), static_cast<lxw_col_t>(i + 1), width, nullptr);
            text(static_cast<lxw_col_t>(i + 1), captions.at(i), FBold);
        }
        // The header fills row 0, so the first data line goes to row 1.
        ++FRow;
    }
    void group(int level, const QString& title, const QList<QVariant>& sums, const QStringList&) override
    {
        // nextLine may move on to a new sheet before anything is written.
        nextLine();
        outline(level);
        text(0, title, FBold);
        writeSums(sums);
        ++FRow;
    }
    void row(int level, const SaleRow& values, const QStringList& texts) override
    {
        nextLine();
        outline(level);
        for (qsizetype i = 0; i < values.size(); ++i)
            cell(static_cast<lxw_col_t>(i + 1), values.at(i), texts.at(i), FColumns.at(i).format, FCellFormats.at(i));
        ++FRow;
    }
    void footer(const QList<QVariant>& sums, const QStringList&) override
    {
        nextLine();
        writeSums(sums);
        ++FRow;
    }
    bool finish(QString* error) override
    {
        const lxw_error closed = workbook_close(FBook);
        FBook = nullptr;
        // A close error takes precedence over the first error kept from the writes.
        const lxw_error failed = closed != LXW_NO_ERROR ? closed : FWriteError;
        if (failed != LXW_NO_ERROR) {
            *error = QString::fromUtf8(lxw_strerror(failed));
            return false;
        }
        // Replaces the file in one step, so it is never missing.
        std::error_code renamed;
        // std::filesystem::rename replaces an existing target.
        std::filesystem::rename(FTemporary.toStdString(), FPath.toStdString(), renamed);
        if (renamed) {
            *error = QString::fromStdString(renamed.message());
            return false;
        }
        // Cleared so that the destructor does not remove the renamed file.
        FTemporary.clear();
        return true;
    }

private:
    static double widthFor(CellFormat format)
    {
        switch (format) {
        case CellFormat::DateMinutes:
            return 17;
        case CellFormat::DateSeconds:
            return 20;
        default:
            return 10;
        }
    }

    lxw_format* numberFormat(CellFormat format, bool bold)
    {
        lxw_format* f = workbook_add_format(FBook);
        if (bold)
            format_set_bold(f);
        switch (format) {
        case CellFormat::Fixed2:
            format_set_num_format(f, "0.00");
            break;
        case CellFormat::Fixed3:
            format_set_num_format(f, "0.000");
            break;
        case CellFormat::Fixed2Grouped:
            // The number format before ";" applies to positive values and the one after it to
            // negatives, so only negatives get grouping, as in SaleCellText.
            format_set_num_format(f, "0.00;-#,##0.00");
            break;
        case CellFormat::Fixed3Grouped:
            format_set_num_format(f, "0.000;-#,##0.000");
            break;
        case CellFormat::DateMinutes:
            format_set_num_format(f, "yyyy-mm-dd hh:mm");
            break;
        case CellFormat::DateSeconds:
            format_set_num_format(f, "yyyy-mm-dd hh:mm:ss");
            break;
        default:
            break;
        }
        return f;
    }

    // A sheet holds at most FSheetRows lines; the rows go on on a new sheet under the header.
    void nextLine()
    {
        // For example, with FSheetRows at 1000, the first sheet takes the header plus 999 lines.
        // When FRow reaches 1000, a sheet "Sales 2" gets the header again at row 0, and the line
        // goes to row 1.
        if (FRow < FSheetRows)
            return;
        ++FSheetCount;
        FSheet = workbook_add_worksheet(FBook, QStringLiteral("Sales %1").arg(FSheetCount).toUtf8().constData());
        if (!FSheet) {
            FWriteError = LXW_ERROR_MEMORY_MALLOC_FAILED;
            return;
        }
        FRow = 0;
        worksheet_freeze_panes(FSheet, 1, 0);
        header(FCaptions);
    }

    void keep(lxw_error result)
    {
        // Only the first failing write is kept; finish reports it.
        if (FWriteError == LXW_NO_ERROR && result != LXW_NO_ERROR)
            FWriteError = result;
    }

    void outline(int level)
    {
        if (level <= 0)
            return;
        lxw_row_col_options options {};
        // The outline level is capped at 7, so deeper groups share that level.
        options.level = static_cast<uint8_t>(std::min(level, 7));
        worksheet_set_row_opt(FSheet, FRow, LXW_DEF_ROW_HEIGHT, nullptr, &options);
    }

    void text(lxw_col_t column, const QString& value, lxw_format* format)
    {
        // An empty text writes nothing, which leaves the cell blank.
        if (!value.isEmpty())
            keep(worksheet_write_string(FSheet, FRow, column, value.toUtf8().constData(), format));
    }

    void cell(lxw_col_t column, const QVariant& value, const QString& shown, CellFormat format, lxw_format* numberFormat)
    {
        if (value.isNull())
            return;
        if (format == CellFormat::DateMinutes || format == CellFormat::DateSeconds) {
            // A stored time in "yyyy-MM-dd HH:mm:ss" form becomes a real date cell. A time that
            // does not parse falls through to a number or text cell.
            const QDateTime time = QDateTime::fromString(QString::fromLatin1(value.toByteArray()), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            if (time.isValid()) {
                lxw_datetime when { time.date().year(), time.date().month(), time.date().day(), time.time().hour(), time.time().minute(),
                                    static_cast<double>(time.time().second()) };
                keep(worksheet_write_datetime(FSheet, FRow, column, &when, numberFormat));
                return;
            }
        }
        const int type = value.typeId();
        // Status cells keep their word even when the value is a number. Other numbers are written
        // as numbers with the column's format.
        if (format != CellFormat::Status && (type == QMetaType::Double || type == QMetaType::LongLong)) {
            keep(worksheet_write_number(FSheet, FRow, column, value.toDouble(), numberFormat));
            return;
        }
        text(column, shown, nullptr);
    }

    void writeSums(const QList<QVariant>& sums)
    {
        // Columns without a sum carry an invalid QVariant and are left blank.
        for (qsizetype i = 0; i < sums.size() && i < FColumns.size(); ++i)
            if (sums.at(i).isValid())
                keep(worksheet_write_number(FSheet, FRow, static_cast<lxw_col_t>(i + 1), sums.at(i).toDouble(), FSumFormats.at(i)));
    }

    QString FPath;
    QString FTemporary;
    QList<SaleColumn> FColumns;
    int FGroupLevels;
    lxw_workbook* FBook = nullptr;
    lxw_worksheet* FSheet = nullptr;
    lxw_format* FBold = nullptr;
    QList<lxw_format*> FCellFormats;
    QList<lxw_format*> FSumFormats;
    lxw_row_t FRow = 0;
    qint64 FSheetRows;
    int FSheetCount = 1;
    QStringList FCaptions;
    lxw_error FWriteError = LXW_NO_ERROR;
};

} // namespace

SaleExport::SaleExport(SaleReader& reader, SaleQuery query, QList<int> grouping, QList<bool> visible)
    : FReader(reader)
    , FQuery(std::move(query))
    , FGrouping(std::move(grouping))
{
    const SaleViewDefinition& view = FQuery.definition();
    for (qsizetype i = 0; i < view.columns.size(); ++i) {
        // A Kestrel view's Status column is always exported. A column with no entry in visible
        // counts as visible.
        const bool status = view.view == SaleView::Kestrel && view.columns.at(i).field == "Status";
        if (status || i >= visible.size() || visible.at(i))
            FColumns << static_cast<int>(i);
    }
}

std::optional<SaleExport::Format> SaleExport::formatFor(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    // "xls" also maps to Spreadsheet, so the file is written in the xlsx format whatever its
    // suffix.
    if (suffix == QLatin1String("xlsx") || suffix == QLatin1String("xls"))
        return Format::Spreadsheet;
    if (suffix == QLatin1String("htm") || suffix == QLatin1String("html"))
        return Format::Html;
    if (suffix == QLatin1String("xml"))
        return Format::Xml;
    if (suffix == QLatin1String("txt"))
        return Format::Text;
    return std::nullopt;
}

namespace {

// Sum values and texts of the written columns, from the sums of the view's summed columns.
void sumsFor(const SaleQuery& query, const QList<int>& columns, const SaleSums& sums, QList<QVariant>* values, QStringList* texts)
{
    const QList<int> summed = query.summedColumns();
    for (int column : columns) {
        // A column's position in summedColumns is its index into sums.values. A column that is not
        // summed, or has no value there, gets an empty entry.
        const qsizetype at = summed.indexOf(column);
        if (at < 0 || at >= sums.values.size()) {
            values->append(QVariant());
            texts->append(QString());
            continue;
        }
        // A null sum is written as 0.
        const QVariant value = sums.values.at(at).isNull() ? QVariant::fromValue<qint64>(0) : sums.values.at(at);
        values->append(value);
        texts->append(SaleCellText::format(value, query.definition().columns.at(column).sumFormat));
    }
}

} // namespace

bool SaleExport::writeGroups(Sink& sink, const QList<GroupValue>& within, int level, Result& result, qint64 total,
                             const std::function<bool(qint64, qint64)>& progress)
{
    const SaleViewDefinition& view = FQuery.definition();
    // Each level below the grouping count lists the groups of one grouping column, filtered by
    // every group value collected on the way down. Once the levels are used up, the rows are
    // written.
    if (level < FGrouping.size()) {
        const int column = FGrouping.at(level);
        for (const SaleGroup& group : FReader.groups(FQuery.groups(column, within))) {
            QList<QVariant> values;
            QStringList texts;
            sumsFor(FQuery, FColumns, group.sums, &values, &texts);
            const SaleColumn& c = view.columns.at(column);
            sink.group(level, view.caption(c) + QStringLiteral(" : ") + SaleCellText::format(group.value, c.format), values, texts);
            // The list is copied, so each sibling group gets its own filter rather than the
            // previous sibling's value.
            QList<GroupValue> inner = within;
            inner << GroupValue { column, group.value };
            if (!writeGroups(sink, inner, level + 1, result, total, progress))
                return false;
        }
        return true;
    }
    return FReader.forEachRow(FQuery.rows(within), [&](const SaleRow& row) {
        SaleRow values;
        QStringList texts;
        for (int column : FColumns) {
            values << row.at(column);
            texts << SaleCellText::format(row.at(column), view.columns.at(column).format);
        }
        sink.row(level, values, texts);
        ++result.rows;
        // Progress runs every 1000 rows. For example, 2500 rows give calls at 1000 and 2000, and
        // run makes the last call. A false return stops forEachRow and cancels the export.
        if (progress && result.rows % 1000 == 0 && !progress(result.rows, total))
            return false;
        return true;
    });
}

SaleExport::Result SaleExport::write(const QString& path, Format format, const std::function<bool(qint64, qint64)>& progress)
{
    const SaleViewDefinition& view = FQuery.definition();
    return run(
        [&]() -> std::unique_ptr<Sink> {
            QList<SaleColumn> columns;
            QList<QByteArray> fields;
            for (int column : FColumns) {
                columns << view.columns.at(column);
                fields << view.columns.at(column).field;
            }
            switch (format) {
            case Format::Spreadsheet:
                return std::make_unique<WorkbookSink>(path, columns, static_cast<int>(FGrouping.size()), FSheetRows);
            case Format::Html:
                return std::make_unique<HtmlSink>(path, view.windowCaption());
            case Format::Xml:
                return std::make_unique<XmlSink>(path, fields);
            case Format::Text:
                break;
            }
            // Text and any other format produce a tab-separated file.
            return std::make_unique<TabFileSink>(path);
        },
        progress);
}

SaleExport::Result SaleExport::writeText(const std::function<void(const QString&)>& put, const std::function<bool(qint64, qint64)>& progress)
{
    // put is captured by reference, which holds because the sink lives only inside this call of
    // run.
    return run([&put]() { return std::make_unique<TabSink>(put); }, progress);
}

SaleExport::Result SaleExport::run(const std::function<std::unique_ptr<Sink>()>& makeSink, const std::function<bool(qint64, qint64)>& progress)
{
    Result result;
    const SaleViewDefinition& view = FQuery.definition();
    QStringList captions;
    for (int column : FColumns)
        captions << view.caption(view.columns.at(column));
    try {
        // The totals are read first: their count is the total that progress reports, and their
        // sums form the footer.
        const SaleSums totals = FReader.totals(FQuery.totals({}));
        // The first progress call comes before any sink exists, so cancelling here never creates a
        // file.
        if (progress && !progress(0, totals.count)) {
            result.cancelled = true;
            return result;
        }
        const std::unique_ptr<Sink> sink = makeSink();
        sink->header(captions);
        if (!writeGroups(*sink, {}, 0, result, totals.count, progress)) {
            result.cancelled = true;
            // rows is reset to 0 because nothing was written.
            result.rows = 0;
            return result; // the sink goes without putting its file in place
        }
        QList<QVariant> values;
        QStringList texts;
        sumsFor(FQuery, FColumns, totals, &values, &texts);
        sink->footer(values, texts);
        // When finish fails, the error is set and written stays false.
        if (!sink->finish(&result.error))
            return result;
        if (progress)
            progress(result.rows, totals.count);
        result.written = true;
    } catch (const std::exception& error) {
        // Exceptions from sink construction land here, as do any from reading or writing.
        result.error = QString::fromUtf8(error.what());
    }
    return result;
}
