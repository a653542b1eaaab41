/*
 * Loads and saves a simulated scale's state as a set of files in one directory. The helpers read
 * whole files and treat a missing file as success with nothing read. They parse "[CC] AAAAA HEX"
 * text lines into maps keyed by ScaleData::blockKey, and check binary blocks of a fixed size. load
 * parses the three block files into local maps before merging them into data, but assigns each
 * fixed block as soon as it is read. save builds every payload in memory and then writes the files
 * one after another, stopping at the first failure.
 */
#include "StateDirectory.h"

#include "PluTable.h"
#include "ScaleDevice.h"

#include "link/ScalePacket.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <optional>

namespace {

// Length of one sale record in sales.bin: load rejects a file whose size is not a multiple of it,
// and save pads or cuts each record to it.
constexpr int SaleSize = 128;

// A missing file is not an error: content is left as passed (empty in every caller here) and true
// is returned, so a missing state file keeps what the scale starts with.
bool readFile(const QString& path, QByteArray& content, QString* error)
{
    QFile file(path);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    content = file.readAll();
    return true;
}

// QSaveFile writes to a temporary file and replaces path only on commit, so a failed or short
// write leaves an earlier file intact; the size comparison catches a partial write before commit.
bool writeFile(const QString& path, const QByteArray& content, QString* error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit()) {
        *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

// Accepts exactly 2 * DataSize hex digits in either case. The explicit character check is needed
// because QByteArray::fromHex skips invalid characters instead of failing.
std::optional<QByteArray> blockFromHex(const QByteArray& hex)
{
    if (hex.size() != 2 * ScalePacket::DataSize)
        return std::nullopt;
    for (const char c : hex) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
            return std::nullopt;
    }
    return QByteArray::fromHex(hex);
}

// Reads lines of fields "[CC] AAAAA HEX512"; withCommand selects the form.
bool readBlocks(const QString& path, bool withCommand, QMap<quint32, QByteArray>& blocks, QString* error)
{
    QByteArray content;
    if (!readFile(path, content, error))
        return false;
    // Lines are split on '\n' and trimmed, so CRLF endings and a trailing newline pass and blank
    // lines are skipped; i + 1 gives the 1-based line number in the error. A repeated key keeps
    // the later line, since QMap::insert replaces.
    const QList<QByteArray> lines = content.split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        const QByteArray text = lines.at(i).trimmed();
        if (text.isEmpty())
            continue;
        const QList<QByteArray> fields = text.split(' ');
        // The field count must match the form exactly. Each later step runs only while ok holds,
        // so a short line never reads a missing field.
        bool ok = fields.size() == (withCommand ? 3 : 2);
        quint32 command = 0;
        quint32 address = 0;
        bool numberOk = true;
        // Without a command, command stays 0 and numberOk stays true, so a memory line "00012 …"
        // is stored under blockKey(0, 12).
        if (ok && withCommand)
            command = fields.at(0).toUInt(&numberOk, 16);
        ok = ok && numberOk && command <= 0xFF;
        if (ok)
            address = fields.at(withCommand ? 1 : 0).toUInt(&numberOk, 10);
        // The range checks keep the quint8 and quint16 casts at the insert lossless.
        ok = ok && numberOk && address <= 0xFFFF;
        // Any earlier failure also gives nullopt, so one message covers bad counts, numbers and
        // hex.
        const std::optional<QByteArray> block = ok ? blockFromHex(fields.last()) : std::nullopt;
        if (!block) {
            *error = QStringLiteral("%1, line %2: expected \"%3\"")
                         .arg(path)
                         .arg(i + 1)
                         .arg(withCommand ? QStringLiteral("CC AAAAA HEX512") : QStringLiteral("AAAAA HEX512"));
            return false;
        }
        blocks.insert(ScaleData::blockKey(static_cast<quint8>(command), static_cast<quint16>(address)), *block);
    }
    return true;
}

// An existing empty file reads as empty content just like a missing one, so the exists check tells
// them apart: missing keeps target, while empty fails the size check (0 bytes, expected DataSize).
bool readFixed(const QString& path, QByteArray& target, QString* error)
{
    QByteArray content;
    if (!readFile(path, content, error))
        return false;
    if (!QFile::exists(path))
        return true;
    if (content.size() != ScalePacket::DataSize) {
        *error = QStringLiteral("%1: %2 bytes, expected %3").arg(path).arg(content.size()).arg(ScalePacket::DataSize);
        return false;
    }
    target = content;
    return true;
}

} // namespace

