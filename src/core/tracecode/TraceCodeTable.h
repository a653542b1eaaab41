#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

// What the program knows of one scale's trace-code messages.
struct TraceCodeRecord {
    QByteArray IP; // the scale's address as the scale list gives it
    // The scale's ".MSG" file took trace codes that the scale has not received yet.
    bool IsNewMsg = false;
    bool IsDownloadSucc = false;
    QDateTime RefreshDate; // when trace codes last went into the ".MSG" file; invalid: never
    QDateTime DownloadDate; // when the scale last received them; invalid: not since the last merge

    friend bool operator==(const TraceCodeRecord&, const TraceCodeRecord&) = default;
};

// "Tracecode.db" in the program folder: one row per scale that takes trace codes, in a SQLite
// table "Tracecode" (IP text primary key, IsNewMsg and IsDownloadSucc 0/1, RefreshDate and
// DownloadDate as "yyyy-MM-dd HH:mm:ss" or null). Loaded before each merge and saved whole, in
// one transaction, after every change, so the desktop program and tessra-cli share it.
class TraceCodeTable
{
public:
    static constexpr char FileName[] = "Tracecode.db";
    static QString pathIn(const QString& programFolder);

    // The table of the file; an empty table when there is none yet. Throws DataFileError naming
    // the file when it is there but cannot be read as this table.
    static TraceCodeTable load(const QString& path);
    // Replaces the file's rows with these, all or nothing. Throws DataFileError naming the file.
    void save(const QString& path) const;

    const QList<TraceCodeRecord>& records() const { return FRecords; }
    // The record of the address (surrounding blanks ignored); null when there is none.
    TraceCodeRecord* find(const QByteArray& ip);
    const TraceCodeRecord* find(const QByteArray& ip) const;
    // The record of the address, added (all fields clear) when missing.
    TraceCodeRecord& ensure(const QByteArray& ip);

    friend bool operator==(const TraceCodeTable&, const TraceCodeTable&) = default;

private:
    QList<TraceCodeRecord> FRecords;
};
