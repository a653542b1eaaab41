/*
 * Builds label images with LabelImage from label files made in memory by labelFile() and reads
 * them back as 261-byte records: a command byte, a little-endian 16-bit address and 256 data
 * bytes. The first record holds the label-format block and the rest hold the background bitmap.
 * Tests check the block for each file form, where records go by slot, scale kind and firmware, and
 * row padding to 56 or 72 bytes. They also check that cut-short, missing and oversized files are
 * refused, and that LabelImage::write then leaves the slot's previous image in place. The name and
 * value pairs of LabelTypes are checked too.
 */
#include "images/ImageBuildError.h"
#include "images/ImageFile.h"
#include "images/ImageSettings.h"
#include "images/ImageTarget.h"
#include "images/LabelFile.h"
#include "images/LabelImage.h"
#include "images/LabelTypes.h"
#include "images/TExtractLabel.h"

#include "config/LanguageTable.h"

#include "TempHome.h"

#include <QBuffer>
#include <QTest>

namespace {

// One entry of the file's record: the in-use byte followed by its values.
struct Entry {
    int inUse = 0;
    std::array<int, 7> values {}; // the 16-bit values at offsets 2, 4, ..., 14
};

// Writes value low byte first, keeping only its low 16 bits.
void put16(QByteArray& bytes, qsizetype at, int value)
{
    bytes[at] = static_cast<char>(value & 0xFF);
    bytes[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}

// A label file as the label editor writes it, in one of its three forms. A short record keeps
// six values per entry.
enum class Form { A, B, AShort, Old };

// A and B records are 504 bytes: slot at 0, width at 2, height at 4, and 16-byte entries from 6,
// so 31 entries end at 502, where the format byte sits. The short record is 472 bytes: width at 1,
// height at 3, and 15-byte entries from 5, ending at the format byte at 470. The old record is 296
// bytes and has no slot.
QByteArray labelFile(Form form, int width, int height, const QList<Entry>& entries, const QByteArray& bitmap,
                     const QByteArray& extra = QByteArray("EXTRA-8B"), int slot = 0, int format = 0)
{
    QByteArray record;
    if (form == Form::AShort) {
        record = QByteArray(472, '\0');
        record[0] = static_cast<char>(slot);
        put16(record, 1, width);
        put16(record, 3, height);
        for (qsizetype i = 0; i < entries.size(); ++i) {
            record[5 + i * 15] = static_cast<char>(entries[i].inUse);
            for (int v = 0; v < 6; ++v)
                put16(record, 5 + i * 15 + 1 + v * 2, entries[i].values[v]);
        }
        record[470] = static_cast<char>(format);
    } else {
        const bool old = form == Form::Old;
        record = QByteArray(old ? 296 : 504, '\0');
        if (!old)
            record[0] = static_cast<char>(slot);
        put16(record, 2, width);
        put16(record, 4, height);
        // The old form stops at 18 entries: 6 + 18 * 16 = 294 is its format byte.
        for (qsizetype i = 0; i < entries.size() && (!old || i < 18); ++i) {
            record[6 + i * 16] = static_cast<char>(entries[i].inUse);
            for (int v = 0; v < 7; ++v)
                put16(record, 6 + i * 16 + 2 + v * 2, entries[i].values[v]);
        }
        record[record.size() - 2] = static_cast<char>(format);
    }
    switch (form) {
    case Form::B: {
        QByteArray file("BL\0\0", 4);
        // The 16-bit value at 2 is 4 + 504 + 8 = 516, the position where the bitmap starts in a B
        // file.
        put16(file, 2, 4 + 504 + 8);
        return file + record + extra + bitmap;
    }
    case Form::A:
    case Form::AShort:
        // The A forms start with a two-byte mark, so the bitmap starts at 2 + 504 + 8 = 514, or 2
        // + 472 + 8 for the short record.
        return "AL" + record + extra + bitmap;
    case Form::Old:
        // The old form has no mark and no extra bytes; its bitmap follows the record directly.
        return record + bitmap;
    }
    return {};
}

QList<Entry> sampleEntries(int count)
{
    QList<Entry> entries;
    for (int i = 0; i < count; ++i) {
        Entry e;
        // Every third entry (2, 5, 8, ...) is not in use.
        e.inUse = i % 3 == 2 ? 0 : 5;
        // Values differ by entry and by position; e.g. entry 0, value 3 is 0x100 + 0x33 = 0x133.
        for (int v = 0; v < 7; ++v)
            e.values[v] = 0x100 * (i + 1) + v * 0x11;
        entries.append(e);
    }
    return entries;
}

QByteArray checkerboard(int width, int height)
{
    // width / 8 bytes a row, rounding down, so a 65535-pixel width gives 8191 bytes a row.
    QByteArray bitmap(qsizetype(height) * (width / 8), '\0');
    for (qsizetype i = 0; i < bitmap.size(); ++i)
        bitmap[i] = static_cast<char>(i % 251 + 1);
    return bitmap;
}

struct Record {
    int command;
    int address;
    QByteArray data;
};

QList<Record> records(const QByteArray& image)
{
    QList<Record> list;
    // Only whole 261-byte records are taken; any shorter tail is ignored.
    for (qsizetype at = 0; at + 261 <= image.size(); at += 261) {
        const auto* r = reinterpret_cast<const unsigned char*>(image.constData() + at);
        // The address is bytes 1 and 2, low byte first.
        list.append({ r[0], r[1] | r[2] << 8, image.mid(at + 3, 256) });
    }
    return list;
}

ImageTarget targetOf(const QByteArray& kind, int firmware, int labelFlag)
{
    ImageTarget t;
    t.scaleKind = kind;
    t.firmwareNumber = firmware;
    t.labelFlags[0] = labelFlag;
    return t;
}

QByteArray build(const QByteArray& file, int slot, const ImageTarget& target)
{
    QBuffer buffer;
    buffer.setData(file);
    buffer.open(QIODevice::ReadOnly);
    return LabelImage::build(buffer, QStringLiteral("label.SCR"), slot, target, MemoryMap {});
}

} // namespace

class TestLabelImage : public QObject
{
    Q_OBJECT
private slots:
    void labelTypes_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<int>("value");
        QTest::newRow("A0") << QByteArray("A0") << 1;
        QTest::newRow("C0") << QByteArray("C0") << 16;
        QTest::newRow("D1") << QByteArray("D1") << 128;
        QTest::newRow("E0") << QByteArray("E0") << 3;
        QTest::newRow("E1") << QByteArray("E1") << 12;
    }
    void labelTypes()
    {
        QFETCH(QByteArray, name);
        QFETCH(int, value);
        QCOMPARE(LabelTypes::value(name), value);
        // Names are taken in lower case too, while name() gives them back in upper case.
        QCOMPARE(LabelTypes::value(name.toLower()), value);
        QCOMPARE(LabelTypes::name(value), name);
    }
    void unknownLabelTypes()
    {
        QCOMPARE(LabelTypes::value("F0"), 0);
        QCOMPARE(LabelTypes::value(""), 0);
        // A name with trailing blanks is not trimmed and counts as unknown, like an empty one.
        QCOMPARE(LabelTypes::value("C0 "), 0);
        QCOMPARE(LabelTypes::name(0), QByteArray());
        QCOMPARE(LabelTypes::name(5), QByteArray());
    }

