/*
 * Reads the LFZK character list from LFZK.DAT or LFZKFULL.DAT in the program folder and turns its
 * bytes into two-byte codes. It also formats the reference line for one character. load chains
 * path, a size-limited read and parse; referenceLine takes either the list or a position already
 * found.
 */
#include "LfzkList.h"

#include "ImageSettings.h"

#include "config/FileNames.h"
#include "config/FileRead.h"

#include <cstdio>

namespace LfzkList {

qsizetype effectiveLength(qsizetype listLength, PluClass pluClass)
{
    // For example, a 2000-character list gives 1500 on a 1024-PLU scale and stays 2000 on any
    // other class.
    return pluClass == PluClass::Plu1024 ? std::min<qsizetype>(listLength, Limit1024) : listLength;
}

QList<quint16> parse(QByteArrayView bytes)
{
    QList<quint16> list;
    list.reserve(bytes.size() / 2);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto first = static_cast<unsigned char>(bytes[i]);
        // A lead byte in the last position has no second byte and is dropped. A byte of exactly
        // 128 counts as single-byte and is skipped.
        if (first <= 128 || i + 1 >= bytes.size())
            continue;
        list.append(static_cast<quint16>(first * 256 + static_cast<unsigned char>(bytes[i + 1])));
        ++i;
    }
    return list;
}

QString path(const ImageSettings& settings)
{
    return FileNames::findNoCase(settings.programFolder, settings.fullCode ? QStringLiteral("LFZKFULL.DAT") : QStringLiteral("LFZK.DAT"));
}

QList<quint16> load(const ImageSettings& settings)
{
    const std::optional<QByteArray> bytes = FileRead::read(path(settings), FileRead::ImageLimit);
    return bytes ? parse(*bytes) : QList<quint16>();
}

QByteArray referenceLine(quint16 character, const QList<quint16>& list, bool fullCode)
{
    return referenceLine(character, list.indexOf(character), fullCode);
}

QByteArray referenceLine(quint16 character, qsizetype position, bool fullCode)
{
    QByteArray line;
    line += static_cast<char>(character >> 8);
    line += static_cast<char>(character & 0xFF);
    if (position < 0)
        return line + "????";
    char number[32];
    if (fullCode)
        std::snprintf(number, sizeof number, "%2.2d%2.2d", (character >> 8) - 160, (character & 0xFF) - 160);
    else
        std::snprintf(number, sizeof number, "%4.4d", static_cast<int>(position));
    return line + number;
}

} // namespace LfzkList
