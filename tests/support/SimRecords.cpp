/*
 * Reads what a simulator run leaves behind and builds the lines tests expect to find in it.
 * Transcript and state files are read whole and split into their non-empty lines. Heads and prefix
 * counts work on those lines, and expected lines are built from packet fields or image records.
 * Saved state files become maps keyed by address or PLU number.
 */
#include "SimRecords.h"

#include "TestFiles.h"

#include <QDir>

QList<QByteArray> transcriptLines(const QString& path)
{
    QList<QByteArray> lines = readFile(path).split('\n');
    // Dropping empty entries also removes the one left by a trailing newline, and it leaves an
    // unreadable file as an empty list.
    lines.removeAll(QByteArray());
    return lines;
}

QStringList transcriptHeads(const QString& path)
{
    QStringList heads;
    // The first eight bytes are the "CC AAAAA" head: two hex digits, a space and five decimal
    // digits.
    for (const QByteArray& line : transcriptLines(path))
        heads.append(QString::fromLatin1(line.left(8)));
    return heads;
}

int countStarting(const QList<QByteArray>& lines, const QByteArray& prefix)
{
    int count = 0;
    for (const QByteArray& line : lines)
        count += line.startsWith(prefix) ? 1 : 0;
    return count;
}

QByteArray transcriptLine(quint8 command, quint16 address, const QByteArray& data)
{
    // Command 0x0e at address 1 gives "0e 00001 " followed by the data in lower-case hex; the
    // command is padded to two digits.
    return QByteArray::number(command, 16).rightJustified(2, '0') + ' ' + QByteArray::number(address).rightJustified(5, '0') + ' '
        + data.toHex();
}

QByteArray transcriptLineOfRecord(const QByteArray& record)
{
    // The address is little-endian in bytes 1 and 2, so bytes 01 00 give 1; the 256 data bytes
    // start at byte 3, and the checksum that follows is left out.
    const quint16 address = quint16(quint8(record.at(1)) | (quint8(record.at(2)) << 8));
    return transcriptLine(quint8(record.at(0)), address, record.mid(3, 256));
}

QMap<int, QByteArray> savedPluTable(const QString& stateDirectory)
{
    QMap<int, QByteArray> table;
    for (const QByteArray& line : transcriptLines(QDir(stateDirectory).filePath(QStringLiteral("plu.txt")))) {
        const QList<QByteArray> parts = line.trimmed().split(' ');
        // Lines without exactly two fields are skipped; a repeated number keeps its last line.
        if (parts.size() == 2)
            table.insert(parts[0].toInt(), QByteArray::fromHex(parts[1]));
    }
    return table;
}

QMap<int, QByteArray> savedMemory(const QString& stateDirectory)
{
    QMap<int, QByteArray> memory;
    for (const QByteArray& line : transcriptLines(QDir(stateDirectory).filePath(QStringLiteral("memory.txt")))) {
        const QList<QByteArray> parts = line.trimmed().split(' ');
        if (parts.size() == 2)
            memory.insert(parts[0].toInt(), QByteArray::fromHex(parts[1]));
    }
    return memory;
}