    // Every form gives the same label-format block for the same layout; forms A and B put their
    // 8 extra bytes over entry 30, the old form has 18 entries and no extra bytes.
    void formatBlock_data()
    {
        QTest::addColumn<int>("form");
        QTest::addColumn<int>("entriesInUse");
        QTest::addColumn<bool>("extraBytes");
        QTest::addColumn<bool>("offset14");
        QTest::newRow("A") << int(Form::A) << 31 << true << true;
        QTest::newRow("B") << int(Form::B) << 31 << true << true;
        QTest::newRow("A short record, widened") << int(Form::AShort) << 31 << true << false;
        QTest::newRow("old: entries 18 to 30 zero") << int(Form::Old) << 18 << false << true;
    }
    void formatBlock()
    {
        QFETCH(int, form);
        QFETCH(int, entriesInUse);
        QFETCH(bool, extraBytes);
        QFETCH(bool, offset14);
        const QList<Entry> entries = sampleEntries(31);
        // The file says slot 9 but the build asks for 7. The block must carry 7, so the slot comes
        // from the caller, not from the file.
        const QByteArray image = build(labelFile(Form(form), 64, 3, entries, checkerboard(64, 3), "EXTRA-8B", 9), 7,
                                       targetOf("LP", 0, 0));
        const QList<Record> all = records(image);
        // A 64 x 3 bitmap fits one block, so there is one format record and one background record.
        QCOMPARE(all.size(), 2);
        QCOMPARE(all[0].command, 9);
        QCOMPARE(all[0].address, 248 + 3);
        const QByteArray& data = all[0].data;
        // The build slot 7, width 64 (0x40) and height 3, each 16 bits low byte first, followed by
        // four zero bytes.
        QCOMPARE(data.left(8), QByteArray("\x07\x40\x00\x03\x00\x00\x00\x00", 8));
        for (int i = 0; i < 31; ++i) {
            const QByteArray entry = data.mid(8 + i * 8, 8);
            // The 8 extra bytes after the record replace entry 30 in every form that has them, the
            // short one included.
            if (i == 30 && extraBytes) {
                QCOMPARE(entry, QByteArray("EXTRA-8B"));
                continue;
            }
            if (i >= entriesInUse) {
                QCOMPARE(entry, QByteArray(8, '\0'));
                continue;
            }
            const Entry& e = entries[i];
            // The value at offset 14 is the seventh one, which a short record does not have, so it
            // counts as 0 there.
            const int at14 = offset14 ? e.values[6] & 0xFF : 0;
            // The last byte is normally the low byte of value 3. Entries 1 and 2 take the
            // offset-14 byte instead. Entry 4 takes value 2's low byte times 16 plus the offset-14
            // byte, cut to 8 bits: 0x22 * 16 + 0x66 = 0x286, giving 0x86.
            int last = e.values[3] & 0xFF;
            if (i == 1 || i == 2)
                last = at14;
            else if (i == 4)
                last = ((e.values[2] & 0xFF) * 16 + at14) & 0xFF;
            QByteArray expected(8, '\0');
            // Any nonzero in-use byte, 5 here, becomes 1.
            expected[0] = e.inUse ? 1 : 0;
            put16(expected, 1, e.values[0]);
            put16(expected, 3, e.values[1]);
            expected[5] = static_cast<char>(e.values[4] & 0xFF);
            expected[6] = static_cast<char>(e.values[5] & 0xFF);
            expected[7] = static_cast<char>(last);
            QVERIFY2(entry == expected, qPrintable(QStringLiteral("entry %1: %2").arg(i).arg(QString::fromLatin1(entry.toHex(' ')))));
        }
        // Rows are padded to 72 bytes here, so the first row's 8 bytes are followed by zeros.
        QCOMPARE(all[1].data.left(24), checkerboard(64, 3).left(8) + QByteArray(64, '\0').left(16));
    }

