#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// What a tessra-scale-sim leaves for a test to read: its transcript (one line per accepted packet,
// "CC AAAAA HEX512": the command as two hex digits, the address in decimal, the 256 data bytes in
// lower-case hex) and the memory in its state directory (memory.txt, "AAAAA HEX512" per block).

// The transcript's lines, without empty ones; empty when the file cannot be read.
QList<QByteArray> transcriptLines(const QString& path);
// "CC AAAAA" of every line of a transcript.
QStringList transcriptHeads(const QString& path);
// How many lines begin with prefix ("0e 00001", say).
int countStarting(const QList<QByteArray>& lines, const QByteArray& prefix);
// The transcript line of a packet with these fields.
QByteArray transcriptLine(quint8 command, quint16 address, const QByteArray& data);
// The transcript line of a 261-byte image record (command, address, data, checksum).
QByteArray transcriptLineOfRecord(const QByteArray& record);
// The memory blocks saved in a state directory, by block address.
QMap<int, QByteArray> savedMemory(const QString& stateDirectory);
// The PLU table saved in a state directory (plu.txt, "LFCODE HEX128" per PLU): each PLU's 64-byte
// slot by its PLU number.
QMap<int, QByteArray> savedPluTable(const QString& stateDirectory);
