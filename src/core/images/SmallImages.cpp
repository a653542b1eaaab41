/*
 * Builds two one-record images: the clear command with an all-zero data block, and the user weight
 * unit texts packed into fixed slots of one zeroed block. Unless the settings turn on full code,
 * the unit texts first pass through converted, which maps double-byte characters through the
 * effective LFZK list. Both records go through ImageFile::record with their own command and
 * address.
 */
#include "SmallImages.h"

#include "ImageFile.h"
#include "ImageSettings.h"
#include "ImageTarget.h"
#include "LfzkList.h"

#include <QHash>

namespace SmallImages {

namespace {

constexpr quint8 kClearCommand = 14;
constexpr quint16 kClearAddress = 7;
constexpr quint8 kUnitsCommand = 10;
constexpr quint16 kUnitsAddress = 248;
constexpr int kOwnUnits = 9;
constexpr int kOwnSlot = 14;
constexpr int kOtherSlot = 8;
constexpr int kCurrency = 24;

// Walks the text one byte at a time. A lead byte above 128 with a byte after it forms the
// character lead × 256 + trail. That character becomes lfzkBase + its list position, written high
// byte first, or two spaces when the list lacks it. For example, position 5 with base 0xA000 gives
// 0xA0 then 0x05. A lead byte of 128 or below, or a final lone byte, is copied as it is.
QByteArray converted(const QByteArray& text, const QHash<quint16, qsizetype>& lfzk, quint16 lfzkBase)
{
    QByteArray out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead <= 128 || i + 1 >= text.size()) {
            out += text[i];
            continue;
        }
        const auto character = static_cast<quint16>(lead * 256 + static_cast<unsigned char>(text[i + 1]));
        const auto found = lfzk.constFind(character);
        if (found == lfzk.cend()) {
            out += "  ";
        } else {
            const auto code = static_cast<quint16>(lfzkBase + *found);
            out += static_cast<char>(code >> 8);
            out += static_cast<char>(code & 0xFF);
        }
        // Skips the trail byte already used, so a pair is handled in one pass.
        ++i;
    }
    return out;
}

} // namespace

QByteArray clearAccounts()
{
    return ImageFile::record(kClearCommand, kClearAddress, QByteArray(ImageFile::DataSize, '\0'));
}

QByteArray units(const ImageSettings& settings, const ImageTarget& target, const QList<quint16>& lfzk)
{
    const bool is1024 = target.pluClass == PluClass::Plu1024;
    const qsizetype effective = LfzkList::effectiveLength(lfzk.size(), target.pluClass);
    // Only the first effective entries count, and the first occurrence of a repeated code keeps
    // its position, so a later duplicate never moves a mapping.
    QHash<quint16, qsizetype> positions;
    for (qsizetype i = 0; i < effective; ++i) {
        if (!positions.contains(lfzk[i]))
            positions.insert(lfzk[i], i);
    }
    const quint16 base = is1024 ? 0xA71C : 0xA000;

    QByteArray data(ImageFile::DataSize, '\0');
    for (int i = 0; i < ImageSettings::UserWeightUnitCount; ++i) {
        const QByteArray& text = settings.userWeightUnits[i];
        const QByteArray stored = settings.fullCode ? text : converted(text, positions, base);
        // Texts 0 to 8 sit at multiples of 14 (the last ends at 126); the rest start at 128 in
        // 8-byte slots, e.g. text 24 at 128 + 15 × 8 = 248. Longer texts are cut to the slot and
        // shorter ones leave the zero fill.
        const int offset = i < kOwnUnits ? i * kOwnSlot : 128 + (i - kOwnUnits) * kOtherSlot;
        const int slot = i < kOwnUnits ? kOwnSlot : kOtherSlot;
        std::copy_n(stored.constData(), std::min<qsizetype>(stored.size(), slot), data.data() + offset);
    }
    // Byte 126 lies between the two slot areas and takes the currency text's length as configured,
    // not after conversion, modulo 256.
    data[126] = static_cast<char>(settings.userWeightUnits[kCurrency].size() & 0xFF);
    return ImageFile::record(kUnitsCommand, kUnitsAddress, data);
}

} // namespace SmallImages