    // 400 × 240 on a scale with 56-byte rows: 240 rows of 50 pixel bytes and 6 zeros, 13440
    // bytes in 53 blocks, the last padded.
    void backgroundRows()
    {
        const QByteArray bitmap = checkerboard(400, 240);
        // Label flag 1 on an LS scale with firmware 0 gives 56-byte rows, and 400 pixels take 50
        // of those bytes.
        const QList<Record> all = records(build(labelFile(Form::A, 400, 240, {}, bitmap), 6, targetOf("LS", 0, 1)));
        // 240 * 56 = 13440 bytes, which is 52.5 blocks and rounds up to 53.
        QCOMPARE(all.size(), 1 + 53);
        QByteArray stream;
        for (int e = 0; e < 53; ++e) {
            QCOMPARE(all[1 + e].command, 0);
            // Slot 6's background starts at block 768, one address per block.
            QCOMPARE(all[1 + e].address, 768 + e);
            stream += all[1 + e].data;
        }
        QCOMPARE(stream.size(), 53 * 256);
        // Each 56-byte row is the row's 50 bitmap bytes followed by 6 zeros.
        for (int row = 0; row < 240; ++row)
            QCOMPARE(stream.mid(row * 56, 56), bitmap.mid(row * 50, 50) + QByteArray(6, '\0'));
        // The last block is padded with 53 * 256 - 13440 = 128 zeros.
        QCOMPARE(stream.mid(13440), QByteArray(53 * 256 - 13440, '\0'));

        const QByteArray wide = TExtractLabel(400, 2, bitmap, TExtractLabel::RowMode::Bytes72).stream();
        // In 72-byte mode each 50-byte row gets 22 zeros.
        QCOMPARE(wide, bitmap.left(50) + QByteArray(22, '\0') + bitmap.mid(50, 50) + QByteArray(22, '\0'));
    }

