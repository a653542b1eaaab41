/*
 * Splits a message file into messages. Lines are gathered as views into the text, then each run of
 * 8 lines (16 in the long form) is joined with CR LF. The long form is recognised by a lone 0x1C
 * last line, which is not part of any group.
 */
#include "MessageFile.h"

#include "DataText.h"

#include <vector>

namespace MessageFile {

namespace {

using Lines = std::vector<QByteArrayView>;

QByteArrayList groups(const Lines& lines, qsizetype count, qsizetype size, qsizetype longerThan, qsizetype cutTo)
{
    QByteArrayList messages;
    messages.reserve(count / size);
    for (qsizetype start = 0; start + size <= count; start += size) {
        // This is the exact joined size: the lines plus one CR LF between each pair; for example,
        // 8 lines of 10 bytes give 80 + 14 = 94.
        qsizetype length = 2 * (size - 1);
        for (qsizetype i = start; i < start + size; ++i)
            length += lines[size_t(i)].size();
        QByteArray message;
        message.reserve(length);
        for (qsizetype i = start; i < start + size; ++i) {
            if (i > start)
                message += "\r\n";
            message += lines[size_t(i)];
        }
        // In the standard form a 248-byte message is cut to 246, while a 247-byte one is kept
        // whole.
        if (message.size() > longerThan)
            message.truncate(cutTo);
        messages.append(message);
    }
    return messages;
}

QByteArrayList fromViews(const Lines& lines)
{
    const qsizetype count = static_cast<qsizetype>(lines.size());
    // The mark needs at least one other line; a file holding only the mark is read as the standard
    // form.
    const bool longForm = count >= 2 && lines.back() == QByteArrayView(&LongFormMark, 1);
    if (longForm)
        return groups(lines, count - 1, 16, 1024, 1024);
    return groups(lines, count, 8, 247, 246);
}

} // namespace

QByteArrayList fromLines(const QByteArrayList& lines)
{
    return fromViews(Lines(lines.cbegin(), lines.cend()));
}

QByteArrayList fromText(QByteArrayView text)
{
    Lines lines;
    lines.reserve(static_cast<size_t>(text.size() / 16));
    // The views point into text. The messages are copied out before fromText returns, so no view
    // outlives the text.
    DataText::forEachLine(text, [&lines](QByteArrayView line, qint64) { lines.push_back(line); });
    return fromViews(lines);
}

QByteArrayList read(const QString& path)
{
    return fromText(DataText::readFile(path));
}

} // namespace MessageFile
