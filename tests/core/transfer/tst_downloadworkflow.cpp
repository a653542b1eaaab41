#include "TestFiles.h"
#include "TestImageSettings.h"
#include "TestPaths.h"
#include "WorkflowHarness.h"

#include "config/FileNames.h"
#include "config/LanguageTable.h"
#include "config/SystemSettings.h"
#include "images/ImageFileWriter.h"
#include "link/ScaleNumber.h"
#include "transfer/DownloadWorkflow.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

// "Download data" on the per-scale loop over scales modelled in the test: the images of one
// scale never reach another, a scale that stops answering ends "E" and the run goes on, the
// files of a row come from the nearest row above that names one, label images follow the
// firmware number, and the fonts are made once per run before any scale is contacted.
namespace {

ScaleRow rowWithPlu(const char* department, const char* address, const char* pluFile)
{
    ScaleRow row = scaleRow(department, true, "LS", address);
    row.setCell(ScaleListLayout::ColPluFile, pluFile);
    return row;
}

DownloadChoice pluOnly()
{
    DownloadChoice choice;
    choice.plu = true;
    return choice;
}

// The write commands that reached scale number, in order, between its connect and the next one.
QList<FakeScaleState::Packet> packetsFor(WorkflowHarness& harness, qint32 number)
{
    QList<FakeScaleState::Packet> packets;
    bool inSession = false;
    for (const auto& packet : harness.scales->packetsCopy()) {
        if (packet.command == 0x0E && packet.address == 1) {
            inSession = packet.data.left(4) == IntToBcd(number, 8);
            continue;
        }
        if (inSession)
            packets.append(packet);
    }
    return packets;
}

// The packets of command, in order.
QList<FakeScaleState::Packet> withCommand(const QList<FakeScaleState::Packet>& packets, quint8 command)
{
    QList<FakeScaleState::Packet> found;
    for (const auto& packet : packets) {
        if (packet.command == command)
            found.append(packet);
    }
    return found;
}

bool hasPacket(const QList<FakeScaleState::Packet>& packets, quint8 command, quint16 address)
{
    return std::any_of(packets.begin(), packets.end(), [&](const auto& p) { return p.command == command && p.address == address; });
}

bool anyLineContains(const QStringList& lines, const QString& text)
{
    return std::any_of(lines.begin(), lines.end(), [&](const QString& line) { return line.contains(text, Qt::CaseInsensitive); });
}

// The capability and firmware reply of a scale: a no-limit "LS" scale or a 1024 PLU "LB" one;
// the firmware number sits in data bytes 16 and 17, which the capability read does not use.
QByteArray scaleReply(bool noLimitLs, int firmware)
{
    QByteArray data(256, '\0');
    if (noLimitLs)
        data.replace(1, 6, "LB1.00");
    data[16] = static_cast<char>(firmware >> 8);
    data[17] = static_cast<char>(firmware & 0xFF);
    return data;
}

// A label file of the old form: the 296-byte header (width, height) and a striped bitmap.
QByteArray oldLabel(int width, int height, bool withBitmap = true)
{
    QByteArray bytes(296, '\0');
    bytes[2] = static_cast<char>(width & 0xFF);
    bytes[3] = static_cast<char>(width >> 8);
    bytes[4] = static_cast<char>(height & 0xFF);
    bytes[5] = static_cast<char>(height >> 8);
    if (withBitmap)
        bytes += QByteArray(width / 8 * height, '\xAA');
    return bytes;
}

// The font files of the single-byte pass, each holding a marker block instead of glyphs.
const char* const SingleFontFiles[] = { "8X16.FNT", "8x24.fnt", "16X32.FNT", "12x24.FNT", "12L24.FNT", "8H16.FNT" };
const QByteArray FontMarker = QByteArray("MARK").leftJustified(256, '#');

int countOf(const QList<FakeScaleState::Packet>& packets, quint8 command)
{
    return static_cast<int>(std::count_if(packets.begin(), packets.end(), [&](const auto& p) { return p.command == command; }));
}

// The memory writes of messages: command 2 outside the hotkey pages (0x01FD, 0x00FD), which the
// key file made from a PLU text file fills.
int messageWrites(const QList<FakeScaleState::Packet>& packets)
{
    return static_cast<int>(std::count_if(packets.begin(), packets.end(),
                                          [](const auto& p) { return p.command == 2 && p.address != 0x01FD && p.address != 0x00FD; }));
}

} // namespace

class TestDownloadWorkflow : public QObject
{
    Q_OBJECT
    QTemporaryDir FDir;
    QString FFolder;
    int FCase = 0;

private slots:
    void init()
    {
        // A folder of its own for every case: two cases can start within the same millisecond.
        FFolder = QDir(FDir.path()).filePath(QString::number(++FCase)) + QLatin1Char('/');
        QVERIFY(QDir().mkpath(FFolder));
        QVERIFY(QFile::copy(QStringLiteral(TESSRA_TEST_DATA_DIR "/images/five.TXP"), FFolder + QStringLiteral("withmsg.TXP")));
        QVERIFY(QFile::copy(QStringLiteral(TESSRA_TEST_DATA_DIR "/images/five.TXP"), FFolder + QStringLiteral("nomsg.TXP")));
        QVERIFY(writeFile(FFolder + QStringLiteral("withmsg.MSG"), "Fresh\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n"));
    }