    // Where the records go, by slot, scale kind and firmware.
    void placement_data()
    {
        QTest::addColumn<QByteArray>("kind");
        QTest::addColumn<int>("firmware");
        QTest::addColumn<int>("slot");
        QTest::addColumn<int>("formatCommand");
        QTest::addColumn<int>("formatAddress");
        QTest::addColumn<int>("backgroundCommand");
        QTest::addColumn<QList<int>>("backgroundAddresses");
        // With old commands D1's background starts 96 blocks after D0's: 768 + 96 = 864. LS from
        // firmware 5472 uses commands 144 and 145, puts the format at slot - 6, and steps
        // background addresses by 256 from there. Firmware 5471, or an LP scale at any firmware,
        // keeps the old commands, and the kind is matched in either case.
        QTest::newRow("D0 command 0") << QByteArray("LS") << 0 << 6 << 9 << 251 << 0 << QList<int> { 768, 769, 770 };
        QTest::newRow("D1 96 blocks after D0") << QByteArray("LS") << 0 << 7 << 9 << 251 << 0 << QList<int> { 864, 865, 866 };
        QTest::newRow("LS 5471 still old") << QByteArray("LS") << 5471 << 7 << 9 << 251 << 0 << QList<int> { 864, 865, 866 };
        QTest::newRow("LS 5472 D0") << QByteArray("LS") << 5472 << 6 << 144 << 0 << 145 << QList<int> { 0, 256, 512 };
        QTest::newRow("LS 5472 D1") << QByteArray("ls") << 5472 << 7 << 144 << 1 << 145 << QList<int> { 1, 257, 513 };
        QTest::newRow("LP 6000 old commands") << QByteArray("LP") << 6000 << 7 << 9 << 251 << 0 << QList<int> { 864, 865, 866 };
    }
    void placement()
    {
        QFETCH(QByteArray, kind);
        QFETCH(int, firmware);
        QFETCH(int, slot);
        QFETCH(int, formatCommand);
        QFETCH(int, formatAddress);
        QFETCH(int, backgroundCommand);
        QFETCH(QList<int>, backgroundAddresses);
        // 10 rows of 72 bytes: 720 bytes, 3 blocks.
        const QList<Record> all = records(build(labelFile(Form::B, 96, 10, {}, checkerboard(96, 10)), slot, targetOf(kind, firmware, 0)));
        // 96 pixels are 12 bytes, padded to 72 a row: 720 bytes fill 3 blocks.
        QCOMPARE(all.size(), 4);
        QCOMPARE(all[0].command, formatCommand);
        QCOMPARE(all[0].address, formatAddress);
        // The first byte of the format block is the slot asked for.
        QCOMPARE(int(static_cast<unsigned char>(all[0].data[0])), slot);
        for (int e = 0; e < 3; ++e) {
            QCOMPARE(all[1 + e].command, backgroundCommand);
            QCOMPARE(all[1 + e].address, backgroundAddresses[e]);
        }
    }

