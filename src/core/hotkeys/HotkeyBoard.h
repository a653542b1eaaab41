#pragma once

#include "HotkeyKeys.h"

#include <QByteArray>
#include <QList>
#include <QRgb>
#include <QString>

#include <array>

// A PLU that can go on a key: from the row's PLU file, with the hotkey the key file gives it.
struct HotkeyPlu {
    QByteArray number; // the PLU number as text
    QByteArray name; // at most 36 characters
    double price = 0; // in currency units
    QByteArray priceText; // the price as the editor shows it ("12.50")
    int hotkey = -1; // 1..224 from the key file, -1 for none
};

// The font of a key page's text.
struct KeyFont {
    enum Style { Bold = 1, Italic = 2, Underline = 4, StrikeOut = 8 };
    QByteArray name = "MS Sans Serif";
    int size = 8; // points
    int style = 0; // Style bits
    QRgb color = qRgb(0, 0, 0);
    bool operator==(const KeyFont&) const = default;
};

// One page of a key: the PLU it calls and how its text looks.
struct KeyPage {
    QByteArray pluNumber;
    QByteArray name;
    double price = 0;
    QRgb background = qRgb(255, 255, 255);
    KeyFont font;

    bool hasPlu() const { return !pluNumber.isEmpty(); }
    // Empties the PLU and resets the background.
    void clear();
    bool operator==(const KeyPage&) const = default;
};

// One of the 112 keys of a scale's keyboard: a first page and, with isUseSecond, a second one.
struct HotkeyKey {
    static constexpr QRgb DefaultFrameColor = qRgb(0, 128, 0);
    static constexpr QRgb DefaultSelectColor = qRgb(163, 162, 209);

    bool isUseSecond = false;
    std::array<KeyPage, 2> pages;
    QRgb frameColor = DefaultFrameColor;
    QRgb selectColor = DefaultSelectColor;
    bool isShowPrice = false;
    QString imagePath;
    bool isShowImage = false;
    bool isUse = false; // set once a name or picture is given

    bool operator==(const HotkeyKey&) const = default;
};

// The keyboard of the hotkey editor: 112 keys in 8 rows of 14. The first page of key k is hotkey
// k, its second page hotkey 112 + k. Keys and pages are counted from 0 here.
class HotkeyBoard
{
public:
    static constexpr int Keys = 112;
    static constexpr int Rows = 8;
    static constexpr int Columns = 14;

    const HotkeyKey& key(int index) const { return FKeys[static_cast<size_t>(index)]; }
    HotkeyKey& key(int index) { return FKeys[static_cast<size_t>(index)]; }
    static int rowOf(int index) { return index / Columns; }
    static int columnOf(int index) { return index % Columns; }

    void reset();
    // Puts the PLU on the page of the key; a second page switches the second page on.
    void placePlu(int index, int page, const HotkeyPlu& plu);
    // Empties a page (page -1: both pages).
    void clear(int index, int page);

    // The assignment of a key file: line i (from 0) naming a PLU of plus goes on key i mod 112,
    // page 1 for i < 112; each PLU placed records its hotkey i + 1. Lines that name no PLU of the
    // list ("-1", "0", a number not in the file) leave their page empty.
    void showKeyFile(const HotkeyKeys::KeyList& keys, QList<HotkeyPlu>& plus);
    // Every key reset; PLU n (from 0) on key n mod 112, first page for n < 112, else the second.
    void autoLayout(const QList<HotkeyPlu>& plus);
    // Every key reset; a PLU with hotkey h in 1..224 goes on key (h − 1) mod 112, page 1 for
    // h ≤ 112, else page 2, unless that page already holds a name (the first PLU keeps it).
    void importPluHotkeys(const QList<HotkeyPlu>& plus);

    // The key file: 224 lines, the first-page PLU numbers of keys 1..112, then the second-page
    // numbers; "-1" for a page without a PLU.
    HotkeyKeys::KeyList keyList() const;
    QByteArray keyFileText() const;

    bool operator==(const HotkeyBoard&) const = default;

private:
    std::array<HotkeyKey, Keys> FKeys;
};
