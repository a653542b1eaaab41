#pragma once

#include <QByteArray>
#include <QByteArrayView>

// One article as PLU files, the import and the image builders share it: the fixed 160-byte record
// of the ".PLU" file. Integers are little-endian 32-bit, reals IEEE doubles, texts NUL-terminated
// bytes of the legacy code page.
struct TPlu {
    static constexpr int Size = 160;
    static constexpr int NameSize = 40;
    static constexpr int ItemCodeSize = 12;

    QByteArray name; // at most 36 characters used
    qint32 lfCode = 0; // the PLU number as the scale knows it
    QByteArray itemCode; // at most 10 characters used
    qint32 barcodeType = 0;
    qint32 unitPrice = 0; // in the smallest price unit
    qint32 weightUnit = 0; // 0..12, see WeightUnits
    qint32 department = 0;
    double tare = 0; // in the PLU's weight unit
    qint32 shelfTime = 0;
    qint32 packageType = 0;
    double packageWeight = 0;
    qint32 tolerance = 0;
    qint32 messageNumber = 0; // 16 bits used
    quint8 secondMessageNumber = 0;
    quint8 unitFlags = 0; // 0..15
    quint8 labelType = 0;
    double rebate = 0;
    qint32 extraNumber = 0; // carried through the files, never put in an image
    qint32 hotkey = 0;
    qint32 recommendedDays = 0;
    double icePercentage = 0;
    double secondRebate = 0;

    QByteArray toBytes() const;
    void appendTo(QByteArray& out) const;
    // Reads the first Size bytes; a text field without a terminating NUL ends at its field's end.
    static TPlu fromBytes(QByteArrayView bytes);

    bool operator==(const TPlu&) const = default;
};