    void aScaleWithoutMessagesGetsNoMessageImageOfAnother()
    {
        WorkflowHarness harness;
        harness.settings.workDirectory = FFolder;
        harness.scales->acknowledgesWrites = true;
        harness.scales->scales[1001] = {};
        harness.scales->scales[1002] = {};
        ScaleListSnapshot list;
        list.Rows[0] = rowWithPlu("A", "1001", "withmsg.TXP");
        list.Rows[1] = rowWithPlu("B", "1002", "nomsg.TXP");
        DownloadWorkflow workflow(list, pluOnly(), englishImageSettings(FFolder));
        WorkflowContext& context = harness.context();
        QVERIFY(workflow.run(context));
        QCOMPARE(harness.status.stateOf(1), 'O');
        QCOMPARE(harness.status.stateOf(2), 'O');
        const auto first = packetsFor(harness, 1001);
        const auto second = packetsFor(harness, 1002);
        QCOMPARE(countOf(first, 1), 2);
        QVERIFY(messageWrites(first) > 0);
        QCOMPARE(countOf(second, 1), 2);
        QCOMPARE(messageWrites(second), 0);
        QVERIFY(harness.status.lines.contains(QStringLiteral("sDownload Message")));
        QCOMPARE(harness.status.lines.count(QStringLiteral("sDownload PLU")), 2);
    }

    // What a scale is sent is what was built for it: image files replaced or deleted after the
    // build (by another program, or by another scale's build) change nothing on the link.
    void imagesAreNotReadBackFromTheirFiles_data()
    {
        QTest::addColumn<bool>("deleted");
        QTest::newRow("files replaced") << false;
        QTest::newRow("files deleted") << true;
    }
    void imagesAreNotReadBackFromTheirFiles()
    {
        QFETCH(bool, deleted);
        QVERIFY(writeFile(FFolder + QStringLiteral("shelf.SCR"), oldLabel(16, 8)));
        WorkflowHarness harness;
        harness.settings.workDirectory = FFolder;
        harness.scales->acknowledgesWrites = true;
        harness.scales->scales[1001] = {};
        ScaleListSnapshot list;
        list.Rows[0] = rowWithPlu("A", "1001", "withmsg.TXP");
        list.Rows[0].setCell(ScaleListLayout::ColLabelFormat1, "shelf.SCR");
        DownloadChoice choice = pluOnly();
        choice.labelD0 = true;
        choice.units = true;
        const QStringList files { QStringLiteral("PLU.USR"), QStringLiteral("MES.USR"), QStringLiteral("LABELD0.USR"),
                                  QStringLiteral("UNITS.USR"), QStringLiteral("Hotkey.hex") };
        // The images as built, in the order they are sent; the files are spoilt at the first
        // clear, after every image of the scale was prepared and its file written.
        QByteArray built;
        harness.scales->onPacket = [&](const FakeScaleState::Packet& packet) {
            if (!built.isEmpty() || packet.command != 0x0E || packet.address != 4)
                return;
            ImageFileWriter::wait();
            for (const QString& file : files) {
                const QByteArray image = readFile(FFolder + file);
                built += image;
                if (deleted)
                    QFile::remove(FFolder + file);
                else
                    writeFile(FFolder + file, QByteArray(image.size(), 'Z'));
            }
        };
        DownloadWorkflow workflow(list, choice, englishImageSettings(FFolder));
        WorkflowContext& context = harness.context();
        QVERIFY(workflow.run(context));
        QCOMPARE(harness.status.stateOf(1), 'O');
        QVERIFY(built.size() > 4 * 261);
        QByteArray sent;
        for (const auto& packet : packetsFor(harness, 1001)) {
            if (packet.command == 0x0E)
                continue;
            sent += char(packet.command);
            sent += char(packet.address & 0xFF);
            sent += char(packet.address >> 8);
            sent += packet.data;
        }
        QByteArray expected;
        for (qsizetype at = 0; at < built.size(); at += 261)
            expected += built.mid(at, 259);
        QCOMPARE(sent, expected);
    }

    // The image files are for people and tools: one that cannot be written does not keep a
    // scale from its images, and the run ends with a line naming it.
    void anImageFileThatCannotBeWrittenIsTold()
    {
        WorkflowHarness harness;
        harness.settings.workDirectory = FFolder;
        harness.scales->acknowledgesWrites = true;
        harness.scales->scales[1001] = {};
        ScaleListSnapshot list;
        list.Rows[0] = rowWithPlu("A", "1001", "withmsg.TXP");
        DownloadWorkflow workflow(list, pluOnly(), englishImageSettings(FFolder + QStringLiteral("gone/")));
        WorkflowContext& context = harness.context();
        QVERIFY(workflow.run(context));
        QCOMPARE(harness.status.stateOf(1), 'O');
        QCOMPARE(countOf(packetsFor(harness, 1001), 1), 2);
        const QStringList& lines = harness.status.lines;
        const QString failure = FFolder + QStringLiteral("gone/PLU.USR: sFileWriteError");
        QVERIFY2(std::any_of(lines.begin(), lines.end(), [&](const QString& line) { return line.startsWith(failure); }),
                 qPrintable(lines.join(QLatin1Char('\n'))));
        QCOMPARE(lines.last(), QString(54, QLatin1Char('*')));
    }

