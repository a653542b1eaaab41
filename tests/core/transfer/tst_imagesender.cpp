/*
 * Tests ImageSender against a fake scale line. Connected opens a COM link over shared
 * FakeScaleState and connects to DefaultScaleNo. write() stores bytes in the ImageSet under the
 * table index matching the file name, and sender() builds an ImageSender over that state. Each
 * test sets capabilities or sender options, calls sendImage or clearRange, then reads back the
 * recorded packets through written() and addresses(). Record images such as PLU and MES carry
 * their own command and address in each record. Raw images are checked for the base address,
 * command and padding they go out with.
 */
#include "FakeScaleLine.h"
#include "RecordingStatusSink.h"
#include "TestFiles.h"

#include "link/ScaleNumber.h"
#include "transfer/ImageSender.h"
#include "transfer/ImageTable.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

// Sending the images of an image set block by block over a link to one connected scale: where
// each block goes, which blocks are left out, and what stops a send.
namespace {

// One packet as the fake recorded it: its command byte, its address and its data.
struct Block {
    quint8 command;
    quint16 address;
    QByteArray data;
};

// Builds one record of a record image: a command byte, the address as a low then a high byte, 256
// data bytes of fill and two zero bytes, 261 bytes in all.
QByteArray record(quint8 command, quint16 address, char fill)
{
    QByteArray bytes;
    bytes.append(char(command));
    bytes.append(char(address & 0xFF));
    bytes.append(char(address >> 8));
    bytes.append(QByteArray(256, fill));
    bytes.append(2, '\0');
    return bytes;
}

// The image-table index of a file name, whatever its case.
int indexNamed(const QByteArray& name)
{
    // Linear scan over every table entry, returning -1 when no file name matches.
    for (int index = 0; index < ImageTable::Count; ++index) {
        if (name.compare(ImageTable::entry(index)->fileName, Qt::CaseInsensitive) == 0)
            return index;
    }
    return -1;
}

struct Connected {
    // The state is shared between the test and the fake link, so a test can change how the scale
    // answers while a send is running.
    std::shared_ptr<FakeScaleState> state = std::make_shared<FakeScaleState>();
    std::unique_ptr<TPBusComm> link = FakeScaleLine::link(state);
    ImageSet images;
    ScaleCapabilities scale;
    MemoryMap map;
    RecordingStatusSink status;

    Connected()
    {
        // The fake answers each write. A scale entry is registered at DefaultScaleNo for Connect
        // to reach.
        state->acknowledgesWrites = true;
        state->scales[DefaultScaleNo] = {};
        link->setMode(TPBusComm::tmCOM);
        link->setCommName(QStringLiteral("COM1"));
        link->setRetryInterval(1);
        link->setRetryCount(1);
        link->OpenLink(true, QByteArray(), 0);
        link->Connect(DefaultScaleNo);
    }
    void write(const char* name, const QByteArray& bytes)
    {
        // QVERIFY inside a helper returns only from write(): the failure is recorded but the
        // calling test carries on.
        QVERIFY(indexNamed(name) >= 0);
        images.insert(indexNamed(name), bytes);
    }
    // Each call makes a new sender, so options such as setUserFontGlyphsOnScale must be set on one
    // sender kept in a local.
    ImageSender sender() { return ImageSender(*link, scale, map, images, &status); }
    // The blocks written after the connect.
    QList<Block> written()
    {
        QList<Block> blocks;
        for (const auto& packet : state->packetsCopy()) {
            // Only the packet with command 0x0E at address 1 is dropped. clearRange's command-14
            // packet at address 4 therefore still appears.
            if (!(packet.command == 0x0E && packet.address == 1))
                blocks.append({ packet.command, packet.address, packet.data });
        }
        return blocks;
    }
    QList<quint16> addresses()
    {
        QList<quint16> list;
        for (const Block& block : written())
            list.append(block.address);
        return list;
    }
};

} // namespace

