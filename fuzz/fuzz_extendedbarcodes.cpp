// The extended custom barcodes: the input is up to ten records, each a byte for the kind (one of
// the six lengths, or the byte itself when it names none), a byte for the weight's decimals, a
// byte for the format's length and the format's bytes. Every record gives at most six elements
// and two blocks of 256 bytes; a record the checks pass makes, written again from its elements
// as TEST does, the same element bytes.
#include "function/ExtendedBarcodes.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const BarcodeElementTable table = BarcodeElementTable::builtIn();
    QList<ExtendedBarcodeRecord> records;
    size_t at = 0;
    for (int k = 0; k < ExtendedBarcodes::Count && at + 3 <= size; ++k) {
        ExtendedBarcodeRecord record;
        record.BarcordNo = ExtendedBarcodes::FirstNumber + k;
        const uint8_t kind = data[at];
        record.BarcodeKind = kind < 6 ? ExtendedBarcodes::Kinds[kind] : kind;
        record.QtyWeightoff = data[at + 1] % 16;
        const size_t length = std::min<size_t>(data[at + 2], size - at - 3);
        record.barcodeFormat = QByteArray(reinterpret_cast<const char*>(data + at + 3), static_cast<qsizetype>(length));
        at += 3 + length;
        records.append(record);
    }

    const ExtendedBarcodes::Elements elements = ExtendedBarcodes::BuildExtendedElements(records, table);
    const auto blocks = ExtendedBarcodes::encodeBlocks(elements, table);
    if (blocks[0].size() != 256 || blocks[1].size() != 256)
        std::abort();

    QList<ExtendedBarcodeRecord> sound = ExtendedBarcodes::completed(records);
    for (ExtendedBarcodeRecord& record : sound) {
        if (ExtendedBarcodes::checkRecord(record, true, table))
            record.barcodeFormat.clear();
    }
    const auto before = ExtendedBarcodes::encodeBlocks(ExtendedBarcodes::BuildExtendedElements(sound, table), table);
    const QList<ExtendedBarcodeRecord> tested = ExtendedBarcodes::regenerated(sound, table);
    const auto after = ExtendedBarcodes::encodeBlocks(ExtendedBarcodes::BuildExtendedElements(tested, table), table);
    if (before != after)
        std::abort();
    return 0;
}
