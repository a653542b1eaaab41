#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <optional>

// The scale number: the 32-bit value the connect and disconnect packets carry, derived from the
// scale's address text (an IP address, or a serial number for a serial line).
constexpr qint32 DefaultScaleNo = 1234;

// The number of an address text, or nothing when the text is not a valid address:
// an IP text (isIP) needs 8..16 characters and four parts of 1..3 characters that are integers,
// giving ((p1*256 + p2)*256 + p3)*256 + p4 cut to 32 bits; any other text needs at most
// 8 characters and must be an integer.
std::optional<qint32> parseScaleAddress(const QByteArray& text, bool isIP);

// As parseScaleAddress, with DefaultScaleNo for a text that is not valid.
qint32 AddressToScaleNo(const QByteArray& text, bool isIP);

// The four bytes of the number most significant first joined by "." (asIP), else the decimal number.
QByteArray ScaleNoToAddress(qint32 number, bool asIP);
