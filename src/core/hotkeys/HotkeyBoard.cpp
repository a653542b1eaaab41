/*
 * Holds the editor's 112 two-page keys and maps them to and from the 224-line key list.
 * showKeyFile places PLUs by key-file line, autoLayout by list position and importPluHotkeys by
 * each PLU's hotkey, all through placePlu. keyList writes the first pages of all keys, then the
 * second pages.
 */
#include "HotkeyBoard.h"

#include "images/DataText.h"

#include <QHash>

void KeyPage::clear()
{
    pluNumber.clear();
    name.clear();
    price = 0;
    // The background returns to the default of a fresh page; the font is kept.
    background = KeyPage().background;
}

void HotkeyBoard::reset()
{
    FKeys.fill(HotkeyKey());
}

void HotkeyBoard::placePlu(int index, int page, const HotkeyPlu& plu)
{
    HotkeyKey& k = key(index);
    KeyPage& p = k.pages[static_cast<size_t>(page)];
    p.pluNumber = plu.number;
    p.name = plu.name;
    p.price = plu.price;
    k.isUse = true;
    // Placing a PLU on the second page also switches that page on for the key.
    if (page == 1)
        k.isUseSecond = true;
}

void HotkeyBoard::clear(int index, int page)
{
    HotkeyKey& k = key(index);
    for (int p = 0; p < 2; ++p) {
        // A negative page clears both pages; 0 or 1 clears only that one.
        if (page < 0 || page == p)
            k.pages[static_cast<size_t>(p)].clear();
    }
}

void HotkeyBoard::showKeyFile(const HotkeyKeys::KeyList& keys, QList<HotkeyPlu>& plus)
{
    QHash<QByteArray, qsizetype> byNumber;
    // When several PLUs share a number, the later one replaces the earlier in the index, so it is
    // the one placed.
    for (qsizetype i = 0; i < plus.size(); ++i)
        byNumber.insert(plus[i].number, i);
    for (int line = 0; line < HotkeyKeys::Count && line < keys.size(); ++line) {
        if (HotkeyKeys::pluNumberOf(keys[line]) <= 0)
            continue;
        // The trimmed line is matched as text against PLU numbers, so " 12" finds "12".
        const auto found = byNumber.constFind(keys[line].trimmed());
        if (found == byNumber.cend())
            continue;
        HotkeyPlu& plu = plus[*found];
        plu.hotkey = line + 1;
        placePlu(line % Keys, line < Keys ? 0 : 1, plu);
    }
}

void HotkeyBoard::autoLayout(const QList<HotkeyPlu>& plus)
{
    reset();
    for (qsizetype n = 0; n < plus.size(); ++n)
        placePlu(static_cast<int>(n % Keys), n < Keys ? 0 : 1, plus[n]);
}

void HotkeyBoard::importPluHotkeys(const QList<HotkeyPlu>& plus)
{
    reset();
    for (const HotkeyPlu& plu : plus) {
        if (plu.hotkey < 1 || plu.hotkey > HotkeyKeys::Count)
            continue;
        const int index = (plu.hotkey - 1) % Keys;
        const int page = plu.hotkey <= Keys ? 0 : 1;
        if (!key(index).pages[static_cast<size_t>(page)].name.isEmpty())
            continue;
        placePlu(index, page, plu);
    }
}

HotkeyKeys::KeyList HotkeyBoard::keyList() const
{
    HotkeyKeys::KeyList keys;
    for (int page = 0; page < 2; ++page) {
        for (const HotkeyKey& k : FKeys) {
            const QByteArray& number = k.pages[static_cast<size_t>(page)].pluNumber;
            // A page without a PLU writes "-1", so the list always has 224 lines.
            keys.append(number.isEmpty() ? QByteArrayLiteral("-1") : number);
        }
    }
    return keys;
}

QByteArray HotkeyBoard::keyFileText() const
{
    return DataText::joinLines(keyList());
}
