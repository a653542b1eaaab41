/*
 * Merges a day's trace codes into the message files that sit beside the selected scales' PLU
 * files. merge groups the selected rows by PLU file and reads each PLU file with its .MSG file. It
 * brings the messages into the sixteen-line long form with toLongForm, then lets mergeInto place
 * each code in the message its PLU names, found through messageNumberOf. A changed file is saved
 * with its closing 0x1C line restored, and the records of every scale that shares it are marked
 * for download. The table is changed here but never saved.
 */
#include "TraceCodeMerge.h"

#include "config/CodePage.h"
#include "config/DataFileError.h"
#include "config/FileRead.h"
#include "images/DataText.h"
#include "images/ImageFile.h"
#include "images/MessageFile.h"
#include "images/SiblingFile.h"
#include "scalelist/TFerrumMachine.h"

#include <QDir>
#include <QFileInfo>

#include <map>
#include <optional>
#include <set>

namespace TraceCodeMerge {

namespace {

// A standard-form message is eight lines; toLongForm pads each one out to LinesPerMessage.
constexpr int StandardLinesPerMessage = 8;
// Zero-based indices into a tab-split PLU line: the third and the fourteenth fields.
constexpr int LfCodeField = 2;
constexpr int MessageNumberField = 13;
// The most messages any scale holds: a larger message number in a PLU file names no message, and
// growing the message file to reach it would take gigabytes.
constexpr int MostMessages = 20000;
// The lone 0x1C line that closes a long-form file. toLongForm strips it and merge appends it again
// before saving.
const QByteArray LongFormLine(1, MessageFile::LongFormMark);

std::optional<int> fieldNumber(const QList<QByteArray>& fields, int index)
{
    // A line too short to hold the field yields no number instead of reading past the list.
    if (index >= fields.size())
        return std::nullopt;
    return DataText::parseInteger(fields.at(index));
}

// The message number of the PLU whose LFCode is lfCode: the PLU line at the trace-code line's own
// position first (files written in PLU order), then every line in order. 0 when none matches.
int messageNumberOf(const QByteArrayList& pluLines, qsizetype position, int lfCode)
{
    // A line matches only when its LFCode field parses and equals lfCode. A match without a
    // readable message number ends the search with 0, which the caller skips.
    const auto numberIfMatches = [&](const QByteArray& line) -> std::optional<int> {
        const QList<QByteArray> fields = line.split('\t');
        if (fieldNumber(fields, LfCodeField) != lfCode)
            return std::nullopt;
        return fieldNumber(fields, MessageNumberField).value_or(0);
    };
    // The position hint is tried first, e.g. the fifth trace code against the fifth PLU line. The
    // full scan runs only when that line is absent or its LFCode differs.
    if (position < pluLines.size()) {
        if (const std::optional<int> number = numberIfMatches(pluLines.at(position)))
            return *number;
    }
    for (const QByteArray& line : pluLines) {
        if (const std::optional<int> number = numberIfMatches(line))
            return *number;
    }
    return 0;
}

bool isBlank(const QByteArray& line)
{
    return DataText::trimmedView(line).isEmpty();
}

// The text of a file as lines; an empty list for a missing file when missingIsEmpty.
std::optional<QByteArrayList> readLines(const QString& path, bool missingIsEmpty, QStringList& problems)
{
    FileRead::Problem problem;
    const std::optional<QByteArray> text = FileRead::readText(path, FileRead::DataLimit, &problem);
    if (text)
        return DataText::splitLines(*text);
    // Only a missing file counts as empty, and only for the .MSG file. Any other read problem, or
    // a missing PLU file, is reported and skips that file.
    if (problem.missing() && missingIsEmpty)
        return QByteArrayList();
    problems.append(problem.message(path));
    return std::nullopt;
}

QByteArray fileText(const QByteArrayList& lines)
{
    QByteArray text;
    // Every line, the last one included, ends with CR LF.
    for (const QByteArray& line : lines)
        text += line + "\r\n";
    return text;
}

} // namespace

QString pluFileOf(const ScaleListSnapshot& list, int row, const QString& workDirectory)
{
    const ScaleRow& texts = list.row(row);
    if (list.PerScaleFiles)
        return TFerrumMachine::perScaleFileName(list.ProgramDirectory, "DPLU", texts.address());
    const QByteArray name = texts.cell(ScaleListLayout::ColPluFile).trimmed();
    if (name.isEmpty())
        return {};
    const QString path = CodePage::toText(name);
    return QDir::isAbsolutePath(path) ? path : QDir(workDirectory).filePath(path);
}

QString messageFileOf(const QString& pluFile)
{
    return SiblingFile::withExtension(pluFile, QStringLiteral("MSG"));
}

QByteArrayList toLongForm(QByteArrayList lines)
{
    // A file that already ends in the 0x1C line is taken as long form and only loses that line.
    if (!lines.isEmpty() && lines.last() == LongFormLine) {
        lines.removeLast();
        return lines;
    }
    QByteArrayList longForm;
    longForm.reserve(lines.size() * 2);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        longForm.append(lines.at(i));
        // For example, 20 standard lines become 8 lines, 8 blanks, 8 lines, 8 blanks, then the
        // last 4 unpadded. mergeInto fills a partial message out to sixteen lines when a code goes
        // there.
        if ((i + 1) % StandardLinesPerMessage == 0) {
            for (int blank = 0; blank < StandardLinesPerMessage; ++blank)
                longForm.append(QByteArray());
        }
    }
    return longForm;
}