class TestImageSender : public QObject
{
    Q_OBJECT
private slots:
    void recordsCarryTheirOwnCommandAndAddress()
    {
        Connected scale;
        // Each block takes its command and address from its own record, and the last status line
        // shows the image name with the sent and total block counts.
        scale.write("PLU.USR", record(1, 0x200, 'a') + record(1, 0x201, 'b'));
        const ImageSender::Result result = scale.sender().sendImage(ImageTable::Index::Plu);
        QVERIFY(result.Ok);
        QCOMPARE(result.Blocks, 2);
        const QList<Block> blocks = scale.written();
        QCOMPARE(blocks.size(), 2);
        QCOMPARE(blocks[1].command, quint8(1));
        QCOMPARE(blocks[1].address, quint16(0x201));
        QCOMPARE(blocks[1].data, QByteArray(256, 'b'));
        QCOMPARE(scale.status.lines.last(), QStringLiteral("PLU(2/2)"));
    }

    void rawImagesGoFromTheirBase_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("pluClass");
        QTest::addColumn<QByteArray>("kind");
        QTest::addColumn<int>("glyphs");
        QTest::addColumn<int>("size");
        QTest::addColumn<QList<quint16>>("addresses");
        // 300 bytes make two blocks: 256 bytes, then 44 bytes padded with 212 zeros, as checked at
        // the end of the test.
        QTest::newRow("8x16 font, short last block") << ImageTable::Index::Font8x16 << QByteArray("8X16.FNT") << 0 << QByteArray("LS") << 0 << 300
                                                      << QList<quint16> { 0x100, 0x101 };
        // The LFZK base depends on pluClass: 0 starts it at 0xA00, 1 at 0x800.
        QTest::newRow("LFZK on a 1024 scale") << ImageTable::Index::Lfzk << QByteArray("LFZK.FNT") << 0 << QByteArray("LS") << 0 << 256
                                              << QList<quint16> { 0xA00 };
        QTest::newRow("LFZK on a 5120 scale") << ImageTable::Index::Lfzk << QByteArray("LFZK.FNT") << 1 << QByteArray("LS") << 0 << 256
                                              << QList<quint16> { 0x800 };
        // With 32 glyphs already on the scale, the 512-byte user font starts at 0x809 and takes
        // two blocks.
        QTest::newRow("user font after 32 glyphs") << ImageTable::Index::UserFont << QByteArray("USER.FNT") << 0 << QByteArray("LS") << 32 << 512
                                                   << QList<quint16> { 0x800 + 9, 0x800 + 10 };
        QTest::newRow("input method") << ImageTable::Index::InputMethod << QByteArray("IM.BIN") << 0 << QByteArray("LS") << 0 << 256
                                      << QList<quint16> { 0x300 + 96 };
        // The input method starts at 0x300 + 96 on an LS scale but at 0 on an LP scale.
        QTest::newRow("input method on LP from 0") << ImageTable::Index::InputMethod << QByteArray("IM.BIN") << 0 << QByteArray("LP") << 0 << 512
                                                   << QList<quint16> { 0, 1 };
        // MAPPED goes out as six blocks even from only 100 bytes.
        QTest::newRow("MAPPED always 6 blocks") << ImageTable::Index::Mapped << QByteArray("MAPPED.USR") << 0 << QByteArray("LS") << 0 << 100
                                                << QList<quint16> { 0, 1, 2, 3, 4, 5 };
        // With pluClass 0 the 12x24 font sends nothing yet still succeeds. With pluClass 2 it is
        // written from address 0.
        QTest::newRow("12x24 font skipped on font type 0") << ImageTable::Index::Font12x24 << QByteArray("12X24.FNT") << 0 << QByteArray("LS")
                                                           << 0 << 256 << QList<quint16> {};
        QTest::newRow("12x24 font on no limit") << ImageTable::Index::Font12x24 << QByteArray("12X24.FNT") << 2 << QByteArray("LS") << 0 << 256
                                                << QList<quint16> { 0 };
    }
    void rawImagesGoFromTheirBase()
    {
        QFETCH(int, index);
        QFETCH(QByteArray, file);
        QFETCH(int, pluClass);
        QFETCH(QByteArray, kind);
        QFETCH(int, glyphs);
        QFETCH(int, size);
        QFETCH(QList<quint16>, addresses);
        Connected scale;
        // The fixture is named scale, so scale.scale is its ScaleCapabilities member.
        scale.scale.pluClass = pluClass;
        scale.scale.scaleKind = kind;
        scale.write(file.constData(), QByteArray(size, '\x11'));
        ImageSender sender = scale.sender();
        sender.setUserFontGlyphsOnScale(glyphs);
        QVERIFY(sender.sendImage(index).Ok);
        QCOMPARE(scale.addresses(), addresses);
        if (index == ImageTable::Index::Font8x16)
            QCOMPARE(scale.written().last().data, QByteArray(44, '\x11') + QByteArray(212, '\0'));
    }

    // Every raw image goes to the scale under the command byte the scales know it by.
    void rawImageCommands_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("command");
        // The index column is the raw table index, which must match the named file for write() to
        // find it.
        QTest::newRow("USER.FNT") << 3 << QByteArray("USER.FNT") << 7;
        QTest::newRow("USER.IDX") << 4 << QByteArray("USER.IDX") << 8;
        QTest::newRow("8X16.FNT") << 7 << QByteArray("8X16.FNT") << 3;
        QTest::newRow("8X24.FNT") << 8 << QByteArray("8X24.FNT") << 4;
        QTest::newRow("16X32.FNT") << 9 << QByteArray("16X32.FNT") << 5;
        QTest::newRow("12X24.FNT") << 10 << QByteArray("12X24.FNT") << 6;
        QTest::newRow("LFZK.FNT") << 11 << QByteArray("LFZK.FNT") << 7;
        QTest::newRow("IM.BIN") << 12 << QByteArray("IM.BIN") << 0;
        QTest::newRow("8H16.FNT") << 15 << QByteArray("8H16.FNT") << 149;
        QTest::newRow("16H16.FNT") << 16 << QByteArray("16H16.FNT") << 148;
        QTest::newRow("Other.Hex") << 17 << QByteArray("Other.Hex") << 146;
        QTest::newRow("Other.FNT") << 18 << QByteArray("Other.FNT") << 147;
        QTest::newRow("MAPPED.USR") << 19 << QByteArray("MAPPED.USR") << 119;
        QTest::newRow("Logo.hex") << 20 << QByteArray("Logo.hex") << 20;
        QTest::newRow("24L24.FNT") << 21 << QByteArray("24L24.FNT") << 148;
        QTest::newRow("12L24.FNT") << 22 << QByteArray("12L24.FNT") << 149;
        QTest::newRow("gb3s1516.bin") << 24 << QByteArray("gb3s1516.bin") << 150;
    }
    void rawImageCommands()
    {
        QFETCH(int, index);
        QFETCH(QByteArray, file);
        QFETCH(int, command);
        Connected scale;
        // A no-limit scale takes every raw image, the 12x24 font included.
        scale.scale.pluClass = ScaleCapabilities::PluNoLimit;
        scale.write(file.constData(), QByteArray(256, '\x33'));
        QVERIFY(scale.sender().sendImage(index).Ok);
        const QList<Block> blocks = scale.written();
        QVERIFY(!blocks.isEmpty());
        for (const Block& block : blocks)
            QCOMPARE(int(block.command), command);
        // The first block's data equals the image bytes exactly, so a raw image carries no command
        // or address header of its own.
        QCOMPARE(blocks.first().data, QByteArray(256, '\x33'));
    }

    // A broadcast reaches scales whose glyphs and kinds are not known: every raw image goes from
    // its plain base, and the observer is told each block with the count.
    void broadcastAddressing_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("kind");
        QTest::addColumn<QList<quint16>>("addresses");
        // The 512-byte images make two blocks each. The observer must see the 1-based block number
        // with the total count, for two calls in all.
        QTest::newRow("user font ignores the glyphs on the scale") << ImageTable::Index::UserFont << QByteArray("USER.FNT") << QByteArray("LB")
                                                                   << QList<quint16> { 0x800, 0x801 };
        QTest::newRow("input method from its base on LP") << ImageTable::Index::InputMethod << QByteArray("IM.BIN") << QByteArray("LP")
                                                          << QList<quint16> { 0x300 + 96, 0x300 + 97 };
        QTest::newRow("12x24 font whatever the font type") << ImageTable::Index::Font12x24 << QByteArray("12X24.FNT") << QByteArray("LB")
                                                           << QList<quint16> { 0, 1 };
    }
    void broadcastAddressing()
    {
        QFETCH(int, index);
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, kind);
        QFETCH(QList<quint16>, addresses);
        Connected scale;
        scale.scale.scaleKind = kind;
        scale.write(file.constData(), QByteArray(512, '\x22'));
        ImageSender sender = scale.sender();
        sender.setUserFontGlyphsOnScale(32);
        sender.setBroadcastAddresses(true);
        QList<QPair<int, int>> observed;
        sender.setBlockObserver([&observed](int block, int count) { observed.append({ block, count }); });
        QVERIFY(sender.sendImage(index).Ok);
        QCOMPARE(scale.addresses(), addresses);
        QCOMPARE(observed, (QList<QPair<int, int>> { { 1, 2 }, { 2, 2 } }));
    }

    void messageBlocksAreSkipped_data()
    {
        QTest::addColumn<bool>("reported");
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<quint16>>("addresses");
        // Blocks: 0 text, 1 blank 0xFF, 2 blank zeros, 3 text with command 2, 4 text with command 3.
        QTest::newRow("reported count 3") << true << 3 << QList<quint16> { 0, 3 };
        QTest::newRow("no reported count: all up to 197") << false << 0 << QList<quint16> { 0, 1, 2, 3, 4 };
    }
    void messageBlocksAreSkipped()
    {
        QFETCH(bool, reported);
        QFETCH(int, count);
        QFETCH(QList<quint16>, addresses);
        Connected scale;
        scale.scale.messageCountReported = reported;
        scale.scale.messageCount = count;
        scale.write("MES.USR", record(2, 0, 'x') + record(2, 1, '\xFF') + record(2, 2, '\0') + record(2, 3, 'y') + record(3, 4, 'z'));
        QVERIFY(scale.sender().sendImage(ImageTable::Index::Message).Ok);
        QCOMPARE(scale.addresses(), addresses);
    }

    void blankMessagesPast197AreSkipped()
    {
        Connected scale;
        QByteArray image;
        for (int i = 0; i < 200; ++i)
            image += record(2, quint16(i), i >= 198 ? '\xFF' : 'm');
        scale.write("MES.USR", image);
        const ImageSender::Result result = scale.sender().sendImage(ImageTable::Index::Message);
        QVERIFY(result.Ok);
        QCOMPARE(result.Blocks, 198);
    }

    void missingEmptyAndCutImages()
    {
        Connected scale;
        // A missing image and an empty one both succeed with nothing sent.
        QVERIFY(scale.sender().sendImage(ImageTable::Index::Plu).Ok);
        scale.write("FUNCTION.USR", {});
        QVERIFY(scale.sender().sendImage(ImageTable::Index::FunctionSet).Ok);
        // 261 + 3 = 264 bytes is not a whole number of records. The send stays Ok but writes no
        // block, and Problem names the file and its size.
        scale.write("UNITS.USR", record(10, 248, 'u') + "cut");
        const ImageSender::Result cut = scale.sender().sendImage(ImageTable::Index::Units);
        QVERIFY(cut.Ok);
        QCOMPARE(cut.Blocks, 0);
        QVERIFY(cut.Problem.contains(QStringLiteral("UNITS.USR")));
        QVERIFY(cut.Problem.contains(QStringLiteral("264 bytes")));
        QVERIFY(scale.written().isEmpty());
    }

    // Images that are inputs go out as their files stand: found whatever the case of the name,
    // nothing for a missing file, and a file that cannot be read fails the send with its reason
    // (announced, so the scale's lines say what went wrong).
    void inputFilesAreSentAsTheyStand_data()
    {
        QTest::addColumn<QString>("present"); // "<folder>": a folder of that name; empty: none
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("blocks");
        QTest::addColumn<QString>("problem");
        QTest::newRow("name in other case") << "im.bin" << true << 2 << QString();
        QTest::newRow("no file") << QString() << true << 0 << QString();
        // A folder under the image's name fails the send, and the problem carries the file name
        // and the reason text.
        QTest::newRow("a folder") << "<folder>" << false << 0 << "IM.BIN: sNotRegularFile";
    }
    void inputFilesAreSentAsTheyStand()
    {
        QFETCH(QString, present);
        QFETCH(bool, ok);
        QFETCH(int, blocks);
        QFETCH(QString, problem);
        QTemporaryDir folder;
        if (present == QLatin1String("<folder>"))
            QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("IM.BIN")));
        else if (!present.isEmpty())
            QVERIFY(writeFile(folder.filePath(present), QByteArray(300, '\x44')));
        Connected scale;
        // The folder path is joined to the file name directly, so the trailing slash is needed.
        ImageTable::readFile(scale.images, folder.path() + QLatin1Char('/'), ImageTable::Index::InputMethod);
        ImageSender sender = scale.sender();
        // sends() must be true whenever an entry is present, even the folder that then fails to
        // send.
        QCOMPARE(sender.sends(ImageTable::Index::InputMethod), !present.isEmpty());
        const ImageSender::Result result = sender.sendImage(ImageTable::Index::InputMethod);
        QCOMPARE(result.Ok, ok);
        QCOMPARE(result.Blocks, blocks);
        QVERIFY2(result.Problem.contains(problem), qPrintable(result.Problem));
        if (blocks > 0)
            QCOMPARE(scale.written().last().data, QByteArray(44, '\x44') + QByteArray(212, '\0'));
    }

    void sendStopsAtTheFirstUnacknowledgedBlock()
    {
        Connected scale;
        scale.write("PLU.USR", record(1, 0x200, 'a') + record(1, 0x201, 'b') + record(1, 0x202, 'c'));
        int seen = 0;
        // After the first command-1 packet the fake stops answering reads. Only one block counts
        // as sent, and the third record's address is never written.
        scale.state->onPacket = [&](const FakeScaleState::Packet& packet) {
            if (packet.command == 1 && ++seen == 1)
                scale.state->scales[DefaultScaleNo].answersRead = false;
        };
        const ImageSender::Result result = scale.sender().sendImage(ImageTable::Index::Plu);
        QVERIFY(!result.Ok);
        QCOMPARE(result.Blocks, 1);
        QVERIFY(!scale.addresses().contains(0x202));
    }

    void clearRangeSendsStartEndAndMode()
    {
        Connected scale;
        // Clearing 0x400 to 0x7FF must yield one command-14 packet at address 4. Its data holds
        // the start and end as little-endian words (00 04, FF 07), then a zero mode byte, padded
        // to 256 bytes.
        QVERIFY(scale.sender().clearRange(0x400, 0x7FF));
        const QList<Block> blocks = scale.written();
        QCOMPARE(blocks.size(), 1);
        QCOMPARE(blocks[0].command, quint8(14));
        QCOMPARE(blocks[0].address, quint16(4));
        QCOMPARE(blocks[0].data, QByteArray("\x00\x04\xFF\x07\x00", 5) + QByteArray(251, '\0'));
    }
};

QTEST_MAIN(TestImageSender)
#include "tst_imagesender.moc"
