#pragma once

#include "ImageSettings.h"
#include "ImageTarget.h"
#include "InfoBlocks.h"
#include "PluSlot.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QList>

// MES.USR: the messages of a PLU file as 261-byte memory-block records.
class MessageImage
{
public:
    static constexpr int StandardMessages = 197;
    static constexpr int LongerThan = 248; // longer messages take a head and continuation records
    static constexpr int NoLimitMessageBase = 816;

    // codeFor replaces double-byte characters under the Chinese language code (may be empty).
    MessageImage(const ImageSettings& settings, const ImageTarget& target, PluSlot::CodeFor codeFor);

    int effectiveMessageBase() const;

    // From the messages of a ".MSG" file and the information blocks of its ".INFO" file. An empty
    // list writes the 197 blank slots first. A message longer than LongerThan takes a head and
    // continuation records on scales that address messages by index; a scale of 197 messages
    // has no room for them (its low memory holds other data), so there it is written as a short
    // message cut to what a message block holds, and its number goes to shortened().
    QByteArray fromMessages(const QByteArrayList& messages, const InfoBlocks::Blocks& info) const;
    // From the 256-byte texts a ".PLU" file carries: one short record each.
    QByteArray fromPluTexts(const QByteArrayList& texts) const;

    // MAPPED.USR for a class 3 scale: one bit per message of the reported count, set for a text
    // carried in the ".PLU" file whose first seven lines are not all empty.
    QByteArray mappedBitmap(const QByteArrayList& pluTexts) const;

    // The numbers (from 1) of the long messages the last fromMessages cut to one block.
    const QList<int>& shortened() const { return FShortened; }

private:
    void appendShort(QByteArray& image, int index, QByteArrayView text) const;
    void appendLong(QByteArray& image, int index, QByteArrayView text, int& counter) const;

    const ImageSettings& FSettings;
    const ImageTarget& FTarget;
    PluSlot::CodeFor FCodeFor;
    mutable QList<int> FShortened;
};
