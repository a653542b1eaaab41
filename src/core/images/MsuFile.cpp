/*
 * Builds the message update file from an ".ini" section and turns such a file into its update
 * image. fromIni writes nine-line groups, a key line and eight text lines. image reads those
 * groups back, cuts lines and the group count to the file limits, and lays out each numbered group
 * through MessageBlock::layout into one record.
 */
#include "MsuFile.h"

#include "DataText.h"
#include "ImageBuildError.h"
#include "ImageFile.h"
#include "ImageSettings.h"
#include "ImageTarget.h"
#include "MessageBlock.h"

#include "config/CodePage.h"
#include "config/IniFile.h"
#include "config/TextRules.h"

namespace MsuFile {

namespace {

constexpr quint8 kUpdateCommand = 115;
constexpr int kStandardMessages = 197;

// Drops every span from '<' to the next '>': "a<b>c" gives "ac". A '<' with no closing '>' drops
// the rest of the text.
QByteArray withoutTags(QByteArray text)
{
    QByteArray out;
    qsizetype i = 0;
    while (i < text.size()) {
        if (text[i] != '<') {
            out += text[i++];
            continue;
        }
        const qsizetype close = text.indexOf('>', i);
        i = close < 0 ? text.size() : close + 1;
    }
    return out;
}

// Matching runs on a lowered copy at the same index, so "<BR>" and "<Br>" also start a new line.
QByteArray breaksToLines(const QByteArray& value)
{
    QByteArray out;
    const QByteArray lower = TextRules::asciiLower(value);
    qsizetype i = 0;
    while (i < value.size()) {
        if (lower.sliced(i).startsWith("<br>")) {
            out += "\r\n";
            i += 4;
        } else {
            out += value[i++];
        }
    }
    return out;
}

} // namespace

void fromIni(const QString& iniPath, const QString& msuPath)
{
    const IniFile ini(iniPath);
    QByteArrayList lines;
    for (const QByteArray& key : ini.keyNames("extra_text_ex")) {
        // Breaks become CRLF before tags are stripped; in the other order "<br>" would be removed
        // as an ordinary tag.
        const QByteArray text = withoutTags(breaksToLines(ini.readString("extra_text_ex", key)));
        QByteArrayList parts = text.split('\n');
        for (QByteArray& part : parts) {
            if (part.endsWith('\r'))
                part.chop(1);
        }
        lines.append(key);
        // A value of more than eight lines loses the rest; a shorter one is padded with empty
        // lines so every group stays nine lines.
        for (int n = 0; n < 8; ++n)
            lines.append(n < parts.size() ? parts[n] : QByteArray());
    }
    ImageFile::save(msuPath, DataText::joinLines(lines));
}

QByteArray image(const QString& msuPath, const ImageSettings& settings, const ImageTarget& target,
                 const PluSlot::CodeFor& codeFor)
{
    QByteArrayList lines = DataText::readLines(msuPath);
    if (lines.size() > MaxLines)
        lines.resize(MaxLines);
    for (QByteArray& line : lines)
        line = CodePage::cutBytes(line, MaxLineLength);
    // Pads the last group to nine lines, so the eight-line read below never runs past the end.
    while (lines.size() % GroupLines != 0)
        lines.append(QByteArray());

    const PluSlot::CodeFor noCodes;
    // On classes 0 and 3 the limit is on group position, not on message number: group 198 is
    // dropped even if it is numbered 5.
    const bool standard = target.messageClass == 0 || target.messageClass == 3;
    QByteArray out;
    for (qsizetype g = 0; g * GroupLines < lines.size(); ++g) {
        if (standard && g >= kStandardMessages)
            break;
        const qsizetype first = g * GroupLines;
        const int number = TextRules::toIntDef(TextRules::trimmed(lines[first]), 0);
        // A number line that is empty, not numeric or at most 0 skips its whole group.
        if (number <= 0)
            continue;
        if (number > 65536)
            throw ImageBuildError(msuPath, first + 1, "sMessageNumberRange", lines[first]);
        QByteArray message = lines.mid(first + 1, 8).join("\r\n");
        // A message of 248 bytes or more is cut to 246; one of exactly 247 is kept whole.
        if (message.size() > 247)
            message.truncate(246);
        // The address is number − 1, so message 1 goes to address 0 and message 65536 to 65535,
        // the top of the 16-bit range.
        ImageFile::appendRecord(out, kUpdateCommand, static_cast<quint16>(number - 1),
                                MessageBlock::layout(message, settings.chinese() ? codeFor : noCodes));
    }
    return out;
}

} // namespace MsuFile
