/*
 * Installs a process-wide language table, then checks the log output. The checks cover the result
 * line BroadcastLog::resultLine gives for each check status, and the lines passLines builds for
 * one pass. They also cover how write either starts the file anew or appends to it, and the error
 * text when the file cannot be opened.
 */
#include "TestFiles.h"

#include "config/LanguageTable.h"
#include "transfer/BroadcastLog.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <QTest>

// BROADCST.LOG: the result line of every check status, the lines of a pass, and a log that is
// made anew by the first pass and appended to by the others.
namespace {

// Only the three fields the log reads are set; the rest keep the entry's default values.
TPBusComm::TBroadcastEntry entry(qint32 scaleNo, quint8 status, qint32 count)
{
    TPBusComm::TBroadcastEntry e;
    e.ScaleNo = scaleNo;
    e.Status = status;
    e.Count = count;
    return e;
}

} // namespace

class TestBroadcastLog : public QObject
{
    Q_OBJECT
    QTemporaryDir FDir;

private slots:
    void initTestCase()
    {
        // The English texts a shop gets: the built-in ones and the shipped communication error.
        const QString path = FDir.filePath(QStringLiteral("tessra_en.lng"));
        // Only the communication-error text comes from this file, so the "no answer" row reads its
        // wording from the loaded table.
        QVERIFY(writeFile(path, "[Strings]\r\nsCommunicateError=Communication error!\r\n"));
        auto table = std::make_shared<LanguageTable>(path, "_en");
        table->FillLanguageDefaults();
        setProcessLanguage(table);
    }
    // Clearing the process language keeps later code from using a table whose file lives in the
    // temporary folder.
    void cleanupTestCase() { setProcessLanguage(nullptr); }

    // The scale number is right-aligned in 15 characters after "S/N:". For example, 13 becomes 13
    // spaces followed by "13", and 12345678 becomes 7 spaces followed by its 8 digits. Only
    // Complete and PacketsMissing rows end with received/sent counts.
    void resultLine_data()
    {
        QTest::addColumn<qint32>("scaleNo");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("sent");
        QTest::addColumn<QString>("line");
        QTest::newRow("received everything") << 12345678 << int(TPBusComm::Complete) << 120 << 120
                                            << QStringLiteral("S/N:       12345678\tOK!\t120/120");
        QTest::newRow("short number") << 13 << int(TPBusComm::Complete) << 7 << 7 << QStringLiteral("S/N:             13\tOK!\t7/7");
        QTest::newRow("no answer") << 11 << int(TPBusComm::NoAnswer) << 0 << 120
                                   << QStringLiteral("S/N:             11\tCommunication error!");
        QTest::newRow("packets missing") << 12 << int(TPBusComm::PacketsMissing) << 117 << 120
                                         << QStringLiteral("S/N:             12\tData error!\t117/120");
        QTest::newRow("not checked") << 99 << int(TPBusComm::NotChecked) << 0 << 120 << QStringLiteral("S/N:             99\tNot check!");
        // At most the first eight characters of the number, as "%15.8s" gives them.
        QTest::newRow("longer than eight") << -1062731510 << int(TPBusComm::Complete) << 3 << 3
                                           << QStringLiteral("S/N:       -1062731\tOK!\t3/3");
    }
    void resultLine()
    {
        QFETCH(qint32, scaleNo);
        QFETCH(int, status);
        QFETCH(int, count);
        QFETCH(int, sent);
        QFETCH(QString, line);
        // The status goes through the table as int and is cast back to the quint8 the entry holds.
        QCOMPARE(BroadcastLog::resultLine(entry(scaleNo, static_cast<quint8>(status), count), sent), line);
    }

    void passLinesListOnlyEntriesWithAScale()
    {
        // The array is value-initialised, so every entry except 0 and 2 has scale number 0 and is
        // left out of the pass lines.
        std::array<TPBusComm::TBroadcastEntry, TPBusComm::BroadcastListSize> list {};
        list[0] = entry(11, TPBusComm::Complete, 40);
        list[2] = entry(13, TPBusComm::PacketsMissing, 38);
        // The end time is 65 seconds after the start, so 07:08:09 becomes 07:09:14.
        const QDateTime start(QDate(2026, 5, 6), QTime(7, 8, 9));
        // The pass number 2 and the sent count 40 apply to the whole pass, which is why scale 13
        // shows 38/40.
        const QStringList lines = BroadcastLog::passLines(2, start, start.addSecs(65), { QStringLiteral("PLU.USR"), QStringLiteral("MES.USR") },
                                                          list, 40);
        const QStringList expected { QString(),
                                     QStringLiteral(" ***Broadcast counter:2"),
                                     QStringLiteral(">>Broadcast start time:"),
                                     QStringLiteral("2026-05-06 07:08:09"),
                                     QStringLiteral(">>Broadcast end time:"),
                                     QStringLiteral("2026-05-06 07:09:14"),
                                     QStringLiteral(">>Broadcast data"),
                                     QStringLiteral("PLU.USR"),
                                     QStringLiteral("MES.USR"),
                                     QStringLiteral(">>Broadcast result:"),
                                     QStringLiteral("S/N:             11\tOK!\t40/40"),
                                     QStringLiteral("S/N:             13\tData error!\t38/40") };
        QCOMPARE(lines, expected);
    }

    void firstPassStartsTheLogOthersAppend()
    {
        const QString path = FDir.filePath(QStringLiteral("BROADCST.LOG"));
        // The earlier content must vanish after the fresh write.
        QVERIFY(writeFile(path, "an earlier run\r\n"));
        QString error;
        QVERIFY(BroadcastLog::write(path, { QString(), QStringLiteral("pass 0") }, true, &error));
        QVERIFY(BroadcastLog::write(path, { QString(), QStringLiteral("pass 1") }, false, &error));
        // Each line ends in CRLF and every pass begins with its empty line. The fresh write
        // replaced the earlier run's line, and the second write appended after it.
        QCOMPARE(readFile(path), QByteArray("\r\npass 0\r\n\r\npass 1\r\n"));
    }

    void unwritableLogNamesTheFile()
    {
        const QString path = FDir.filePath(QStringLiteral("no/such/folder/BROADCST.LOG"));
        // Both the fresh mode and the append mode must fail on a missing folder and put the file
        // name in the error.
        for (const bool fresh : { true, false }) {
            QString error;
            QVERIFY(!BroadcastLog::write(path, { QStringLiteral("x") }, fresh, &error));
            QVERIFY2(error.contains(QStringLiteral("BROADCST.LOG")), qPrintable(error));
        }
    }
};

QTEST_GUILESS_MAIN(TestBroadcastLog)
#include "tst_broadcastlog.moc"
