/*
 * Builds the demo installation from fixed tables: scale rows, sample PLUs, message blocks and a
 * label layout. The byte builders turn those tables into the sample file contents. prepare writes
 * each file and each SYSTEM.CFG key only where it is absent, so running it again leaves a changed
 * demo alone. scales() and serialScales() describe the simulated scales, and the argument builders
 * turn them into command lines for the simulator and for socat. The paths for the serial line come
 * from pcLine and scaleLine, so the settings and the process arguments name the same two links.
 */
#include "DemoHome.h"

#include "config/FileNames.h"
#include "config/IniFile.h"
#include "scalelist/TMachineList.h"
#include "transfer/DownloadChoice.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace DemoHome {

namespace {

// One row of a demo scale list. The department mark and name are filled only on the first row of a
// department, and the rows after it leave them blank.
struct DemoRow {
    const char* departmentMark;
    const char* department;
    const char* labelScale;
    const char* remark;
    const char* address;
};

const DemoRow kRows[] = {
    { "Y", "Fresh food", "Deli", "LB 1024", "127.0.0.2" },
    { "", "", "Butcher", "LB 5120", "127.0.0.3" },
    { "Y", "Bakery", "Bread", "LS", "127.0.0.4" },
    { "", "", "Cakes", "LP", "127.0.0.5" },
};

// On the serial line, the address column holds the scale's serial number; serialScales() turns it
// back into a number.
const DemoRow kSerialRows[] = {
    { "Y", "Serial line", "Counter 1", "LB 5120", "30001" },
    { "", "", "Counter 2", "LB 5120", "30002" },
    { "", "", "Counter 3", "LB 5120", "30003" },
};

constexpr char kSimFolder[] = "sim";

// The message numbers used, 1 to 3, line up with the three eight-line blocks that messageFileBytes
// writes in order.
struct DemoPlu {
    int lfCode;
    const char* name;
    const char* itemCode;
    int unitPrice; // in cents
    int weightUnit; // 4 kg, 9 pcs(g)
    int message;
};

const DemoPlu kPlus[] = {
    { 1, "Apples Braeburn", "1001", 299, 4, 1 },
    { 2, "Bananas", "1002", 189, 4, 1 },
    { 3, "Cherry tomatoes", "1003", 549, 4, 1 },
    { 4, "Ham, smoked", "2001", 1890, 4, 2 },
    { 5, "Salami Milano", "2002", 2450, 4, 2 },
    { 6, "Chicken breast", "2003", 1290, 4, 2 },
    { 7, "Emmental", "3001", 1690, 4, 3 },
    { 8, "Sourdough bread", "4001", 420, 9, 0 },
    { 9, "Croissant", "4002", 120, 9, 0 },
    { 10, "Olives, green", "3002", 990, 4, 3 },
};

// Each message is padded with empty strings to exactly eight lines, so the message file has 3 × 8
// = 24 CRLF lines.
const char* const kMessages[][8] = {
    { "Class I", "Origin: see shelf label", "Keep cool and dry", "", "", "", "", "" },
    { "Keep refrigerated at 0-4 C", "Use within 3 days of opening", "Ingredients: meat, salt,", "spices, antioxidant E301",
      "", "", "", "" },
    { "Keep refrigerated", "Contains milk", "", "", "", "", "", "" },
};

constexpr int kLabelWidth = 384;
constexpr int kLabelHeight = 240;

// An existing path counts as success and is not touched. QSaveFile writes to a temporary file and
// only replaces the path on commit, so a failed write leaves no half-written file there.
bool writeNew(const QString& path, const QByteArray& bytes, QString* error)
{
    if (QFileInfo::exists(path))
        return true;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = QDir::toNativeSeparators(path) + QStringLiteral(": ") + file.errorString();
        return false;
    }
    return true;
}