    void aScaleThatStopsAnsweringEndsE()
    {
        WorkflowHarness harness;
        harness.settings.workDirectory = FFolder;
        harness.scales->acknowledgesWrites = true;
        harness.scales->scales[1001] = {};
        harness.scales->scales[1002] = {};
        int pluRecords = 0;
        harness.scales->onPacket = [&](const FakeScaleState::Packet& packet) {
            if (packet.command == 1 && ++pluRecords == 1)
                harness.scales->scales[1001].answersRead = false;
        };
        ScaleListSnapshot list;
        list.Rows[0] = rowWithPlu("A", "1001", "nomsg.TXP");
        // No file of its own: the nearest row above gives it.
        list.Rows[1] = scaleRow("B", true, "LS", "1002");
        DownloadWorkflow workflow(list, pluOnly(), englishImageSettings(FFolder));
        WorkflowContext& context = harness.context();
        QVERIFY(!workflow.run(context));
        QCOMPARE(harness.status.stateOf(1), 'E');
        QCOMPARE(harness.status.stateOf(2), 'O');
        QCOMPARE(harness.status.lines.count(QStringLiteral("sCommunicateError")), 1);
        const auto second = packetsFor(harness, 1002);
        // Two clears before the records on a 1024 PLU scale.
        QCOMPARE(second.at(2).command, quint8(0x0E));
        QCOMPARE(second.at(2).address, quint16(4));
        QCOMPARE(second.at(3).address, quint16(4));
        QCOMPARE(countOf(second, 1), 2);
        QCOMPARE(harness.status.lines.at(harness.status.lines.size() - 3), QStringLiteral(">>>>>>>>sLastDownloadData2026-03-04 05:06:07"));
        QCOMPARE(harness.status.lines.last(), QString(54, QLatin1Char('*')));
        QCOMPARE(harness.status.dayLogWrites, 1);
    }

    void aPluFileThatCannotBeBuiltClearsNothing()
    {
        WorkflowHarness harness;
        harness.settings.workDirectory = FFolder;
        harness.scales->acknowledgesWrites = true;
        harness.scales->scales[1001] = {};
        QVERIFY(writeFile(FFolder + QStringLiteral("junk.PLU"), QByteArray(300, 'Z')));
        ScaleListSnapshot list;
        list.Rows[0] = rowWithPlu("A", "1001", "junk.PLU");
        DownloadWorkflow workflow(list, pluOnly(), englishImageSettings(FFolder));
        WorkflowContext& context = harness.context();
        QVERIFY(!workflow.run(context));
        QCOMPARE(harness.status.stateOf(1), 'E');
        const auto packets = packetsFor(harness, 1001);
        for (const auto& packet : packets)
            QVERIFY(!(packet.command == 0x0E && packet.address == 4));
        QCOMPARE(countOf(packets, 1), 0);
        bool named = false;
        for (const QString& line : harness.status.lines)
            named = named || line.contains(QStringLiteral("junk.PLU"));
        QVERIFY(named);
    }

    void labelsGoOnlyToTheScalesWhoseRowsNameThem()
    {
        WorkflowHarness harness;
        harness.settings.workDirectory = FFolder;
        harness.scales->acknowledgesWrites = true;
        for (const qint32 number : { 1001, 1002, 1003 })
            harness.scales->scales[number] = {};
        QVERIFY(writeFile(FFolder + QStringLiteral("shelf.SCR"), oldLabel(16, 8)));
        ScaleListSnapshot list;
        list.Rows[0] = scaleRow("A", true, "LS", "1001");
        list.Rows[0].setCell(ScaleListLayout::ColLabelFormat1, "shelf.SCR");
        // No file cell: the row above gives its files.
        list.Rows[1] = scaleRow("B", true, "LS", "1002");
        // A row naming only a PLU file (that does not exist) has no label of its own.
        list.Rows[2] = rowWithPlu("C", "1003", "missing.PLU");
        DownloadChoice choice;
        choice.plu = false;
        choice.labelD0 = true;
        DownloadWorkflow workflow(list, choice, englishImageSettings(FFolder));
        WorkflowContext& context = harness.context();
        QVERIFY(workflow.run(context));
        for (int row = 1; row <= 3; ++row)
            QCOMPARE(harness.status.stateOf(row), 'O');
        QCOMPARE(harness.status.lines.count(QStringLiteral("sPrepareLabelD0Data")), 2);
        for (const qint32 number : { 1001, 1002 }) {
            const auto packets = packetsFor(harness, number);
            const auto formats = withCommand(packets, 9);
            QCOMPARE(formats.size(), 1);
            QCOMPARE(formats.first().address, quint16(248 + 3));
            QCOMPARE(formats.first().data.at(0), char(6));
            QVERIFY(hasPacket(packets, 0, 768));
        }
        // LABELD0.USR of the scales before is still in the folder; the third scale gets none of it.
        QVERIFY(QFileInfo::exists(FFolder + QStringLiteral("LABELD0.USR")));
        const auto third = packetsFor(harness, 1003);
        QCOMPARE(countOf(third, 9), 0);
        QCOMPARE(countOf(third, 0), 0);
        QCOMPARE(harness.status.lines.count(QStringLiteral("sDownload Label D0")), 2);
    }

