/*
 * Turns the lines of an ".INFO" file into three fixed 256-byte blocks. Every path starts from
 * three zero blocks and fills only what the lines allow, so missing lines leave zeros. The layout
 * depends on the language code together with the scale kind.
 */
#include "InfoBlocks.h"

#include "DataText.h"
#include "ImageSettings.h"
#include "ImageTarget.h"
#include "SiblingFile.h"

#include <QFile>

namespace InfoBlocks {

namespace {

QByteArray block(const QByteArray& text)
{
    // A 10-byte line gives 10 bytes and 246 zeros; a line longer than 256 bytes is cut.
    QByteArray out = text.left(BlockSize);
    out.append(QByteArray(BlockSize - out.size(), '\0'));
    return out;
}

QByteArray joined(const QByteArrayList& lines, qsizetype from, qsizetype count)
{
    // Lines are joined with CR LF between them, with none after the last.
    return lines.mid(from, count).join("\r\n");
}

} // namespace

Blocks zero()
{
    Blocks blocks;
    for (QByteArray& b : blocks)
        b = QByteArray(BlockSize, '\0');
    return blocks;
}

Blocks fromFile(const QString& infoPath, const ImageSettings& settings, const ImageTarget& target)
{
    // An empty path or absent file is not an error here.
    if (infoPath.isEmpty() || !QFile::exists(infoPath))
        return zero();
    return fromLines(DataText::readLines(infoPath), settings, target);
}

Blocks fromLines(const QByteArrayList& lines, const ImageSettings& settings, const ImageTarget& target)
{
    Blocks blocks = zero();
    const bool byEight = (settings.languageCode == "BRAZIL" || settings.languageCode == "AUSTRALIA")
        && target.scaleKind == "LP";
    if (byEight) {
        for (int k = 0; k < Count; ++k) {
            if (lines.size() >= 8 * (k + 1))
                blocks[k] = block(joined(lines, 8 * k, 8));
        }
        return blocks;
    }
    // Block 0 stays zero in this layout; lines after the third are ignored.
    if (lines.size() >= 1)
        blocks[1] = block(lines[0]);
    if (lines.size() == 2)
        blocks[2] = block(lines[1]);
    else if (lines.size() > 2)
        blocks[2] = block(joined(lines, 1, 2));
    return blocks;
}

QString infoPathFor(const QString& pluPath)
{
    return SiblingFile::withExtension(pluPath, QStringLiteral("INFO"));
}

} // namespace InfoBlocks