// Little-endian, low byte first: 384 (0x0180) is stored as 0x80, then 0x01.
void putLe16(QByteArray& bytes, int offset, int value)
{
    bytes[offset] = static_cast<char>(value & 0xFF);
    bytes[offset + 1] = static_cast<char>((value >> 8) & 0xFF);
}

// Field entry i of a label header record: in use, then seven 16-bit values (x, y, and what the
// label editor stores for the element).
void putField(QByteArray& header, int index, int x, int y, int size)
{
    // Entries are 16 bytes each from offset 6, so entry 4 starts at 70. Only x, y and size are
    // written; the byte after the in-use flag and the other four values stay zero.
    const int offset = 6 + 16 * index;
    header[offset] = 1;
    putLe16(header, offset + 2, x);
    putLe16(header, offset + 4, y);
    putLe16(header, offset + 6, size);
}

// An existing list file is kept as it is. Every demo row is selected with "Y" and points at the
// same label and PLU file. Rows of the fixed-size array beyond the demo entries stay
// default-constructed.
template<size_t N>
bool writeScaleList(const QString& path, const DemoRow (&demoRows)[N], QString* error)
{
    if (QFileInfo::exists(path))
        return true;
    std::array<ScaleRow, ScaleListLayout::RowCount> rows;
    int index = 0;
    for (const DemoRow& demo : demoRows) {
        ScaleRow& row = rows[static_cast<size_t>(index++)];
        row.setCell(ScaleListLayout::ColDepartmentMark, demo.departmentMark);
        row.setCell(ScaleListLayout::ColDepartment, demo.department);
        row.setCell(ScaleListLayout::ColSelectionMark, "Y");
        row.setCell(ScaleListLayout::ColLabelScale, demo.labelScale);
        row.setCell(ScaleListLayout::ColRemark, demo.remark);
        row.setCell(ScaleListLayout::ColAddress, demo.address);
        row.setCell(ScaleListLayout::ColLabelFormat1, LabelFile);
        row.setCell(ScaleListLayout::ColPluFile, PluFile);
    }
    TMachineList machines;
    machines.StoreRows(rows);
    // The list writer's own error text becomes the reason, without the path added.
    if (!machines.Save(path)) {
        if (error)
            *error = machines.lastError().text();
        return false;
    }
    return true;
}

} // namespace

// The order and addresses match kRows. The serial numbers 10001–10004 keep each simulated scale
// distinct.
QList<Scale> scales()
{
    return {
        { "127.0.0.2", "1024", "LB", 10001 },
        { "127.0.0.3", "5120", "LB", 10002 },
        { "127.0.0.4", "nolimit", "LS", 10003 },
        { "127.0.0.5", "nolimit", "LP", 10004 },
    };
}

QList<Scale> serialScales()
{
    QList<Scale> result;
    for (const DemoRow& row : kSerialRows)
        result.append({ row.address, "5120", "LB", QByteArray(row.address).toInt() });
    return result;
}

QString pcLine(const QString& programFolder)
{
    // Both ends lie in the "sim" folder that prepare creates, and the path is absolute so that
    // socat's links and the COM1 device setting name the same file.
    return QDir(programFolder).absoluteFilePath(QStringLiteral("sim/serial-pc"));
}

QString scaleLine(const QString& programFolder)
{
    return QDir(programFolder).absoluteFilePath(QStringLiteral("sim/serial-scales"));
}

// Only the PLU data and label D0 are chosen; every other field keeps its default.
DownloadChoice downloadChoice()
{
    DownloadChoice choice;
    choice.plu = true;
    choice.labelD0 = true;
    return choice;
}

QString defaultFolder(const QString& executableFolder)
{
    return QDir(executableFolder).filePath(QStringLiteral("demo-home"));
}

