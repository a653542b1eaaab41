// Feeds arbitrary bytes to the hotkey editor's layout reader. Whatever the lines hold, the board
// has 112 keys with a page 1 or 2 each, and the board written as a layout and read again gives
// the same key file (the PLU numbers of every key page).
#include "hotkeys/HotkeyLayoutFile.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray content(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const HotkeyBoard board = HotkeyLayoutFile::parse(content);
    const HotkeyKeys::KeyList keys = board.keyList();
    if (keys.size() != HotkeyKeys::Count)
        abort();
    for (const QByteArray& key : keys) {
        if (key.isEmpty() || key.contains('\t') || key.contains('\n') || key.contains('\r'))
            abort();
    }
    const HotkeyBoard again = HotkeyLayoutFile::parse(HotkeyLayoutFile::format(board));
    if (again.keyList() != keys)
        abort();
    return 0;
}
