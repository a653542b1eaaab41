/*
 * Reads and writes scale list files. read loads at most MaximumFileSize bytes and hands them to
 * parse, which splits them into numbered lines and skips blank ones. parse keeps up to RowCount
 * lines and refuses a file when a line holds an over-long text or a NUL byte. formatLine builds
 * one tab-separated line per machine, and write stores the whole text in one step.
 */
#include "ScaleListFile.h"

#include "ScaleListLayout.h"
#include "config/CodePage.h"
#include "config/FileRead.h"
#include "config/LanguageTable.h"

#include <QSaveFile>

#include <algorithm>

namespace ScaleListFile {

namespace {

bool isBlankLine(QByteArrayView line)
{
    // A line made only of spaces, tabs or other bytes up to 0x20 counts as blank.
    return std::all_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) <= 0x20; });
}

// The length of the longest of the texts that fill columns 1..11.
qsizetype longestText(QByteArrayView line)
{
    qsizetype longest = 0;
    qsizetype start = 0;
    // Only the first TextColumnCount fields are measured; fields after them, such as the row
    // number, do not count. Example: "ab\tcdef" gives 4. A trailing tab gives an empty last field,
    // since start then equals the size.
    for (int field = 0; field < ScaleListLayout::TextColumnCount && start <= line.size(); ++field) {
        qsizetype tab = line.indexOf('\t', start);
        if (tab < 0)
            tab = line.size();
        longest = std::max(longest, tab - start);
        start = tab + 1;
    }
    return longest;
}

bool hasByteOrderMark(QByteArrayView bytes)
{
    return bytes.startsWith("\xEF\xBB\xBF") || bytes.startsWith("\xFF\xFE");
}

ScaleListError makeError(const QString& fileName, int line, const char* key, const QString& detail = {})
{
    return ScaleListError { fileName, line, key, detail };
}

void appendField(QByteArray& out, QByteArrayView text)
{
    // Tabs, line breaks and NUL bytes become spaces, so a cell can neither split a field nor end
    // the line.
    for (char c : text)
        out.append(c == '\t' || c == '\r' || c == '\n' || c == '\0' ? ' ' : c);
    out.append('\t');
}

} // namespace

bool parse(QByteArrayView bytes, const QString& fileName, Content& content, ScaleListError& error)
{
    content = Content();
    QByteArray converted;
    QByteArrayView text = bytes;
    // After a UTF-8 or UTF-16LE byte order mark the file is decoded and converted back to
    // code-page bytes, so the lines below are always in the code page.
    if (hasByteOrderMark(bytes)) {
        converted = CodePage::fromText(CodePage::decodeFile(bytes));
        text = converted;
    }

    int number = 0;
    qsizetype pos = 0;
    const qsizetype size = text.size();
    while (pos < size) {
        qsizetype end = pos;
        while (end < size && text[end] != '\r' && text[end] != '\n')
            ++end;
        const QByteArrayView line = text.sliced(pos, end - pos);
        ++number;
        pos = end;
        if (pos < size)
            pos += (text[pos] == '\r' && pos + 1 < size && text[pos + 1] == '\n') ? 2 : 1;

        if (isBlankLine(line))
            continue;
        // A non-blank line beyond RowCount is not read; MoreLines tells the caller that the file
        // was cut.
        if (content.Lines.size() == ScaleListLayout::RowCount) {
            content.MoreLines = true;
            break;
        }
        if (const qsizetype longest = longestText(line); longest > MaximumTextLength) {
            error = makeError(fileName, number, TextTooLongKey, QString::number(longest));
            return false;
        }
        if (line.contains('\0')) {
            error = makeError(fileName, number, NotTextKey);
            return false;
        }
        content.Lines.append(Line { number, line.toByteArray() });
    }
    return true;
}

bool read(const QString& fileName, Content& content, ScaleListError& error)
{
    FileRead::Problem problem;
    const std::optional<QByteArray> bytes = FileRead::read(fileName, MaximumFileSize, &problem);
    if (!bytes) {
        // For a file that is not a regular file, the reason text is put in front of the detail.
        if (problem.key == FileRead::TooLargeKey)
            error = makeError(fileName, 0, TooLargeKey);
        else if (problem.key == FileRead::NotRegularKey)
            error = makeError(fileName, 0, OpenErrorKey, GetLangText(problem.key) + QStringLiteral(": ") + problem.detail);
        else
            error = makeError(fileName, 0, OpenErrorKey, problem.detail);
        return false;
    }
    return parse(*bytes, fileName, content, error);
}

QByteArray formatLine(const TFerrumMachine& machine)
{
    QByteArray line;
    for (const QByteArray& text : machine.Columns.Cells)
        appendField(line, text);
    appendField(line, machine.RowNo);
    // Tasks must not be empty; only the first task's enabled flag and start time are stored.
    const TFerrumTask& first = machine.Tasks.front();
    appendField(line, QByteArray::number(first.Enabled));
    appendField(line, first.Start.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toLatin1());
    line.append("\r\n");
    return line;
}

bool write(const QString& fileName, const QByteArray& bytes, ScaleListError& error)
{
    QSaveFile file(fileName);
    // QSaveFile replaces the file only on commit, so a failed write leaves the old file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        error = makeError(fileName, 0, SaveErrorKey, file.errorString());
        return false;
    }
    return true;
}

} // namespace ScaleListFile
