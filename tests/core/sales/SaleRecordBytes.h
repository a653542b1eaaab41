#pragma once

#include <QByteArray>
#include <QByteArrayView>

// A 128-byte sale record written byte by byte, for tests that state the bytes a scale sends.
struct SaleRecordBytes {
    QByteArray bytes = QByteArray(128, '\0');

    SaleRecordBytes& at(int offset, QByteArrayView value)
    {
        bytes.replace(offset, value.size(), value.toByteArray());
        return *this;
    }
    SaleRecordBytes& byte(int offset, quint8 value)
    {
        bytes[offset] = static_cast<char>(value);
        return *this;
    }
    // A name in the 36-byte field at offset 32, padded with spaces to width.
    SaleRecordBytes& name(QByteArrayView text, int width = 36)
    {
        return at(32, text.toByteArray().leftJustified(width, ' ', true));
    }
};

// A standard record: user 123, PLU 1234, unit price 12.50, total 31.25, clerk 3, kg, 2.500 kg,
// sold 2024-03-15 14:35, rebate 5, online time 2024-03-15 14:36, quantity 1, "Apple".
inline SaleRecordBytes appleRecord()
{
    SaleRecordBytes r;
    r.at(0, QByteArray("\x00\x01\x23", 3))
        .at(3, QByteArray("\x00\x12\x34", 3))
        .at(6, QByteArray("\x00\x00\x12\x50", 4))
        .at(10, QByteArray("\x00\x00\x00\x31\x25", 5))
        .byte(15, 0x34)
        .at(16, QByteArray("\x09\xC4", 2))
        .at(18, QByteArray("\x03\x15\x14\x35\x00\x24", 6))
        .byte(24, 5)
        .at(25, QByteArray("\x03\x15\x14\x36\x00\x24", 6))
        .byte(31, 1)
        .name("Apple");
    return r;
}
