/*
 * Turns messages and info blocks into a scale image of records that carry 256-byte blocks. The
 * constructor keeps the code mapping only under Chinese settings. fromMessages writes each message
 * as one block, or as a head plus continuation records numbered by a running counter; it then
 * appends the info blocks. fromPluTexts writes PLU message texts, and mappedBitmap marks which of
 * them have text in their first seven lines.
 */
#include "MessageImage.h"

#include "ImageFile.h"
#include "MessageBlock.h"

#include "config/TextRules.h"

namespace {

constexpr quint8 kStandardCommand = 2;
constexpr quint8 kExtendedCommand = 98;
constexpr quint8 kContinuationCommand = 121;
// The first continuation record has a 6-byte header, so 6 + 250 fills one 256-byte block.
constexpr int kFirstContinuationText = 250;

// The text of a 256-byte block up to its first zero byte.
QByteArrayView untilZero(QByteArrayView block)
{
    const qsizetype end = block.indexOf('\0');
    // A block with no zero byte is taken whole.
    return end < 0 ? block : block.first(end);
}

} // namespace

MessageImage::MessageImage(const ImageSettings& settings, const ImageTarget& target, PluSlot::CodeFor codeFor)
    : FSettings(settings)
    , FTarget(target)
    , FCodeFor(settings.chinese() ? std::move(codeFor) : PluSlot::CodeFor())
{
}

int MessageImage::effectiveMessageBase() const
{
    // Under the NoLimit class a fixed base replaces the memory map's MessageBase.
    return FTarget.pluClass == PluClass::NoLimit ? NoLimitMessageBase : FSettings.address.MessageBase;
}

void MessageImage::appendShort(QByteArray& image, int index, QByteArrayView text) const
{
    const QByteArray block = MessageBlock::layout(text, FCodeFor);
    // Extended records are addressed by message index alone; standard records by base + index.
    if (FTarget.extendedMessages())
        ImageFile::appendRecord(image, kExtendedCommand, static_cast<quint16>(index), block);
    else
        ImageFile::appendRecord(image, kStandardCommand, static_cast<quint16>(effectiveMessageBase() + index), block);
}

void MessageImage::appendLong(QByteArray& image, int index, QByteArrayView text, int& counter) const
{
    const bool extended = FTarget.extendedMessages();
    const QByteArray coded = MessageBlock::toScaleCodes(text, FCodeFor);
    QByteArray head(MessageBlock::Size, '\0');
    // The head holds the 1-based message number in bytes 2-3 and the counter of its first
    // continuation in bytes 4-5, both low byte first, with 1 in byte 6.
    head[2] = static_cast<char>((index + 1) & 0xFF);
    head[3] = static_cast<char>(((index + 1) >> 8) & 0xFF);
    head[4] = static_cast<char>(counter & 0xFF);
    head[5] = static_cast<char>((counter >> 8) & 0xFF);
    head[6] = 1;
    ImageFile::appendRecord(image, extended ? kExtendedCommand : kStandardCommand, static_cast<quint16>(index), head);

    const quint8 command = extended ? kContinuationCommand : kStandardCommand;
    QByteArray first(6, '\0');
    // The first continuation holds the coded length in bytes 0-1 and 6 in byte 4, then up to 250
    // text bytes; later records take 256 bytes each. For example, 600 coded bytes give 250 + 256 +
    // 94: three records, with the counter advanced by 3.
    first[0] = static_cast<char>(coded.size() & 0xFF);
    first[1] = static_cast<char>((coded.size() >> 8) & 0xFF);
    first[4] = 6;
    first += coded.first(std::min<qsizetype>(coded.size(), kFirstContinuationText));
    ImageFile::appendRecord(image, command, static_cast<quint16>(counter++), first);
    for (qsizetype at = kFirstContinuationText; at < coded.size(); at += MessageBlock::Size)
        ImageFile::appendRecord(image, command, static_cast<quint16>(counter++), coded.mid(at, MessageBlock::Size));
}