    // A file cut short anywhere before the end of its bitmap (an empty file, a copy broken off)
    // is refused with its name: its image would be a label of zeros.
    void truncatedFiles_data()
    {
        QTest::addColumn<int>("form");
        QTest::newRow("A") << int(Form::A);
        QTest::newRow("B") << int(Form::B);
        QTest::newRow("A short") << int(Form::AShort);
        QTest::newRow("old") << int(Form::Old);
    }
    void truncatedFiles()
    {
        QFETCH(int, form);
        const QByteArray whole = labelFile(Form(form), 40, 30, sampleEntries(31), checkerboard(40, 30));
        // The whole file must give a whole number of records before its prefixes are tried.
        QCOMPARE(build(whole, 6, targetOf("LS", 0, 0)).size() % 261, 0);
        // Every length from 0 to one byte short must be refused, and the error value starts with
        // the length read, e.g. "0 of ..." for an empty file.
        for (qsizetype length = 0; length < whole.size(); ++length) {
            try {
                build(whole.left(length), 6, targetOf("LS", 0, 0));
                QFAIL(qPrintable(QStringLiteral("a file cut to %1 of %2 bytes was taken").arg(length).arg(whole.size())));
            } catch (const ImageBuildError& error) {
                QCOMPARE(error.key(), QByteArray(LabelFile::TruncatedKey));
                QCOMPARE(error.file(), QStringLiteral("label.SCR"));
                QVERIFY(error.value().startsWith(QByteArray::number(length) + " of "));
            }
        }
    }

    // An empty label file in a folder is refused by name, and the image of the slot stays.
    void emptyFileKeepsThePreviousImage()
    {
        TempHome home;
        ImageSettings settings;
        settings.programFolder = home.path();
        // The slot 6 image, LABELD0.USR, holds known bytes, so the test can see that a refused
        // build leaves it untouched.
        home.write(QStringLiteral("LABELD0.USR"), "previous");
        home.write(QStringLiteral("empty.SCR"), QByteArray());
        try {
            LabelImage::write(home.file(QStringLiteral("empty.SCR")), 6, settings, targetOf("LS", 0, 0));
            QFAIL("an empty label file was taken");
        } catch (const ImageBuildError& error) {
            QCOMPARE(error.key(), QByteArray(LabelFile::TruncatedKey));
            QCOMPARE(error.file(), home.file(QStringLiteral("empty.SCR")));
        }
        QCOMPARE(home.read(QStringLiteral("LABELD0.USR")), QByteArray("previous"));
    }

