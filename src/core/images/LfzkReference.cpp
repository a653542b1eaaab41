/*
 * Answers LFZK lookups for characters. The constructor indexes the first position of each code
 * once, so line, lines and entries format through LfzkList::referenceLine without searching the
 * list again. encode and decode pick the code page used for list text, and saveLines writes the
 * lines to a file.
 */
#include "LfzkReference.h"

#include "DataText.h"
#include "ImageFile.h"
#include "LfzkList.h"

#include "config/CodePage.h"

#include <QDir>

LfzkReference::LfzkReference(QList<quint16> list, bool fullCode)
    : FList(std::move(list))
    , FFullCode(fullCode)
{
    FPosition.reserve(FList.size());
    for (qsizetype i = 0; i < FList.size(); ++i) {
        // Only the first occurrence is kept, so a duplicated character reports its earliest
        // position, the same as list.indexOf.
        if (!FPosition.contains(FList[i]))
            FPosition.insert(FList[i], i);
    }
}

QByteArray LfzkReference::line(quint16 character) const
{
    return LfzkList::referenceLine(character, FPosition.value(character, -1), FFullCode);
}

QByteArrayList LfzkReference::lines(QByteArrayView text) const
{
    QByteArrayList result;
    // The loop stops one byte short of the end, so a trailing lead byte gives no line; for
    // example, bytes B0 A1 41 give one line and 41 is skipped.
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        const auto first = static_cast<unsigned char>(text[i]);
        if (first <= 128)
            continue;
        result.append(line(static_cast<quint16>(first * 256 + static_cast<unsigned char>(text[i + 1]))));
        ++i;
    }
    return result;
}

QByteArrayList LfzkReference::entries() const
{
    QByteArrayList result;
    result.reserve(FList.size());
    // A duplicated character appears once per occurrence, and each of those lines carries its
    // first position.
    for (quint16 character : FList)
        result.append(line(character));
    return result;
}

QByteArray LfzkReference::encode(QStringView text)
{
    return CodePage::isDoubleByte() ? CodePage::fromText(text) : CodePage::textToGbk(text);
}

QString LfzkReference::decode(QByteArrayView bytes)
{
    return CodePage::isDoubleByte() ? CodePage::toText(bytes) : CodePage::gbkToText(bytes);
}

QString LfzkReference::saveLines(const QString& folder, const QByteArrayList& lines)
{
    const QString path = QDir(folder).filePath(QStringLiteral("NONAME.TXT"));
    ImageFile::save(path, DataText::joinLines(lines));
    return path;
}
