#pragma once

#include <QByteArray>

// Two PLU slots of the image of tests/data/images/five.TXP, worked out by hand for an English
// installation with the default settings: a 31-byte name area followed by the second rebate (3
// bytes) and the rebate's fraction (2 bytes), then LFCode, label type, rebate, department,
// barcode type, price, unit, shelf time, message numbers, package weight, package type with
// tolerance, tare and item code. The four slots of a block hold PLUs 1-4 (Apple first), the
// next block PLU 5 (Lime) and three empty slots.
namespace FiveTxpSlots {

// 1 Apple, LFCode 1, item 123, price 1250, kg, department 21, tare 0.125, shelf time -5,
// package type 1, tolerance 2, message 1, label type 64.
inline QByteArray apple()
{
    return QByteArray("Apple").leftJustified(31, ' ') + QByteArray(5, '\0')
        + QByteArray("\x00\x00\x01" "\x40" "\x00" "\x21" "\x07" "\x00\x00\x12\x50" "\x04" "\x05\x80" "\x01\x00" "\x00\x00\x00" "\x42"
                     "\x00\x01\x25" "\x00\x00\x00\x01\x23",
                     28);
}

// 5 Lime, LFCode 123456, no item code, price 100, pcs(g), department 21, tare 1.5 g (rounds to
// the even 2), label type 64.
inline QByteArray lime()
{
    return QByteArray("Lime").leftJustified(31, ' ') + QByteArray(5, '\0')
        + QByteArray("\x12\x34\x56" "\x40" "\x00" "\x21" "\x07" "\x00\x00\x01\x00" "\x09" "\x00\x00" "\x00\x00" "\x00\x00\x00" "\x00"
                     "\x00\x00\x02" "\x00\x00\x00\x00\x00",
                     28);
}

} // namespace FiveTxpSlots
