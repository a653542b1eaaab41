#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <optional>

// How the address of a scale list row reaches its scale: an address with a "." is an IP address
// (UDP, port 5001), any other a serial number on the serial line; and the scale number that the
// connect and disconnect packets carry.
struct ScaleTarget {
    QByteArray Address; // without surrounding blanks
    bool IsIP = false;
    qint32 ScaleNo = 0;

    // Nothing when the address cannot name a scale: an IP address that is not four numbers
    // 0..255 joined by dots, or a serial number that is not a number of at most 8 characters.
    // Sending to a serial number that was mistyped would reach whichever scale answers the
    // default number 1234, so such a row is skipped instead. An IP address that is valid but
    // shorter than 8 characters (1.1.1.1) keeps the default scale number 1234.
    static std::optional<ScaleTarget> of(const QByteArray& address);
};
