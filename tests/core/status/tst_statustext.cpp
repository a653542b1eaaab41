/*
 * Tests how StatusText splits added text at CR, LF and CRLF, how its counter lines count up in
 * place, and how its run footer and file text look. It also tests TextStatusSink, which keeps the
 * lines and row marks between BeginRun calls and emits one signal for each added line, each
 * replaced line and each row mark. The sink's clock is fixed so the footer's time can be compared.
 */
#include "status/StatusText.h"
#include "status/TextStatusSink.h"

#include <QSignalSpy>
#include <QTest>

// The running text of the status window: line breaks, counters counting up in place, the footer,
// and the sink that keeps the text and the row marks for the window and the command line.
class TestStatusText : public QObject
{
    Q_OBJECT
private slots:
    void addLineSplitsAtLineBreaks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("one line") << "Connect..." << QStringList { "Connect..." };
        // Even an empty text adds one empty line.
        QTest::newRow("empty text is an empty line") << "" << QStringList { "" };
        QTest::newRow("two line breaks before a text") << "\r\n\r\nLast test time:" << QStringList { "", "", "Last test time:" };
        QTest::newRow("LF and lone CR") << "a\nb\rc" << QStringList { "a", "b", "c" };
        // A closing line break leaves a closing empty line: "a\r\n" gives "a" and "".
        QTest::newRow("ending in a line break") << "a\r\n" << QStringList { "a", "" };
    }
    void addLineSplitsAtLineBreaks()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        StatusText status;
        // A line already present shows that AddLine returns only the new lines, while lines()
        // holds them after the earlier one.
        status.AddLine(QStringLiteral("before"));
        QCOMPARE(status.AddLine(text), lines);
        QCOMPARE(status.lines(), QStringList { "before" } + lines);
    }

    void showCountCountsUpInPlace_data()
    {
        // Each pair is a count and a total. The loop below reads them two at a time and ignores an
        // odd value left at the end.
        QTest::addColumn<QList<int>>("counts"); // n, total pairs
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("first block appends") << QList<int> { 1, 120 } << QStringList { "start", "Update(1/120)" };
        QTest::newRow("second block replaces") << QList<int> { 1, 120, 2, 120 } << QStringList { "start", "Update(2/120)" };
        QTest::newRow("counting to the end") << QList<int> { 1, 3, 2, 3, 3, 3 } << QStringList { "start", "Update(3/3)" };
        // A total of 0 or below drops the "/total" part, giving "Update(5)".
        QTest::newRow("no total") << QList<int> { 1, 0, 5, 0 } << QStringList { "start", "Update(5)" };
        QTest::newRow("negative total") << QList<int> { 1, -1 } << QStringList { "start", "Update(1)" };
        // Per these rows, a count above 1 replaces the last line and a count of 0 or 1 appends. So
        // 1/2 and then 2/2 share one line, and 1/4 starts another.
        QTest::newRow("a new count starts a new line") << QList<int> { 1, 2, 2, 2, 1, 4 }
                                                       << QStringList { "start", "Update(2/2)", "Update(1/4)" };
        QTest::newRow("0 appends") << QList<int> { 0, 5, 0, 5 } << QStringList { "start", "Update(0/5)", "Update(0/5)" };
        // The line replaced need not be a counter line: "start" itself is overwritten.
        QTest::newRow("starting at 2 replaces the line before") << QList<int> { 2, 5 } << QStringList { "Update(2/5)" };
    }
    void showCountCountsUpInPlace()
    {
        QFETCH(QList<int>, counts);
        QFETCH(QStringList, lines);
        StatusText status;
        status.AddLine(QStringLiteral("start"));
        for (qsizetype i = 0; i + 1 < counts.size(); i += 2)
            status.ShowCount(QStringLiteral("Update"), counts[i], counts[i + 1]);
        QCOMPARE(status.lines(), lines);
    }

    void showCountOnAnEmptyTextAppends()
    {
        StatusText status;
        // The false result goes with appending. A count of 3 would replace the last line, but with
        // no line there it appends.
        QVERIFY(!status.ShowCount(QStringLiteral("Send"), 3, 9));
        QCOMPARE(status.lines(), QStringList { "Send(3/9)" });
    }

    void footerEndsARun()
    {
        StatusText status;
        status.AddLine(QStringLiteral("sOK"));
        // The footer adds two empty lines, then the label with the time after a space, then two
        // lines of 58 stars.
        status.AddRunFooter(QStringLiteral(">>>>>>>>Last download data time:"), QDateTime(QDate(2026, 12, 10), QTime(8, 5, 3)));
        const QString stars(58, QLatin1Char('*'));
        QCOMPARE(status.lines(),
                 (QStringList { "sOK", "", "", ">>>>>>>>Last download data time: 2026-12-10 08:05:03", stars, stars }));
        // In the file text every line ends in CRLF, the last one included.
        QCOMPARE(status.fileText(), QStringLiteral("sOK\r\n\r\n\r\n>>>>>>>>Last download data time: 2026-12-10 08:05:03\r\n")
                                        + stars + QStringLiteral("\r\n") + stars + QStringLiteral("\r\n"));
    }

    void sinkKeepsTextAndMarksAndSignalsEachChange()
    {
        TextStatusSink sink;
        sink.setClock([] { return QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)); });
        QSignalSpy added(&sink, &TextStatusSink::lineAdded);
        QSignalSpy replaced(&sink, &TextStatusSink::lastLineReplaced);
        QSignalSpy marked(&sink, &TextStatusSink::rowStateChanged);
        QSignalSpy started(&sink, &TextStatusSink::runStarted);

        sink.BeginRun();
        sink.AddLine(QStringLiteral("a\r\nb"));
        sink.SetRowState(4, StatusSink::RowState::Doing);
        sink.ShowCount(QStringLiteral("Send"), 1, 2);
        sink.ShowCount(QStringLiteral("Send"), 2, 2);
        sink.SetRowState(4, StatusSink::RowState::Done);
        sink.SetRowState(99, StatusSink::RowState::Error);
        sink.AddRunFooter(QStringLiteral("End"));

        QCOMPARE(started.size(), 1);
        // This is two lines from "a\r\nb", one for Send(1/2) and five for the footer. Send(2/2)
        // replaces a line and adds none.
        QCOMPARE(added.size(), 2 + 1 + 5);
        QCOMPARE(added.at(2).at(0).toString(), QStringLiteral("Send(1/2)"));
        QCOMPARE(replaced.size(), 1);
        QCOMPARE(replaced.at(0).at(0).toString(), QStringLiteral("Send(2/2)"));
        // The row 99 call emits nothing, so only the two calls on row 4 are counted.
        QCOMPARE(marked.size(), 2);
        // Done is marked 'O', and a row never marked gives a null QChar.
        QCOMPARE(sink.rowState(4), QChar(u'O'));
        QCOMPARE(sink.rowState(5), QChar());
        QCOMPARE(sink.currentRow(), 4);
        QCOMPARE(sink.Lines().mid(0, 3), (QStringList { "a", "b", "Send(2/2)" }));
        // Index 5 follows "a", "b", "Send(2/2)" and the footer's two empty lines.
        QCOMPARE(sink.Lines().at(5), QStringLiteral("End 2026-01-02 03:04:05"));

        // A new run empties the lines and row marks and sets the current row back to 0.
        sink.BeginRun();
        QVERIFY(sink.Lines().isEmpty());
        QCOMPARE(sink.rowState(4), QChar());
        QCOMPARE(sink.currentRow(), 0);
    }
};

QTEST_GUILESS_MAIN(TestStatusText)
#include "tst_statustext.moc"