// Writes one tab-separated CRLF line per PLU, with the hotkey numbered 1 to 10 in table order. The
// unit price is in cents, and the weight unit is printed in hex (4 and 9 look the same as in
// decimal). The remaining columns are fixed values, e.g. "%6.3f" of 0.0 gives " 0.000".
QByteArray pluFileBytes()
{
    QByteArray bytes;
    int hotkey = 1;
    for (const DemoPlu& plu : kPlus) {
        const QByteArray line = QString::asprintf("%d\t%s\t%d\t%s\t%d\t%d\t%x\t%d\t%6.3f\t%d\t%d\t%6.3f\t%d\t%d\t%d\t%d\t%d\t%.4f\t%d",
                                                     hotkey++, plu.name, plu.lfCode, plu.itemCode, 7, plu.unitPrice,
                                                     plu.weightUnit, 21, 0.0, 3, 0, 0.0, 0, plu.message, 0, 0, 64, 0.0, 0)
                                     .toLatin1();
        bytes += line + "\r\n";
    }
    return bytes;
}

QByteArray messageFileBytes()
{
    QByteArray bytes;
    for (const auto& message : kMessages) {
        for (const char* line : message)
            bytes += QByteArray(line) + "\r\n";
    }
    return bytes;
}

QByteArray labelFileBytes()
{
    // The first header byte is 6, and width and height go at byte offsets 2 and 4. The whole file
    // is "AL" (2 bytes) + 504 header bytes + 8 zero bytes + 48 × 240 = 11520 bitmap bytes, for
    // 12034 bytes in all.
    QByteArray header(504, '\0');
    header[0] = 6;
    putLe16(header, 2, kLabelWidth);
    putLe16(header, 4, kLabelHeight);
    putField(header, 0, 16, 16, 24); // name
    putField(header, 1, 16, 64, 16); // weight
    putField(header, 2, 200, 64, 16); // unit price
    putField(header, 3, 200, 112, 24); // total price
    putField(header, 4, 16, 168, 48); // barcode

    // One bit per pixel, 48 bytes per row, leftmost pixel in the top bit: x = 10 is byte 1 of its
    // row, mask 0x80 >> 2 = 0x20.
    const int rowBytes = kLabelWidth / 8;
    QByteArray bitmap(rowBytes * kLabelHeight, '\0');
    auto setPixel = [&](int x, int y) { bitmap[y * rowBytes + x / 8] = static_cast<char>(bitmap[y * rowBytes + x / 8] | (0x80 >> (x % 8))); };
    // The bitmap gets a frame two pixels thick, at 2–3 from each edge, plus one full-width rule at
    // y = 52.
    for (int x = 0; x < kLabelWidth; ++x) {
        for (int y : { 2, 3, kLabelHeight - 4, kLabelHeight - 3, 52 })
            setPixel(x, y);
    }
    for (int y = 2; y < kLabelHeight - 2; ++y) {
        for (int x : { 2, 3, kLabelWidth - 4, kLabelWidth - 3 })
            setPixel(x, y);
    }
    return QByteArray("AL") + header + QByteArray(8, '\0') + bitmap;
}