namespace StateDirectory {

bool load(const QString& directory, ScaleData& data, QString* error)
{
    const QDir dir(directory);
    QMap<quint32, QByteArray> memory;
    QMap<quint32, QByteArray> blocks;
    QMap<quint32, QByteArray> program;
    // The three maps are local, so a bad line leaves data's maps unchanged. The fixed blocks are
    // assigned into data as each file passes, so a failure in factory.bin still leaves
    // function.bin's block in place.
    if (!readBlocks(dir.filePath(QStringLiteral("memory.txt")), false, memory, error)
        || !readBlocks(dir.filePath(QStringLiteral("blocks.txt")), true, blocks, error)
        || !readBlocks(dir.filePath(QStringLiteral("program.txt")), false, program, error)
        || !readFixed(dir.filePath(QStringLiteral("function.bin")), data.functionBlock, error)
        || !readFixed(dir.filePath(QStringLiteral("factory.bin")), data.factoryParameters, error)
        || !readFixed(dir.filePath(QStringLiteral("securitylog.bin")), data.securityLog, error))
        return false;
    QByteArray sales;
    const QString salesPath = dir.filePath(QStringLiteral("sales.bin"));
    if (!readFile(salesPath, sales, error))
        return false;
    // For example, a 300-byte sales.bin fails, since 300 % 128 = 44.
    if (sales.size() % SaleSize != 0) {
        *error = QStringLiteral("%1: %2 bytes is not a whole number of 128-byte records").arg(salesPath).arg(sales.size());
        return false;
    }
    // Merging inserts over what data already holds: keys in the files replace entries, and absent
    // keys keep their values. Memory and program keys are narrowed to 16 bits.
    for (auto it = memory.cbegin(); it != memory.cend(); ++it)
        data.memory.insert(static_cast<quint16>(it.key()), it.value());
    for (auto it = blocks.cbegin(); it != blocks.cend(); ++it)
        data.blocks.insert(it.key(), it.value());
    for (auto it = program.cbegin(); it != program.cend(); ++it)
        data.programPages.insert(static_cast<quint16>(it.key()), it.value());
    // Each 128-byte slice is appended after any records already present; a 256-byte file adds two.
    for (qsizetype offset = 0; offset < sales.size(); offset += SaleSize)
        data.sales.append(sales.mid(offset, SaleSize));
    // salespage.txt is read after the merges, so a bad page still leaves the merged blocks and
    // sales in data.
    QByteArray firstPage;
    const QString firstPagePath = dir.filePath(QStringLiteral("salespage.txt"));
    if (!readFile(firstPagePath, firstPage, error))
        return false;
    // Missing or empty keeps salesFirstPage. Otherwise the trimmed text must be an integer in
    // 0..SalesRingPages-1, and the error quotes at most 20 characters of it.
    if (!firstPage.isEmpty()) {
        bool ok = false;
        const int page = firstPage.trimmed().toInt(&ok);
        if (!ok || page < 0 || page >= ScaleDevice::SalesRingPages) {
            *error = QStringLiteral("%1: %2 is not a page of the ring 0..%3")
                         .arg(firstPagePath, QString::fromLatin1(firstPage.trimmed().left(20)))
                         .arg(ScaleDevice::SalesRingPages - 1);
            return false;
        }
        data.salesFirstPage = page;
    }
    return true;
}

bool save(const QString& directory, const ScaleData& data, QString* error, ScaleConfig::PluClass pluClass)
{
    QDir dir(directory);
    // mkpath(".") creates the directory and any parents, and also succeeds when it already exists.
    if (!dir.mkpath(QStringLiteral("."))) {
        *error = QStringLiteral("%1: cannot create the directory").arg(directory);
        return false;
    }
    // Each page is written as its key zero-padded to five decimals, a space and lower-case hex,
    // one per line, which readBlocks reads back with withCommand false; key 12 gives "00012 …".
    const auto pageLines = [](const QMap<quint16, QByteArray>& pages) {
        QByteArray lines;
        for (auto it = pages.cbegin(); it != pages.cend(); ++it)
            lines += QByteArray::number(it.key()).rightJustified(5, '0') + ' ' + it.value().toHex() + '\n';
        return lines;
    };
    QByteArray blocks;
    // Each key is split into the bits above 16 as two hex digits and the low 16 bits as five
    // decimals, the "CC AAAAA" form load expects in blocks.txt. A key with 0x25 above bit 16 and
    // 300 below writes "25 00300 …".
    for (auto it = data.blocks.cbegin(); it != data.blocks.cend(); ++it) {
        blocks += QByteArray::number(it.key() >> 16, 16).rightJustified(2, '0') + ' '
            + QByteArray::number(it.key() & 0xFFFF).rightJustified(5, '0') + ' ' + it.value().toHex() + '\n';
    }
    QByteArray sales;
    // leftJustified with truncate pads short records with 0xFF and cuts long ones, so sales.bin is
    // always a whole number of records that load accepts.
    for (const QByteArray& record : data.sales)
        sales += record.leftJustified(SaleSize, '\xFF', true);
    QByteArray plus;
    // plu.txt is derived from memory for the given class and is never read back by load.
    const QMap<qint32, QByteArray> table = PluTable::plus(data.memory, pluClass);
    for (auto it = table.cbegin(); it != table.cend(); ++it)
        plus += QByteArray::number(it.key()) + ' ' + it.value().toHex() + '\n';
    // The && chain stops at the first failing write: earlier files are already replaced and later
    // ones keep their old contents. factory.bin is skipped while no factory block exists, so an
    // older file on disk stays.
    return writeFile(dir.filePath(QStringLiteral("memory.txt")), pageLines(data.memory), error)
        && writeFile(dir.filePath(QStringLiteral("plu.txt")), plus, error)
        && writeFile(dir.filePath(QStringLiteral("blocks.txt")), blocks, error)
        && writeFile(dir.filePath(QStringLiteral("program.txt")), pageLines(data.programPages), error)
        && writeFile(dir.filePath(QStringLiteral("function.bin")), data.functionBlock, error)
        && (data.factoryParameters.isEmpty()
            || writeFile(dir.filePath(QStringLiteral("factory.bin")), data.factoryParameters, error))
        && writeFile(dir.filePath(QStringLiteral("securitylog.bin")), data.securityLog, error)
        && writeFile(dir.filePath(QStringLiteral("sales.bin")), sales, error)
        && writeFile(dir.filePath(QStringLiteral("salespage.txt")), QByteArray::number(data.salesFirstPage) + '\n', error);
}

} // namespace StateDirectory