    // Sizes that make no sense still give an image of what was read, within the slot's area;
    // a background larger than the area is refused and the previous image stays.
    void absurdSizes_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("firmware");
        QTest::addColumn<int>("records"); // -1: refused
        // The counts follow 72-byte rows. Width 0 with 100 rows gives 7200 bytes in 29 blocks, and
        // 8 rows cut to 72 bytes give 3. 576 pixels are 72 bytes: 341 rows give 24552 bytes,
        // within 96 blocks (24576), while 342 rows give 24624. From firmware 5472, 910 rows give
        // 65520 bytes in 256 blocks.
        QTest::newRow("0 x 0") << 0 << 0 << 0 << 1;
        QTest::newRow("width 0") << 0 << 100 << 0 << 1 + 29;
        QTest::newRow("65535 wide, 8 rows, rows cut to 72 bytes") << 65535 << 8 << 0 << 1 + 3;
        QTest::newRow("341 rows fill 96 blocks") << 576 << 341 << 0 << 1 + 96;
        QTest::newRow("342 rows do not") << 576 << 342 << 0 << -1;
        QTest::newRow("910 rows under the LS commands") << 576 << 910 << 5472 << 1 + 256;
        QTest::newRow("65535 rows") << 8 << 65535 << 5472 << -1;
        QTest::newRow("65535 x 65535") << 65535 << 65535 << 0 << -1;
    }
    void absurdSizes()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, firmware);
        QFETCH(int, records);
        TempHome home;
        ImageSettings settings;
        settings.programFolder = home.path();
        home.write(QStringLiteral("LABELD0.USR"), "previous");
        // The whole bitmap of a label that fits; none of one that is refused for its size.
        const qint64 bitmapSize = records < 0 ? 0 : qint64(height) * (width / 8);
        // The size must be refused before the bitmap is found missing, since a refused file here
        // has no bitmap yet its key must be sLabelTooLarge.
        home.write(QStringLiteral("label.SCR"), labelFile(Form::A, width, height, {}, QByteArray(bitmapSize, '\x55')));
        const ImageTarget target = targetOf("LS", firmware, 0);
        try {
            // Slot 6 writes LABELD0.USR, and write returns that name.
            QCOMPARE(LabelImage::write(home.file(QStringLiteral("label.SCR")), 6, settings, target), QStringLiteral("LABELD0.USR"));
            QVERIFY2(records >= 0, "a background larger than its area was taken");
            const QByteArray image = home.read(QStringLiteral("LABELD0.USR"));
            QCOMPARE(image.size(), records * 261);
            // For the 65535-wide label, the first background record's data holds the first row cut
            // to 72 bytes of 0x55.
            if (width == 65535)
                QCOMPARE(image.mid(261 + 3, 72), QByteArray(72, '\x55'));
        } catch (const ImageBuildError& error) {
            QVERIFY2(records < 0, qPrintable(error.message()));
            QCOMPARE(error.key(), QByteArray("sLabelTooLarge"));
            // The error value is the width and height as read, joined by " x ".
            QCOMPARE(error.value(), QByteArray::number(width) + " x " + QByteArray::number(height));
            QCOMPARE(home.read(QStringLiteral("LABELD0.USR")), QByteArray("previous"));
        }
    }

    // Format 10 stores the bitmap by columns: width × 56 bytes are read.
    void columnFormat()
    {
        const LabelFile head = LabelFile::parseHead(labelFile(Form::A, 40, 300, {}, {}, "EXTRA-8B", 0, 10));
        QCOMPARE(head.format(), 10);
        // Format 10 reads width * 56 bytes: 40 * 56 = 2240, starting after the mark, the record
        // and the extra bytes.
        QCOMPARE(head.bitmapSize(), 40 * 56);
        QCOMPARE(head.bitmapOffset, 2 + 504 + 8);
        const LabelFile shortHead = LabelFile::parseHead(labelFile(Form::AShort, 40, 300, {}, {}));
        QCOMPARE(shortHead.bitmapOffset, 2 + 472 + 8);
        // A row-format head reads height * width / 8 bytes: 300 * 5 = 1500.
        QCOMPARE(shortHead.bitmapSize(), 300 * 5);
        // The old form's bitmap starts right after its 296-byte record.
        QCOMPARE(LabelFile::parseHead(labelFile(Form::Old, 40, 300, {}, {})).bitmapOffset, 296);
    }

    void missingFile()
    {
        TempHome home;
        try {
            // A file that does not exist is refused with its full path as the file.
            LabelImage::build(home.file(QStringLiteral("none.SCR")), 6, {}, {});
            QFAIL("no error for a missing label file");
        } catch (const ImageBuildError& error) {
            QCOMPARE(error.key(), QByteArray("sFileNotExist"));
            QCOMPARE(error.file(), home.file(QStringLiteral("none.SCR")));
        }
    }
};

QTEST_MAIN(TestLabelImage)
#include "tst_labelimage.moc"