// If either folder cannot be made, the error holds only the work folder's path, with no reason
// text.
bool prepare(const QString& programFolder, QString* error)
{
    const QDir home(programFolder);
    if (!home.mkpath(QString::fromLatin1(WorkFolder)) || !home.mkpath(QString::fromLatin1(kSimFolder))) {
        if (error)
            *error = QDir::toNativeSeparators(home.filePath(QString::fromLatin1(WorkFolder)));
        return false;
    }
    const QDir work(home.filePath(QString::fromLatin1(WorkFolder)));
    const QString listPath = work.filePath(QString::fromLatin1(ListFile));
    // The || chain stops at the first failure, so error describes that file and the later files
    // are not written.
    if (!writeNew(work.filePath(QString::fromLatin1(PluFile)), pluFileBytes(), error)
        || !writeNew(work.filePath(QString::fromLatin1(MessageFile)), messageFileBytes(), error)
        || !writeNew(work.filePath(QString::fromLatin1(LabelFile)), labelFileBytes(), error)
        || !writeScaleList(listPath, kRows, error)
        || !writeScaleList(work.filePath(QString::fromLatin1(SerialListFile)), kSerialRows, error))
        return false;

    // findNoCase lets an existing config named in another letter case be reused. The batch holds
    // every write below until commitBatch.
    IniFile settings(FileNames::findNoCase(programFolder, QStringLiteral("SYSTEM.CFG")));
    settings.beginBatch();
    if (!settings.valueExists("TESSRA", "WorkDir"))
        settings.writeString("TESSRA", "WorkDir", WorkFolder);
    // The start-up list is stored with a backslash, "work\DEMO.L32".
    if (!settings.valueExists("Applition", "SetIpConfig"))
        settings.writeString("Applition", "SetIpConfig", QByteArray(WorkFolder) + '\\' + ListFile);
    if (!settings.valueExists("Comm", "Mode"))
        settings.writeInteger("Comm", "Mode", 1);
    if (!settings.valueExists("Comm", "Port"))
        settings.writeInteger("Comm", "Port", SerialPort);
    // With SerialPort 1 the key is "COM1 Device", and its value is the PC end of the
    // pseudo-terminal pair.
    const QByteArray deviceKey = "COM" + QByteArray::number(SerialPort) + " Device";
    if (!settings.valueExists("Comm", deviceKey))
        settings.writeString("Comm", deviceKey, pcLine(programFolder).toUtf8());
    // Simulated scales take data as fast as it comes: the fastest speed (115200) after the
    // connect, and short broadcast delays.
    for (const auto& [key, value] :
         { std::pair { "BaudRate", 4 }, { "Broadcast delay", 5 }, { "Clear 64K delay", 200 }, { "Flash data delay", 200 } }) {
        if (!settings.valueExists("Comm", key))
            settings.writeInteger("Comm", key, value);
    }
    if (!settings.valueExists("Language", "lngstr"))
        settings.writeString("Language", "lngstr", "_en");
    if (!settings.commitBatch()) {
        if (error)
            *error = QDir::toNativeSeparators(settings.path()) + QStringLiteral(": ") + settings.lastError();
        return false;
    }
    return true;
}

// Each UDP scale listens on port 5001 of its own loopback address and keeps its state in
// sim/<address>, e.g. sim/127.0.0.2.
QStringList simulatorArguments(const Scale& scale, const QString& programFolder)
{
    const QString address = QString::fromLatin1(scale.Address);
    return {
        QStringLiteral("--udp"), address + QStringLiteral(":5001"),
        QStringLiteral("--serial-no"), QString::number(scale.SerialNo),
        QStringLiteral("--class"), QString::fromLatin1(scale.PluClass),
        QStringLiteral("--kind"), QString::fromLatin1(scale.Kind),
        QStringLiteral("--state"), QDir(programFolder).filePath(QStringLiteral("sim/") + address),
    };
}

// One simulator answers for every serial number, e.g. "30001,30002,30003". It takes class and kind
// from the first scale, since all of them share those values.
QStringList serialSimulatorArguments(const QString& programFolder)
{
    QStringList numbers;
    for (const Scale& scale : serialScales())
        numbers.append(QString::number(scale.SerialNo));
    const Scale first = serialScales().first();
    return {
        QStringLiteral("--serial"), scaleLine(programFolder),
        QStringLiteral("--serial-no"), numbers.join(QLatin1Char(',')),
        QStringLiteral("--class"), QString::fromLatin1(first.PluClass),
        QStringLiteral("--kind"), QString::fromLatin1(first.Kind),
        QStringLiteral("--state"), QDir(programFolder).filePath(QStringLiteral("sim/serial")),
    };
}

// socat gets two raw pty addresses with echo off, each linked at a fixed path, so the link names
// are known before the pseudo-terminals exist.
QStringList serialLineArguments(const QString& programFolder)
{
    return {
        QStringLiteral("pty,raw,echo=0,link=") + pcLine(programFolder),
        QStringLiteral("pty,raw,echo=0,link=") + scaleLine(programFolder),
    };
}

} // namespace DemoHome