    void theLabelCommandsFollowTheFirmware_data()
    {
        QTest::addColumn<bool>("noLimitLs");
        QTest::addColumn<int>("firmware");
        QTest::addColumn<bool>("d1");
        QTest::addColumn<int>("formatCommand");
        QTest::addColumn<int>("formatAddress");
        QTest::addColumn<int>("backgroundCommand");
        QTest::addColumn<int>("backgroundAddress");
        QTest::newRow("LS 5472 D0") << true << 5472 << false << 144 << 0 << 145 << 0;
        QTest::newRow("LS 5472 D1") << true << 5472 << true << 144 << 1 << 145 << 1;
        QTest::newRow("LS 5471 D0") << true << 5471 << false << 9 << 251 << 0 << 768;
        QTest::newRow("LS 5471 D1") << true << 5471 << true << 9 << 251 << 0 << 768 + 96;
        QTest::newRow("LB 6000 D0") << false << 6000 << false << 9 << 251 << 0 << 768;
    }

    void theLabelCommandsFollowTheFirmware()
    {
        QFETCH(bool, noLimitLs);
        QFETCH(int, firmware);
        QFETCH(bool, d1);
        QFETCH(int, formatCommand);
        QFETCH(int, formatAddress);
        QFETCH(int, backgroundCommand);
        QFETCH(int, backgroundAddress);
        WorkflowHarness harness;
        harness.settings.workDirectory = FFolder;
        harness.scales->acknowledgesWrites = true;
        harness.scales->scales[1001].readData = scaleReply(noLimitLs, firmware);
        QVERIFY(writeFile(FFolder + QStringLiteral("shelf.SCR"), oldLabel(16, 8)));
        ScaleListSnapshot list;
        list.Rows[0] = scaleRow("A", true, "LS", "1001");
        list.Rows[0].setCell(d1 ? ScaleListLayout::ColLabelFormat2 : ScaleListLayout::ColLabelFormat1, "shelf.SCR");
        DownloadChoice choice;
        choice.plu = false;
        choice.labelD0 = !d1;
        choice.labelD1 = d1;
        DownloadWorkflow workflow(list, choice, englishImageSettings(FFolder));
        WorkflowContext& context = harness.context();
        QVERIFY(workflow.run(context));
        QCOMPARE(harness.status.stateOf(1), 'O');
        QCOMPARE(harness.capabilities.firmwareNumber, firmware);
        const auto packets = packetsFor(harness, 1001);
        const auto formats = withCommand(packets, quint8(formatCommand));
        QVERIFY(!formats.isEmpty());
        QCOMPARE(formats.first().address, quint16(formatAddress));
        QCOMPARE(formats.first().data.at(0), char(d1 ? 7 : 6));
        QVERIFY(hasPacket(packets, quint8(backgroundCommand), quint16(backgroundAddress)));
        QCOMPARE(harness.status.lines.count(GetLangText(d1 ? "sPrepareLabelD1Data" : "sPrepareLabelD0Data")), 1);
    }

