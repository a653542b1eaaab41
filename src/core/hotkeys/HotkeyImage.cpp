/*
 * Builds the bytes of Hotkey.hex from a 224-entry key list. keyBytes packs a run of keys three
 * bytes each and rejects numbers too large for three bytes. build joins the groups with four zero
 * bytes after each of the first two, then writes either three consecutive pages (no-limit scales)
 * or one or two fixed pages.
 */
#include "HotkeyImage.h"

#include "config/DataFileError.h"
#include "images/Bcd.h"
#include "images/ImageFile.h"

namespace HotkeyImage {

namespace {

constexpr quint8 WriteCommand = 0x02;
constexpr int KeySize = 3;
constexpr int KeysPerGroup = 84;
constexpr int GroupGap = 4;
// The largest value three bytes can hold.
constexpr qint64 LargestPlu = 0xFFFFFF;
constexpr quint16 NoLimitFirstPage = 0x03F8;
constexpr int NoLimitPages = 3;
constexpr quint16 FirstGroupPage = 0x01FD;
constexpr quint16 SecondGroupPage = 0x00FD;

// Keys first..last (from 1) one after another.
QByteArray keyBytes(const HotkeyKeys::KeyList& keys, int first, int last, int lfcodeLen, const QString& source)
{
    QByteArray bytes((last - first + 1) * KeySize, '\0');
    for (int k = first; k <= last; ++k) {
        // Keys beyond the list read as empty and are written as PLU 0.
        const qint64 plu = HotkeyKeys::pluNumberOf(keys.value(k - 1));
        if (plu > LargestPlu)
            throw DataFileError(source, k, "sHotkeyPluTooLarge", keys.value(k - 1));
        Bcd::putLfCode(bytes.data() + (k - first) * KeySize, static_cast<qint32>(plu), lfcodeLen);
    }
    return bytes;
}

bool anyPlu(const HotkeyKeys::KeyList& keys, int first, int last)
{
    for (int k = first; k <= last; ++k)
        if (HotkeyKeys::pluNumberOf(keys.value(k - 1)) > 0)
            return true;
    return false;
}

} // namespace

QByteArray build(const HotkeyKeys::KeyList& keys, PluClass pluClass, int lfcodeLen, const QString& source)
{
    const QByteArray gap(GroupGap, '\0');
    // Each of the first two groups is 84 × 3 + 4 = 256 bytes.
    const QByteArray first = keyBytes(keys, 1, KeysPerGroup, lfcodeLen, source) + gap;
    const QByteArray second = keyBytes(keys, KeysPerGroup + 1, 2 * KeysPerGroup, lfcodeLen, source) + gap;
    QByteArray image;
    if (pluClass == PluClass::NoLimit) {
        // 256 + 256 + 56 × 3 = 680 bytes, then zero-filled or cut to exactly three pages of record
        // data.
        QByteArray stream = first + second + keyBytes(keys, 2 * KeysPerGroup + 1, HotkeyKeys::Count, lfcodeLen, source);
        stream.resize(NoLimitPages * ImageFile::DataSize, '\0');
        for (int page = 0; page < NoLimitPages; ++page)
            ImageFile::appendRecord(image, WriteCommand, static_cast<quint16>(NoLimitFirstPage + page),
                                    QByteArrayView(stream).sliced(page * ImageFile::DataSize, ImageFile::DataSize));
        return image;
    }
    ImageFile::appendRecord(image, WriteCommand, FirstGroupPage, first);
    // The second page is sent only when one of keys 85..168 names a PLU above 0.
    if (anyPlu(keys, KeysPerGroup + 1, 2 * KeysPerGroup))
        ImageFile::appendRecord(image, WriteCommand, SecondGroupPage, second);
    return image;
}

} // namespace HotkeyImage
