/*
 * Checks two readers of raw scale memory: SecurityLog::lines, which turns a 256-byte page of
 * 6-byte log entries into tab-separated text lines, and TClerkReport, which sums 128-byte operator
 * records into one row per clerk and day. The helpers build the byte images by hand, so each
 * expectation ties to known offsets. For a log page these are the count byte and the entries
 * packed against byte 253. For an operator record they are the BCD amount, unit, weight, date,
 * quantity and clerk bytes. Data rows also cover the accepted range of the count byte and input
 * too short to read.
 */
#include "sales/SecurityLog.h"
#include "sales/TClerkReport.h"

#include <QTest>

namespace {

// A security log page with the given count byte and entries ending at byte 253.
QByteArray logPage(unsigned char count, const QList<QByteArray>& entries)
{
    QByteArray page(256, '\0');
    // The count byte is written independently of the entries passed, so a row can give a count the
    // entries do not match, as the out-of-range rows do.
    page[SecurityLog::CountOffset] = static_cast<char>(count);
    // Entries are right-aligned so the last ends at byte 253: with three 6-byte entries, at = 254
    // - 18 = 236, the start the "three" row names.
    int at = 254 - SecurityLog::EntrySize * static_cast<int>(entries.size());
    for (const QByteArray& entry : entries) {
        page.replace(at, SecurityLog::EntrySize, entry);
        at += SecurityLog::EntrySize;
    }
    return page;
}

QByteArray entry(unsigned char minute, unsigned char event)
{
    // The first four bytes are BCD for year, month, day and hour, shown as "24-03-15 10" in the
    // expected lines; then the BCD minute and the event byte, whose high nibble picks the function
    // and low nibble the action (0x13 reads as Account function, Change password).
    return QByteArray("\x24\x03\x15\x10", 4) + char(minute) + char(event);
}

// An operator record: amount in cents, unit, raw weight, month and day, quantity, clerk.
QByteArray record(qint64 cents, int unit, quint16 weight, int month, int day, int quantity, int clerk)
{
    QByteArray r(128, '\x11'); // bytes the report does not read
    // Writes the amount as ten BCD digits, least significant pair last: 1250 cents gives byte 14 =
    // 0x50, byte 13 = 0x12 and zeros in bytes 10 to 12.
    for (int i = 14; i >= 10; --i) {
        r[i] = static_cast<char>((cents % 10) | (cents / 10 % 10) << 4);
        cents /= 100;
    }
    r[15] = static_cast<char>(unit);
    // The raw weight is little-endian in this record: low byte at 16, high byte at 17.
    r[16] = static_cast<char>(weight & 0xFF);
    r[17] = static_cast<char>(weight >> 8);
    // Month and day are packed as BCD, so month 13 and day 40 in the last test become 0x13 and
    // 0x40, which no calendar accepts.
    r[18] = static_cast<char>(month / 10 << 4 | month % 10);
    r[19] = static_cast<char>(day / 10 << 4 | day % 10);
    r[29] = static_cast<char>(quantity);
    r[30] = static_cast<char>(clerk);
    return r;
}

} // namespace

class TestOperatorReport : public QObject
{
    Q_OBJECT

private slots:
    void securityLogEntries_data()
    {
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<QList<QByteArray>>("lines");
        // A count byte of 0xA0 means no entries; 0xA3 below means three.
        QTest::newRow("no entry") << logPage(0xA0, {}) << QList<QByteArray> {};
        QTest::newRow("three, oldest first from byte 236")
            << logPage(0xA3, { entry(0x01, 0x00), entry(0x02, 0x13), entry(0x59, 0x44) })
            << QList<QByteArray> { "24-03-15 10:01\t<System function>\tLock!", "24-03-15 10:02\t<Account function>\tChange password!",
                                   "24-03-15 10:59\t<Change price function>\tUnlock!" };
        // 0x97 has no name for either nibble, so the line falls back to the bare numbers 9 and 7.
        QTest::newRow("codes beyond the known ones") << logPage(0xA1, { entry(0x00, 0x97) })
                                                     << QList<QByteArray> { "24-03-15 10:00\t<Function 9>\tAction 7!" };
        // Outside 0xA0 to 0xB9 the page yields no lines even though an entry is present.
        QTest::newRow("count byte below the range") << logPage(0x9F, { entry(0x01, 0x00) }) << QList<QByteArray> {};
        QTest::newRow("count byte above the range") << logPage(0xBA, { entry(0x01, 0x00) }) << QList<QByteArray> {};
        // A page shorter than 256 bytes yields nothing, whatever its bytes are.
        QTest::newRow("a short page") << QByteArray(200, '\xA1') << QList<QByteArray> {};
    }

    void securityLogEntries()
    {
        QFETCH(QByteArray, page);
        QFETCH(QList<QByteArray>, lines);
        QCOMPARE(SecurityLog::lines(page), lines);
    }

    void twentyFiveEntriesFillThePage()
    {
        QList<QByteArray> entries;
        for (int i = 0; i < SecurityLog::MaxEntries; ++i)
            entries << entry(static_cast<unsigned char>(i / 10 << 4 | i % 10), 0x22);
        // 0xB9 is 0xA0 plus 25, the top of the accepted count range.
        const QList<QByteArray> lines = SecurityLog::lines(logPage(0xB9, entries));
        QCOMPARE(lines.size(), 25);
        QCOMPARE(lines.first(), QByteArray("24-03-15 10:00\t<Disaccount function>\tSet password!"));
        QCOMPARE(lines.last(), QByteArray("24-03-15 10:24\t<Disaccount function>\tSet password!"));
    }

    void clerksSummedPerDay()
    {
        TClerkReport report(2024);
        QByteArray stream;
        // Clerk 5 on 15 March: weight 1500 on unit 4 plus 12 on unit 2 scaled by ten to 120 gives
        // 1620, amounts 1250 + 250 cents give 15, quantities 1 + 2 give 3.
        stream += record(1250, 4, 1500, 3, 15, 1, 5);
        stream += record(250, 2, 12, 3, 15, 2, 5); // 10 g units: 120
        stream += record(99, 4, 100, 3, 16, 1, 5); // the same clerk another day
        stream += QByteArray(128, '\xFF'); // an empty slot adds nothing
        // Unit 9 adds its quantity and amount but no weight.
        stream += record(1000, 9, 700, 3, 15, 3, 7); // counted: weight 0
        // Cut to 40 bytes it still holds the quantity at 29 and the clerk at 30; the impossible
        // date prints as 1899-12-30, and weight 25 on unit 5 shows as 2.5.
        stream += record(500, 5, 25, 13, 40, 1, 7).left(40); // not a date, and a short last record
        report.add(stream);
        // Four clerk-day groups; the expected text lists them in the order they first occur in the
        // stream.
        QCOMPARE(report.items().size(), 4);
        QCOMPARE(report.text(), QByteArray("sale time\tClerk id\tQuantity\tWeight\tAmount\r\n"
                                           "2024-03-15\t5\t3\t1620\t15\r\n"
                                           "2024-03-16\t5\t1\t100\t0.99\r\n"
                                           "2024-03-15\t7\t3\t0\t10\r\n"
                                           "1899-12-30\t7\t1\t2.5\t5\r\n"));
    }
};

QTEST_GUILESS_MAIN(TestOperatorReport)
#include "tst_operatorreport.moc"
