/*
 * Turns the security log page a scale returns into text lines, one per event, using the page
 * layout the header describes. The BCD bytes become two-digit numbers, and the event byte is
 * looked up in the two name tables below.
 */
#include "SecurityLog.h"

namespace {

constexpr const char* Functions[] = { "<System function>", "<Account function>", "<Disaccount function>", "<PLU edit function>",
                                      "<Change price function>" };
constexpr const char* Actions[] = { "Lock!", "Clear password!", "Set password!", "Change password!", "Unlock!" };

// Packed BCD: the high nibble is the tens and the low nibble the units, so 0x25 gives 25.
int bcd(char byte)
{
    const auto b = static_cast<unsigned char>(byte);
    return (b >> 4) * 10 + (b & 0x0F);
}

QByteArray twoDigits(char byte)
{
    return QByteArray::number(bcd(byte)).rightJustified(2, '0');
}

} // namespace

namespace SecurityLog {

QList<QByteArray> lines(QByteArrayView page)
{
    if (page.size() < 256)
        return {};
    // The count byte must lie from 0xA0 to 0xA0 + 25; any other value, like a short page, yields
    // no lines at all.
    const auto count = static_cast<unsigned char>(page.at(CountOffset));
    if (count < 0xA0 || count > 0xA0 + MaxEntries)
        return {};
    const int n = count - 0xA0;
    QList<QByteArray> result;
    for (int i = 0; i < n; ++i) {
        // Entries end at byte 253, so with n entries the first starts at 254 − 6·n. For n = 2 they
        // are bytes 242–247 and 248–253, oldest first.
        const QByteArrayView entry = page.sliced(254 - EntrySize * n + EntrySize * i, EntrySize);
        const auto event = static_cast<unsigned char>(entry.at(5));
        // Nibbles 0 to 4 pick from Functions and Actions; a higher nibble (up to 15) gets the
        // numbered text instead of reading past the tables.
        const int function = event >> 4;
        const int action = event & 0x0F;
        // Codes the scale does not document are shown with their number.
        const QByteArray functionText = function < 5 ? QByteArray(Functions[function]) : "<Function " + QByteArray::number(function) + '>';
        const QByteArray actionText = action < 5 ? QByteArray(Actions[action]) : "Action " + QByteArray::number(action) + '!';
        result << twoDigits(entry.at(0)) + '-' + twoDigits(entry.at(1)) + '-' + twoDigits(entry.at(2)) + ' ' + twoDigits(entry.at(3)) + ':'
                      + twoDigits(entry.at(4)) + '\t' + functionText + '\t' + actionText;
    }
    return result;
}

} // namespace SecurityLog