bool mergeInto(QByteArrayList& messageLines, const QByteArrayList& pluLines, const QList<TraceCodeFiles::Line>& codes, bool clearEarlierDay)
{
    bool changed = false;
    std::set<int> cleared;
    for (qsizetype position = 0; position < codes.size(); ++position) {
        const TraceCodeFiles::Line& code = codes.at(position);
        // A code whose LFCode is not an integer is skipped.
        const std::optional<int> lfCode = DataText::parseInteger(code.lfCode);
        if (!lfCode)
            continue;
        const int number = messageNumberOf(pluLines, position, *lfCode);
        // Message numbers are 1-based. 0 (no matching PLU, or no number) and anything above
        // MostMessages are passed over.
        if (number <= 0 || number > MostMessages)
            continue;
        const qsizetype first = qsizetype(number - 1) * LinesPerMessage;
        const qsizetype end = first + LinesPerMessage;
        // Growing the list to the message's end lets a code go into a message the file did not yet
        // reach.
        while (messageLines.size() < end)
            messageLines.append(QByteArray());
        // Codes of an earlier day leave the message once, before today's first code; today's
        // codes that follow are kept.
        if (clearEarlierDay && cleared.insert(number).second) {
            for (qsizetype i = first; i < end; ++i) {
                // Any line containing the mark is emptied, not only lines that start with it.
                if (messageLines.at(i).contains(CodeMark)) {
                    messageLines[i].clear();
                    changed = true;
                }
            }
        }
        const QByteArray line = CodeMark + code.code;
        bool present = false;
        qsizetype blank = -1;
        // One pass looks both for the same code and for the first blank or whitespace-only line,
        // and stops once the code is found.
        for (qsizetype i = first; i < end && !present; ++i) {
            present = messageLines.at(i) == line;
            if (blank < 0 && isBlank(messageLines.at(i)))
                blank = i;
        }
        // A message whose sixteen lines are all used keeps its lines; the code is dropped and no
        // problem is reported.
        if (present || blank < 0)
            continue;
        messageLines[blank] = line;
        changed = true;
    }
    return changed;
}

Result merge(const ScaleListSnapshot& list, const QString& workDirectory, const QList<TraceCodeFiles::Line>& codes, TraceCodeTable& table,
             const QDateTime& now)
{
    Result result;
    // The scales of each PLU file, in row order of the file's first row.
    std::map<QString, QList<QByteArray>> scalesOf;
    QStringList files;
    for (int row = 1; row <= ScaleListLayout::RowCount; ++row) {
        const ScaleRow& texts = list.row(row);
        if (!texts.selected() || !texts.hasAddress())
            continue;
        const QString plu = pluFileOf(list, row, workDirectory);
        if (plu.isEmpty())
            continue;
        // ensure runs before the existence check, so a scale whose PLU file is named but missing
        // still gets a record; a row naming no PLU file gets none.
        table.ensure(texts.address());
        if (!QFileInfo(plu).isFile())
            continue;
        // Keyed by absolute path. files keeps the first-seen order, so the files merge in row
        // order.
        const QString key = QFileInfo(plu).absoluteFilePath();
        if (!scalesOf.count(key))
            files.append(key);
        scalesOf[key].append(texts.address());
    }

    for (const QString& plu : files) {
        const QList<QByteArray>& scales = scalesOf[plu];
        const std::optional<QByteArrayList> pluLines = readLines(plu, false, result.problems);
        if (!pluLines)
            continue;
        const QString messageFile = messageFileOf(plu);
        const std::optional<QByteArrayList> messageLines = readLines(messageFile, true, result.problems);
        if (!messageLines)
            continue;
        // The file took codes today already when any of its scales says so.
        bool refreshedToday = false;
        for (const QByteArray& scale : scales) {
            // find cannot come back empty here: every scale in scalesOf got a record from ensure
            // above.
            const TraceCodeRecord* record = table.find(scale);
            // For example, if two scales share a file and one was refreshed today, earlier-day
            // codes are not cleared again, so today's codes from earlier files stay.
            refreshedToday = refreshedToday || (record->RefreshDate.isValid() && record->RefreshDate.date() == now.date());
        }
        QByteArrayList merged = toLongForm(*messageLines);
        // No change means the codes were already there or had nowhere to go. The scales still
        // count as handled, and the file and the records are left as they are.
        if (!mergeInto(merged, *pluLines, codes, !refreshedToday)) {
            result.handled += static_cast<int>(scales.size());
            continue;
        }
        merged.append(LongFormLine);
        try {
            // Saved before any record changes, so a failed save leaves the scales' records and
            // counts as they were. Its reported problem then keeps the day's file for the next
            // tick.
            ImageFile::save(messageFile, fileText(merged));
        } catch (const DataFileError& error) {
            result.problems.append(error.message());
            continue;
        }
        for (const QByteArray& scale : scales) {
            TraceCodeRecord& record = table.ensure(scale);
            record.IsNewMsg = true;
            record.IsDownloadSucc = false;
            record.RefreshDate = now;
            // Cleared so the record shows no download of these new messages yet.
            record.DownloadDate = QDateTime();
        }
        result.handled += static_cast<int>(scales.size());
        result.changed += static_cast<int>(scales.size());
    }
    return result;
}

} // namespace TraceCodeMerge