    // The logo goes in rows to a No Limit scale and in bands of 8 rows to a scale of message
    // class 3, as command 20 from address 0; a scale that takes neither ends "E" before anything
    // is sent. A chosen Label-D0 goes with the logo.
    void theLogoFollowsTheScale()
    {
        WorkflowHarness harness;
        harness.settings.workDirectory = FFolder;
        harness.scales->acknowledgesWrites = true;
        harness.scales->scales[1001].readData = scaleReply(true, 0);
        QByteArray model2(256, '\0');
        model2[8] = 2;
        harness.scales->scales[1002].readData = model2;
        harness.scales->scales[1003] = {};
        QImage picture(16, 8, QImage::Format_RGB32);
        picture.fill(Qt::white);
        picture.setPixel(0, 1, qRgb(0, 0, 0));
        QVERIFY(picture.save(FFolder + QStringLiteral("logo.png")));
        QVERIFY(writeFile(FFolder + QStringLiteral("shelf.SCR"), oldLabel(16, 8)));
        ScaleListSnapshot list;
        list.Rows[0] = scaleRow("A", true, "LS", "1001");
        list.Rows[0].setCell(ScaleListLayout::ColLabelFormat1, "shelf.SCR");
        list.Rows[1] = scaleRow("B", true, "LS", "1002");
        list.Rows[2] = scaleRow("C", true, "LS", "1003");
        DownloadChoice choice;
        choice.plu = false;
        choice.labelD0 = true;
        choice.logo = true;
        choice.logoPicture = FFolder + QStringLiteral("logo.png");
        DownloadWorkflow workflow(list, choice, englishImageSettings(FFolder));
        // The third scale failed.
        QVERIFY(!workflow.run(harness.context()));
        QCOMPARE(harness.status.stateOf(1), 'O');
        QCOMPARE(harness.status.stateOf(2), 'O');
        QCOMPARE(harness.status.stateOf(3), 'E');
        QVERIFY(harness.status.lines.contains(GetLangText("sLogoNotForScale")));
        QCOMPARE(harness.status.lines.count(QStringLiteral("sPrepareLabelD0Data")), 2);
        const auto third = packetsFor(harness, 1003);
        QCOMPARE(countOf(third, 20), 0);
        QCOMPARE(countOf(third, 9), 0);

        const auto rows = withCommand(packetsFor(harness, 1001), 20);
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].address, quint16(0));
        QCOMPARE(rows[1].address, quint16(1));
        QCOMPARE(rows[0].data.left(3), QByteArray("PPX"));
        // Row 1, leftmost pixel: the third byte of the pixels.
        QCOMPARE(rows[1].data.left(4), QByteArray("\0\0\x80\0", 4));
        const auto bands = withCommand(packetsFor(harness, 1002), 20);
        QCOMPARE(bands.size(), 2);
        QCOMPARE(bands[0].data.left(3), QByteArray("PPD"));
        // Column 0 of the one band, bit 1 for the second row.
        QCOMPARE(bands[1].data.left(2), QByteArray("\x02\0", 2));
        QCOMPARE(readFile(FFolder + QStringLiteral("Logo.hex")).size(), 256 + 16);
    }

    // A logo picture that cannot be read ends the scale "E" with the picture's name.
    void anUnreadableLogoEndsTheScaleE()
    {
        WorkflowHarness harness;
        harness.settings.workDirectory = FFolder;
        harness.scales->acknowledgesWrites = true;
        harness.scales->scales[1001].readData = scaleReply(true, 0);
        ScaleListSnapshot list;
        list.Rows[0] = scaleRow("A", true, "LS", "1001");
        DownloadChoice choice;
        choice.plu = false;
        choice.logo = true;
        choice.logoPicture = FFolder + QStringLiteral("missing.bmp");
        DownloadWorkflow workflow(list, choice, englishImageSettings(FFolder));
        QVERIFY(!workflow.run(harness.context()));
        QCOMPARE(harness.status.stateOf(1), 'E');
        QVERIFY(anyLineContains(harness.status.lines, QStringLiteral("missing.bmp")));
        QCOMPARE(countOf(packetsFor(harness, 1001), 20), 0);
    }

    void aLabelThatCannotBeBuiltClearsNothing()
    {
        WorkflowHarness harness;
        harness.settings.workDirectory = FFolder;
        harness.scales->acknowledgesWrites = true;
        harness.scales->scales[1001] = {};
        // 600 rows of background take more blocks than the label's area holds.
        QVERIFY(writeFile(FFolder + QStringLiteral("tall.SCR"), oldLabel(16, 600, false)));
        ScaleListSnapshot list;
        list.Rows[0] = rowWithPlu("A", "1001", "nomsg.TXP");
        list.Rows[0].setCell(ScaleListLayout::ColLabelFormat1, "tall.SCR");
        DownloadChoice choice;
        choice.labelD0 = true;
        DownloadWorkflow workflow(list, choice, englishImageSettings(FFolder));
        WorkflowContext& context = harness.context();
        QVERIFY(!workflow.run(context));
        QCOMPARE(harness.status.stateOf(1), 'E');
        const auto packets = packetsFor(harness, 1001);
        QVERIFY(!hasPacket(packets, 0x0E, 4));
        QCOMPARE(countOf(packets, 1), 0);
        QCOMPARE(countOf(packets, 9), 0);
        QVERIFY(anyLineContains(harness.status.lines, QStringLiteral("tall.SCR")));
    }

    void theSecondMessageSwitchIsReadAtEachRun()
    {
        // Message 1 and second message 9.
        QVERIFY(writeFile(FFolder + QStringLiteral("two.TXP"), "1\tApple\t1\t123\t7\t1250\t4\t21\t0\t0\t0\t0\t0\t1\t9\t0\t64\t0\t0\r\n"));
        // The PLU image of a run whose SYSTEM.CFG holds settingsFile, by a workflow made while the
        // program's settings said remembered.
        const auto pluImage = [&](bool remembered, const QByteArray& settingsFile) {
            QFile::remove(FFolder + QStringLiteral("SYSTEM.CFG"));
            if (!settingsFile.isEmpty() && !writeFile(FFolder + QStringLiteral("SYSTEM.CFG"), settingsFile))
                return QByteArray();
            WorkflowHarness harness;
            harness.settings = RunSettings::read(FFolder, systemSettings());
            harness.settings.sessions = 1;
            harness.scales->acknowledgesWrites = true;
            harness.scales->scales[1001] = {};
            ScaleListSnapshot list;
            list.Rows[0] = rowWithPlu("A", "1001", "two.TXP");
            ImageSettings settings = englishImageSettings(FFolder);
            settings.useMessage2 = remembered;
            DownloadWorkflow workflow(list, pluOnly(), settings);
            WorkflowContext& context = harness.context();
            return workflow.run(context) ? readFile(FFolder + QStringLiteral("PLU.USR")) : QByteArray();
        };
        const QByteArray off = pluImage(false, "[Default]\r\nUse Message2=0\r\n");
        const QByteArray on = pluImage(false, "[Default]\r\nUse Message2=1\r\n");
        QVERIFY(!off.isEmpty() && !on.isEmpty());
        QVERIFY(off != on);
        // The settings file as it is when the run starts wins over the value the program started with.
        QCOMPARE(pluImage(true, "[Default]\r\nUse Message2=0\r\n"), off);
        QCOMPARE(pluImage(false, "[Default]\r\nUse Message2=1\r\n"), on);
        QCOMPARE(pluImage(true, {}), off);
    }

    void singleByteFontsAreMadeAndSentToTheirAreas()
    {
        WorkflowHarness harness;
        harness.settings.workDirectory = FFolder;
        harness.scales->acknowledgesWrites = true;
        harness.scales->scales[1001].readData = scaleReply(true, 0);
        ScaleListSnapshot list;
        list.Rows[0] = scaleRow("A", true, "LS", "1001");
        DownloadChoice choice;
        choice.plu = false;
        choice.singleFont = true;
        ImageSettings settings = englishImageSettings(FFolder);
        settings.confirmMakeFont = false;
        DownloadWorkflow workflow(list, choice, settings);
        WorkflowContext& context = harness.context();
        QVERIFY(workflow.run(context));
        QCOMPARE(harness.status.stateOf(1), 'O');
        QVERIFY(harness.interaction.questions.isEmpty());
        const auto packets = packetsFor(harness, 1001);
        // Command, first block and block count of each font; 12x24 goes to a no-limit scale,
        // 12L24 (command 149 like 8H16) only to scales of font type 4.
        const struct {
            quint8 command;
            quint16 base;
            int blocks;
            const char* file;
        } fonts[] = {
            { 3, 256, 16, "8x16.fnt" }, { 4, 272, 24, "8x24.fnt" }, { 5, 960, 64, "16x32.fnt" },
            { 6, 0, 48, "12x24.fnt" },  { 149, 0, 16, "8H16.fnt" },
        };
        for (const auto& font : fonts) {
            const auto blocks = withCommand(packets, font.command);
            QCOMPARE(blocks.size(), font.blocks);
            for (int i = 0; i < font.blocks; ++i)
                QCOMPARE(blocks.at(i).address, quint16(font.base + i));
            QCOMPARE(blocks.first().data, readFile(FileNames::findNoCase(FFolder, QLatin1String(font.file))).left(256));
        }
        QCOMPARE(readFile(FileNames::findNoCase(FFolder, QStringLiteral("12L24.fnt"))).size(), 256 * 36);
    }

    void theRebuildQuestionDecidesWhetherFontsAreMadeAnew_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<bool>("fontsExist");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("rebuilt");
        QTest::newRow("not asked") << false << true << true << false << false;
        QTest::newRow("answered No") << true << true << false << true << false;
        QTest::newRow("answered Yes") << true << true << true << true << true;
        // Nothing to keep: the fonts are made without a question, whatever the answer would be.
        QTest::newRow("no font files") << true << false << false << false << true;
    }

    void theRebuildQuestionDecidesWhetherFontsAreMadeAnew()
    {
        QFETCH(bool, confirm);
        QFETCH(bool, fontsExist);
        QFETCH(bool, answer);
        QFETCH(bool, asked);
        QFETCH(bool, rebuilt);
        for (const char* name : SingleFontFiles) {
            if (fontsExist)
                QVERIFY(writeFile(FFolder + QLatin1String(name), FontMarker));
        }
        WorkflowHarness harness;
        harness.settings.workDirectory = FFolder;
        harness.scales->acknowledgesWrites = true;
        harness.scales->scales[1001] = {};
        harness.interaction.answer = answer;
        ScaleListSnapshot list;
        list.Rows[0] = scaleRow("A", true, "LB", "1001");
        DownloadChoice choice;
        choice.plu = false;
        choice.singleFont = true;
        ImageSettings settings = englishImageSettings(FFolder);
        settings.confirmMakeFont = confirm;
        DownloadWorkflow workflow(list, choice, settings);
        WorkflowContext& context = harness.context();
        QVERIFY(workflow.run(context));
        QCOMPARE(harness.interaction.questions, asked ? QStringList { GetLangText("saskrebuildfnt") } : QStringList());
        const auto font8x16 = withCommand(packetsFor(harness, 1001), 3);
        QCOMPARE(font8x16.size(), rebuilt ? 16 : 1);
        QCOMPARE(font8x16.first().data == FontMarker, !rebuilt);
        // One file per font, whatever case the old one had.
        const QStringList files = QDir(FFolder).entryList({ QStringLiteral("8x16.fnt") }, QDir::Files);
        QCOMPARE(files.size(), 1);
        QCOMPARE(readFile(FFolder + files.first()).size(), rebuilt ? 4096 : 256);
    }

    void aFontThatCannotBeMadeEndsTheRunBeforeAnyScale_data()
    {
        QTest::addColumn<bool>("stopped");
        QTest::addColumn<bool>("folderMissing");
        QTest::newRow("stopped while drawing") << true << false;
        QTest::newRow("folder missing") << false << true;
    }

    void aFontThatCannotBeMadeEndsTheRunBeforeAnyScale()
    {
        QFETCH(bool, stopped);
        QFETCH(bool, folderMissing);
        WorkflowHarness harness;
        harness.settings.workDirectory = FFolder;
        harness.scales->acknowledgesWrites = true;
        harness.scales->scales[1001] = {};
        if (stopped)
            harness.stop.request();
        ScaleListSnapshot list;
        list.Rows[0] = rowWithPlu("A", "1001", "nomsg.TXP");
        DownloadChoice choice;
        choice.singleFont = true;
        DownloadWorkflow workflow(list, choice, englishImageSettings(folderMissing ? FFolder + QStringLiteral("gone/") : FFolder));
        WorkflowContext& context = harness.context();
        QVERIFY(!workflow.run(context));
        QCOMPARE(harness.scales->opensCount(), 0);
        QVERIFY(harness.scales->packetsCopy().isEmpty());
        QCOMPARE(harness.status.stateOf(1), char(0));
        QVERIFY(anyLineContains(harness.status.lines, QStringLiteral("8x16.fnt")));
    }

    void theDoubleByteFontSendsLfzkMadeAnewUnlessFixed_data()
    {
        QTest::addColumn<bool>("fixed");
        QTest::newRow("library made anew") << false;
        QTest::newRow("fixed library") << true;
    }

    void theDoubleByteFontSendsLfzkMadeAnewUnlessFixed()
    {
        QFETCH(bool, fixed);
        QVERIFY(writeFile(FFolder + QStringLiteral("LFZK.DAT"), QByteArray("\xB0\xA1\xB0\xA2")));
        QVERIFY(writeFile(FFolder + QStringLiteral("LFZK.FNT"), FontMarker));
        QVERIFY(writeFile(FFolder + QStringLiteral("16H16.FNT"), FontMarker + FontMarker));
        WorkflowHarness harness;
        harness.settings.workDirectory = FFolder;
        harness.scales->acknowledgesWrites = true;
        harness.scales->scales[1001].readData = scaleReply(true, 0);
        ScaleListSnapshot list;
        list.Rows[0] = scaleRow("A", true, "LS", "1001");
        DownloadChoice choice;
        choice.plu = false;
        choice.doubleFont = true;
        ImageSettings settings = englishImageSettings(FFolder);
        settings.fixedLfzk = fixed;
        settings.confirmMakeFont = false;
        DownloadWorkflow workflow(list, choice, settings);
        WorkflowContext& context = harness.context();
        QVERIFY(workflow.run(context));
        QCOMPARE(harness.status.stateOf(1), 'O');
        const auto packets = packetsFor(harness, 1001);
        // LFZK.FNT at "LFZK Ext" on scales that are not of the 1024 PLU class.
        const auto lfzk = withCommand(packets, 7);
        QCOMPARE(lfzk.size(), 1);
        QCOMPARE(lfzk.first().address, quint16(2048));
        QCOMPARE(lfzk.first().data == FontMarker, fixed);
        QCOMPARE(readFile(FFolder + QStringLiteral("LFZK.FNT")).size(), fixed ? 256 : 2 * 72);
        // Without the rebuild 16H16.FNT goes out as it is.
        const auto table = withCommand(packets, 148);
        QCOMPARE(table.size(), 2);
        QCOMPARE(table.at(1).address, quint16(1));
        QCOMPARE(table.at(1).data, FontMarker);
    }

    // With PLU data chosen, a scale whose PLU file cannot be had ends "E" before anything is
    // cleared: sent its other images it would end "O" with its old PLUs. It is let go, and the
    // run goes on with the next scale.
    void aScaleWithoutItsPluFileEndsEBeforeAnythingIsCleared_data()
    {
        QTest::addColumn<QByteArray>("cell"); // the PLU cell of the first row
        QTest::addColumn<QString>("line"); // the line that says why; @ stands for the work folder
        QTest::newRow("file not there") << QByteArray("gone.TXP") << "sNoAssignPLUFile @gone.TXP";
        QTest::newRow("no file named") << QByteArray() << "sNoAssignPLUFile";
        QTest::newRow("a folder named like a PLU file") << QByteArray("folder.TXP") << "@folder.TXP: sNotRegularFile: a folder";
    }
    void aScaleWithoutItsPluFileEndsEBeforeAnythingIsCleared()
    {
        QFETCH(QByteArray, cell);
        QFETCH(QString, line);
        QVERIFY(QDir().mkpath(FFolder + QStringLiteral("folder.TXP")));
        WorkflowHarness harness;
        harness.settings.workDirectory = FFolder;
        harness.scales->acknowledgesWrites = true;
        harness.scales->scales[1001] = {};
        harness.scales->scales[1002] = {};
        ScaleListSnapshot list;
        list.Rows[0] = rowWithPlu("A", "1001", cell.constData());
        list.Rows[1] = rowWithPlu("B", "1002", "nomsg.TXP");
        DownloadChoice choice = pluOnly();
        choice.units = true;
        DownloadWorkflow workflow(list, choice, englishImageSettings(FFolder));
        WorkflowContext& context = harness.context();
        QVERIFY(!workflow.run(context));
        QCOMPARE(harness.status.stateOf(1), 'E');
        QCOMPARE(harness.status.stateOf(2), 'O');
        QVERIFY2(harness.status.lines.contains(line.replace(QLatin1Char('@'), QDir::toNativeSeparators(FFolder))),
                 qPrintable(harness.status.lines.join(QLatin1Char('\n'))));
        // Connect, capability and firmware reads, then the disconnect: no clear, no image.
        const auto packets = packetsFor(harness, 1001);
        QCOMPARE(packets.size(), 3);
        QCOMPARE(packets.last().command, quint8(0x0E));
        QCOMPARE(packets.last().address, quint16(2));
        QCOMPARE(countOf(packetsFor(harness, 1002), 1), 2);
    }

    // USER.FNT and USER.IDX are empty when every double-byte character of the names is in the
    // LFZK library: then nothing is sent and nothing announced.
    void anEmptyUserFontIsNeitherSentNorAnnounced_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<bool>("userFont");
        QTest::newRow("every character in the library") << QByteArray("\xB0\xA1 Apple") << false;
        QTest::newRow("a character of the user font") << QByteArray("\xC6\xBB Apple") << true;
    }
    void anEmptyUserFontIsNeitherSentNorAnnounced()
    {
        QFETCH(QByteArray, name);
        QFETCH(bool, userFont);
        QVERIFY(writeFile(FFolder + QStringLiteral("LFZK.DAT"), QByteArray("\xB0\xA1\xB0\xA2")));
        QVERIFY(writeFile(FFolder + QStringLiteral("cn.TXP"), "1\t" + name + "\t1\t1001\t7\t101\t4\t21\t0\t0\t0\t0\t0\t0\t0\t0\t64\t0\t0\r\n"));
        WorkflowHarness harness;
        harness.settings.workDirectory = FFolder;
        harness.scales->acknowledgesWrites = true;
        harness.scales->scales[1001] = {};
        ScaleListSnapshot list;
        list.Rows[0] = rowWithPlu("A", "1001", "cn.TXP");
        ImageSettings settings = englishImageSettings(FFolder);
        settings.languageCode = "CHINESE";
        settings.area = "CHINA";
        DownloadWorkflow workflow(list, pluOnly(), settings);
        WorkflowContext& context = harness.context();
        QVERIFY(workflow.run(context));
        QCOMPARE(harness.status.stateOf(1), 'O');
        QCOMPARE(QFileInfo(FFolder + QStringLiteral("USER.FNT")).size() > 0, userFont);
        const auto packets = packetsFor(harness, 1001);
        QCOMPARE(countOf(packets, 7) > 0, userFont);
        QCOMPARE(countOf(packets, 8) > 0, userFont);
        QCOMPARE(harness.status.lines.contains(QStringLiteral("sDownload User Font")), userFont);
        QCOMPARE(harness.status.lines.contains(QStringLiteral("sDownload User index")), userFont);
        QVERIFY(harness.status.lines.contains(QStringLiteral("sDownload PLU")));
    }

    // The double-byte font option with no library to send (no LFZK.DAT to draw it from, a fixed
    // library that is not there) fails the run by name before any scale: it used to send nothing
    // and end "O".
    void aDoubleByteFontWithNothingToSendEndsTheRun_data()
    {
        QTest::addColumn<bool>("fixed");
        QTest::addColumn<QByteArray>("existingLibrary"); // "<none>": no LFZK.FNT
        QTest::addColumn<QString>("line");
        QTest::newRow("no LFZK.DAT") << false << QByteArray("<none>") << "@LFZK.FNT: sLfzkListEmpty: LFZK.DAT";
        QTest::newRow("no LFZK.DAT, an old library there") << false << QByteArray("old") << "@LFZK.FNT: sLfzkListEmpty: LFZK.DAT";
        QTest::newRow("fixed library missing") << true << QByteArray("<none>") << "@LFZK.FNT: sFixedFontMissing";
        QTest::newRow("fixed library empty") << true << QByteArray() << "@LFZK.FNT: sFixedFontMissing";
    }
    void aDoubleByteFontWithNothingToSendEndsTheRun()
    {
        QFETCH(bool, fixed);
        QFETCH(QByteArray, existingLibrary);
        QFETCH(QString, line);
        if (existingLibrary != "<none>")
            QVERIFY(writeFile(FFolder + QStringLiteral("LFZK.FNT"), existingLibrary));
        WorkflowHarness harness;
        harness.settings.workDirectory = FFolder;
        harness.scales->acknowledgesWrites = true;
        harness.scales->scales[1001] = {};
        ScaleListSnapshot list;
        list.Rows[0] = rowWithPlu("A", "1001", "nomsg.TXP");
        DownloadChoice choice;
        choice.doubleFont = true;
        ImageSettings settings = englishImageSettings(FFolder);
        settings.fixedLfzk = fixed;
        settings.confirmMakeFont = false;
        DownloadWorkflow workflow(list, choice, settings);
        WorkflowContext& context = harness.context();
        QVERIFY(!workflow.run(context));
        QCOMPARE(harness.scales->opensCount(), 0);
        QVERIFY(harness.scales->packetsCopy().isEmpty());
        QVERIFY2(harness.status.lines.contains(line.replace(QLatin1Char('@'), FFolder)), qPrintable(harness.status.lines.join(QLatin1Char('\n'))));
        if (existingLibrary != "<none>")
            QCOMPARE(readFile(FFolder + QStringLiteral("LFZK.FNT")), existingLibrary);
    }
};

QTEST_MAIN(TestDownloadWorkflow)
#include "tst_downloadworkflow.moc"
