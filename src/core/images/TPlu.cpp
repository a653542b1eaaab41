/*
 * Serializes a TPlu to and from its 160-byte record at fixed offsets. Writer and Reader wrap a raw
 * pointer into the record for little-endian integers and doubles, single bytes and NUL-terminated
 * texts. appendTo grows the output by one zero-filled record before writing, so unused bytes such
 * as 107–111 and 128–135 stay zero. fromBytes reads the same offsets back.
 */
#include "TPlu.h"

#include <QtEndian>

#include <cstring>

namespace {

struct Writer {
    char* data;
    void int32(int offset, qint32 value) { qToLittleEndian(value, data + offset); }
    void real(int offset, double value) { qToLittleEndian(value, data + offset); }
    void byte(int offset, quint8 value) { data[offset] = static_cast<char>(value); }
    void text(int offset, int width, const QByteArray& value)
    {
        // Copies at most width − 1 bytes and relies on the zeroed record for the terminating NUL,
        // so a 40-byte name keeps at most 39 bytes.
        const qsizetype length = std::min<qsizetype>(value.size(), width - 1);
        std::memcpy(data + offset, value.constData(), static_cast<size_t>(length));
    }
};

struct Reader {
    const char* data;
    qint32 int32(int offset) const { return qFromLittleEndian<qint32>(data + offset); }
    double real(int offset) const { return qFromLittleEndian<double>(data + offset); }
    quint8 byte(int offset) const { return static_cast<quint8>(data[offset]); }
    QByteArray text(int offset, int width) const
    {
        const void* end = std::memchr(data + offset, 0, static_cast<size_t>(width));
        // Without a NUL inside the field, the whole field width is taken.
        const qsizetype length = end ? static_cast<const char*>(end) - (data + offset) : width;
        return QByteArray(data + offset, length);
    }
};

} // namespace

void TPlu::appendTo(QByteArray& out) const
{
    const qsizetype start = out.size();
    // Zero fill supplies the text terminators and the gaps. The Writer pointer is taken after
    // resize because resize can move the data.
    out.resize(start + Size, '\0');
    Writer w { out.data() + start };
    w.text(0, NameSize, name);
    w.int32(40, lfCode);
    w.text(44, ItemCodeSize, itemCode);
    w.int32(56, barcodeType);
    w.int32(60, unitPrice);
    w.int32(64, weightUnit);
    w.int32(68, department);
    w.real(72, tare);
    w.int32(80, shelfTime);
    w.int32(84, packageType);
    w.real(88, packageWeight);
    w.int32(96, tolerance);
    w.int32(100, messageNumber);
    w.byte(104, secondMessageNumber);
    w.byte(105, unitFlags);
    w.byte(106, labelType);
    w.real(112, rebate);
    w.int32(120, extraNumber);
    w.int32(124, hotkey);
    w.int32(136, recommendedDays);
    w.real(144, icePercentage);
    w.real(152, secondRebate);
}

QByteArray TPlu::toBytes() const
{
    QByteArray out;
    appendTo(out);
    return out;
}

TPlu TPlu::fromBytes(QByteArrayView bytes)
{
    TPlu p;
    // A shorter input gives a default record rather than reading past its end.
    if (bytes.size() < Size)
        return p;
    const Reader r { bytes.data() };
    p.name = r.text(0, NameSize);
    p.lfCode = r.int32(40);
    p.itemCode = r.text(44, ItemCodeSize);
    p.barcodeType = r.int32(56);
    p.unitPrice = r.int32(60);
    p.weightUnit = r.int32(64);
    p.department = r.int32(68);
    p.tare = r.real(72);
    p.shelfTime = r.int32(80);
    p.packageType = r.int32(84);
    p.packageWeight = r.real(88);
    p.tolerance = r.int32(96);
    p.messageNumber = r.int32(100);
    p.secondMessageNumber = r.byte(104);
    p.unitFlags = r.byte(105);
    p.labelType = r.byte(106);
    p.rebate = r.real(112);
    p.extraNumber = r.int32(120);
    p.hotkey = r.int32(124);
    p.recommendedDays = r.int32(136);
    p.icePercentage = r.real(144);
    p.secondRebate = r.real(152);
    return p;
}
