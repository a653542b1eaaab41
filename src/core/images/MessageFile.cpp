#include "MessageFile.h"

#include "DataText.h"

namespace MessageFile {

namespace {

QByteArrayList groups(const QByteArrayList& lines, qsizetype count, qsizetype size, qsizetype longerThan, qsizetype cutTo)
{
    QByteArrayList messages;
    messages.reserve(count / size);
    for (qsizetype start = 0; start + size <= count; start += size) {
        QByteArray message = lines.mid(start, size).join("\r\n");
        if (message.size() > longerThan)
            message.truncate(cutTo);
        messages.append(message);
    }
    return messages;
}

} // namespace

QByteArrayList fromLines(const QByteArrayList& lines)
{
    const bool longForm = lines.size() >= 2 && lines.last() == QByteArray(1, LongFormMark);
    if (longForm)
        return groups(lines, lines.size() - 1, 16, 1024, 1024);
    return groups(lines, lines.size(), 8, 247, 246);
}

QByteArrayList read(const QString& path)
{
    return fromLines(DataText::readLines(path));
}

} // namespace MessageFile
