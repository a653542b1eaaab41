#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QList>

// One line of the operator report: the sums of one clerk's sales of one day.
struct TClerkItem {
    QDate saleDate; // null when the record's date is not a date
    qint32 clerk = 0;
    double quantity = 0;
    double weight = 0;
    double amount = 0;
};

// The operator report: a scale's sale records read without clearing them, summed per sale date
// and clerk in order of first appearance, written as "OperatorReport.txt" (TAB-separated). Only
// these fields of each 128-byte record count: amount (offset 10, 5 BCD bytes, cents), unit (15),
// weight (16, 16 bits little-endian, scaled by the unit), sale month and day (18, 19, BCD; the
// year is the current one), quantity (29) and clerk (30). A record of 0xFF bytes only is empty.
class TClerkReport
{
public:
    static constexpr char FileName[] = "OperatorReport.txt";
    static constexpr int RecordSize = 128;

    explicit TClerkReport(int year);

    // Adds the records of the bytes read (a last short record is padded with zero bytes).
    void add(QByteArrayView records);
    const QList<TClerkItem>& items() const { return FItems; }
    // The report's text: the header line, then one line per item; lines end in CR LF.
    QByteArray text() const;

private:
    int FYear;
    QList<TClerkItem> FItems;
};