QByteArray MessageImage::fromMessages(const QByteArrayList& messages, const InfoBlocks::Blocks& info) const
{
    QByteArray image;
    if (messages.isEmpty()) {
        // With no messages, one record per standard slot is written first: command 98, the slot in
        // byte 1, zero in byte 2, and 0xFF in every other byte.
        QByteArray blank(ImageFile::RecordSize, char(0xFF));
        blank[0] = static_cast<char>(kExtendedCommand);
        for (int slot = 0; slot < StandardMessages; ++slot) {
            blank[1] = static_cast<char>(slot);
            blank[2] = 0;
            image += blank;
        }
    }
    const bool extended = FTarget.extendedMessages();
    const qsizetype count = std::max<qsizetype>(messages.size(), StandardMessages);
    int counter = 0;
    FShortened.clear();
    for (qsizetype i = 0; i < count; ++i) {
        // Without extended messages only the first StandardMessages are written; the rest are
        // dropped.
        if (!extended && i >= StandardMessages)
            break;
        const QByteArray message = i < messages.size() ? TextRules::trimmed(messages[i]) : QByteArray();
        if (message.isEmpty())
            continue;
        // A long message on a target without extended messages is cut to one block by layout, and
        // its 1-based number is recorded in FShortened.
        if (message.size() > LongerThan && extended) {
            appendLong(image, static_cast<int>(i), message, counter);
        } else {
            if (message.size() > LongerThan)
                FShortened.append(static_cast<int>(i) + 1);
            appendShort(image, static_cast<int>(i), message);
        }
    }
    // Info block 0 is written only for Brazil settings on scale kind "LP". Block k goes at the
    // message base + 197 + k.
    const bool withFirstBlock = FSettings.languageCode == "BRAZIL" && FTarget.scaleKind == "LP";
    for (int k = withFirstBlock ? 0 : 1; k < InfoBlocks::Count; ++k) {
        ImageFile::appendRecord(image, kStandardCommand, static_cast<quint16>(effectiveMessageBase() + 197 + k),
                                MessageBlock::layout(untilZero(info[k]), FCodeFor));
    }
    return image;
}

QByteArray MessageImage::fromPluTexts(const QByteArrayList& texts) const
{
    // By index means command 98 with the plain index and no count limit; otherwise texts beyond
    // StandardMessages are not written.
    const bool byIndex = FTarget.messageClass == 1 || FTarget.messageClass == 2 || FTarget.messageClass == 3
        || FTarget.messageCountReported;
    QByteArray image;
    for (qsizetype j = 0; j < texts.size(); ++j) {
        const QByteArray block = MessageBlock::layout(untilZero(texts[j]), FCodeFor);
        if (byIndex)
            ImageFile::appendRecord(image, kExtendedCommand, static_cast<quint16>(j), block);
        else if (j < StandardMessages)
            ImageFile::appendRecord(image, kStandardCommand, static_cast<quint16>(effectiveMessageBase() + j), block);
    }
    return image;
}

QByteArray MessageImage::mappedBitmap(const QByteArrayList& pluTexts) const
{
    QByteArray bitmap(FTarget.messageCount > 0 ? FTarget.messageCount : 0, '\0');
    // One bit per PLU text, the most significant bit first. Texts beyond messageCount × 8 are
    // ignored, and a count of zero or below gives an empty bitmap.
    const qsizetype messages = std::min<qsizetype>(pluTexts.size(), bitmap.size() * 8);
    for (qsizetype j = 0; j < messages; ++j) {
        const QByteArrayView text = untilZero(pluTexts[j]);
        bool blankStart = true;
        qsizetype at = 0;
        for (int line = 0; line < 7 && blankStart; ++line) {
            const qsizetype end = text.indexOf("\r\n", at);
            const qsizetype lineEnd = end < 0 ? text.size() : end;
            blankStart = lineEnd == at;
            at = end < 0 ? text.size() : end + 2;
        }
        if (!blankStart)
            bitmap[j / 8] = static_cast<char>(bitmap[j / 8] | (0x80 >> (j % 8)));
    }
    return bitmap;
}
