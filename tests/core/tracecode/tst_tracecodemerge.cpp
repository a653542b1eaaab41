#include "TempHome.h"
#include "TestFiles.h"

#include "config/DataFileError.h"
#include "tracecode/TraceCodeDayMerge.h"
#include "tracecode/TraceCodeFiles.h"
#include "tracecode/TraceCodeMerge.h"
#include "tracecode/TraceCodeTable.h"

#include <QDir>
#include <QFile>
#include <QTest>

// The trace codes of the day's files going into the messages of the PLUs they name, the files
// of the day, the table that remembers each scale's state, and the merge of two days in turn.
namespace {

using Line = TraceCodeFiles::Line;

// A ".TXP" line whose LFCode and message number are the ones given (fields 3 and 14).
QByteArray pluLine(int lfCode, int message)
{
    return "1\tItem\t" + QByteArray::number(lfCode) + "\t\t7\t100\t4\t21\t0\t0\t0\t0\t0\t" + QByteArray::number(message) + "\t0\t0\t64\t0\t0";
}

// A day's file line: the trace code in field 3, the LFCode in field 10.
QByteArray codeLine(const QByteArray& code, int lfCode)
{
    return "20260512,shop," + code + ",a,b,c,d,e,f," + QByteArray::number(lfCode) + ",tail";
}

QByteArray text(const QByteArrayList& lines)
{
    QByteArray out;
    for (const QByteArray& line : lines)
        out += line + "\r\n";
    return out;
}

// A message group of 16 lines holding these first lines.
QByteArrayList group(const QByteArrayList& first)
{
    QByteArrayList lines = first;
    while (lines.size() < TraceCodeMerge::LinesPerMessage)
        lines.append(QByteArray());
    return lines;
}

ScaleListSnapshot listOf(const QList<std::pair<QByteArray, QByteArray>>& scales)
{
    ScaleListSnapshot list;
    int row = 1;
    for (const auto& [address, plu] : scales) {
        ScaleRow& texts = list.Rows[static_cast<size_t>(row++ - 1)];
        texts.setCell(ScaleListLayout::ColSelectionMark, "Y");
        texts.setCell(ScaleListLayout::ColAddress, address);
        texts.setCell(ScaleListLayout::ColPluFile, plu);
    }
    return list;
}

const QDateTime Day1(QDate(2026, 5, 12), QTime(8, 0));
const QDateTime Day2(QDate(2026, 5, 13), QTime(8, 0));

} // namespace

class TestTraceCodeMerge : public QObject
{
    Q_OBJECT
private slots:
    void mergeIntoMessages_data()
    {
        QTest::addColumn<QByteArrayList>("messages");
        QTest::addColumn<QByteArrayList>("plus");
        QTest::addColumn<QList<Line>>("codes");
        QTest::addColumn<bool>("clearEarlierDay");
        QTest::addColumn<QByteArrayList>("expected");
        QTest::addColumn<bool>("changed");

        const QByteArrayList plus { pluLine(100, 1), pluLine(200, 2), pluLine(300, 0), pluLine(400, 20001) };
        QTest::newRow("first blank line of the PLU's message")
            << group({ "Apples", "Origin X" }) << plus << QList<Line> { { "T1", "100" } } << false << group({ "Apples", "Origin X", "<@T1" })
            << true;
        QTest::newRow("message 2 is made when the file is shorter")
            << QByteArrayList {} << plus << QList<Line> { { "T2", "200" } } << false << group({}) + group({ "<@T2" }) << true;
        QTest::newRow("a line of blanks counts as blank")
            << group({ "Apples", " \t" }) << plus << QList<Line> { { "T1", "100" } } << false << group({ "Apples", "<@T1" }) << true;
        QTest::newRow("LFCode without a PLU and PLU without a message are passed over")
            << group({ "Apples" }) << plus << QList<Line> { { "T9", "999" }, { "T3", "300" }, { "T0", "abc" } } << false << group({ "Apples" })
            << false;
        QTest::newRow("a message number no scale holds is passed over")
            << group({ "Apples" }) << plus << QList<Line> { { "T4", "400" } } << false << group({ "Apples" }) << false;
        QByteArrayList full;
        for (int i = 0; i < TraceCodeMerge::LinesPerMessage; ++i)
            full.append("line " + QByteArray::number(i));
        QTest::newRow("a full message takes nothing") << full << plus << QList<Line> { { "T1", "100" } } << false << full << false;
        QTest::newRow("a code the message holds is not put in twice")
            << group({ "Apples", "<@T1" }) << plus << QList<Line> { { "T1", "100" }, { "T1", "100" } } << false << group({ "Apples", "<@T1" })
            << false;
        QTest::newRow("same day: earlier codes stay")
            << group({ "Apples", "<@OLD" }) << plus << QList<Line> { { "T1", "100" } } << false << group({ "Apples", "<@OLD", "<@T1" }) << true;
        QTest::newRow("new day: earlier codes go once, today's all stay")
            << group({ "Apples", "<@OLD1", "Origin", "x <@OLD2" }) << plus << QList<Line> { { "T1", "100" }, { "T2", "100" } } << true
            << group({ "Apples", "<@T1", "Origin", "<@T2" }) << true;
        QTest::newRow("new day: other messages keep their codes")
            << group({ "<@OLD1" }) + group({ "<@OLD2" }) << plus << QList<Line> { { "T2", "200" } } << true << group({ "<@OLD1" }) + group({ "<@T2" })
            << true;
        // The PLU line at the code's own position is tried first: with two PLUs of one LFCode the
        // code at position 1 goes to the message of PLU line 2.
        QTest::newRow("the PLU at the code's position first")
            << QByteArrayList {} << QByteArrayList { pluLine(100, 1), pluLine(100, 2) } << QList<Line> { { "A", "100" }, { "B", "100" } } << false
            << group({ "<@A" }) + group({ "<@B" }) << true;
    }
    void mergeIntoMessages()
    {
        QFETCH(QByteArrayList, messages);
        QFETCH(QByteArrayList, plus);
        QFETCH(QList<Line>, codes);
        QFETCH(bool, clearEarlierDay);
        QFETCH(QByteArrayList, expected);
        QFETCH(bool, changed);
        QCOMPARE(TraceCodeMerge::mergeInto(messages, plus, codes, clearEarlierDay), changed);
        QCOMPARE(messages, expected);
    }

    void longFormOfMessageFile()
    {
        // The standard form gets eight empty lines after each group of eight; a ninth line stays.
        QByteArrayList standard;
        for (int i = 1; i <= 9; ++i)
            standard.append("L" + QByteArray::number(i));
        QByteArrayList expected = standard.mid(0, 8);
        expected += QByteArrayList(8, QByteArray());
        expected.append("L9");
        QCOMPARE(TraceCodeMerge::toLongForm(standard), expected);
        // The long form loses only its closing line.
        QCOMPARE(TraceCodeMerge::toLongForm({ "A", "B", "\x1C" }), (QByteArrayList { "A", "B" }));
    }

    void linesOfDaysFile()
    {
        const QByteArray file = text({ codeLine("T1", 100), "garbage without commas", "a,b,c,d,e,f,g,h,i", ",,,,,,,,,", "x,y,  T2 ,4,5,6,7,8,9,  200  ",
                                       "\x01\x02,\xFF,,", codeLine("", 100) })
            + codeLine("T3", 300);
        QCOMPARE(TraceCodeFiles::parse(file), (QList<Line> { { "T1", "100" }, { "T2", "200" }, { "T3", "300" } }));
    }

    void filesOfTheDay()
    {
        TempHome folder;
        for (const char* name : { "b-20260512.txt", "a_20260512_1.TXT", "c-20260511.txt", "d-20260512.csv", "20260512.txt.bak" })
            folder.write(QLatin1String(name), "x");
        QDir(folder.path()).mkdir(QStringLiteral("e-20260512.txt"));
        const QStringList files = TraceCodeFiles::ofDay(folder.path(), Day1.date());
        QCOMPARE(files, (QStringList { folder.file(QStringLiteral("a_20260512_1.TXT")), folder.file(QStringLiteral("b-20260512.txt")) }));
        QVERIFY(TraceCodeFiles::ofDay(folder.file(QStringLiteral("missing")), Day1.date()).isEmpty());
    }

    void tableKeepsItsRecords()
    {
        TempHome home;
        const QString path = TraceCodeTable::pathIn(home.path());
        QVERIFY(TraceCodeTable::load(path).records().isEmpty());

        TraceCodeTable table;
        TraceCodeRecord& first = table.ensure(" 10.0.0.5 ");
        first.IsNewMsg = true;
        first.RefreshDate = Day1;
        TraceCodeRecord& second = table.ensure("00000012");
        second.IsDownloadSucc = true;
        second.DownloadDate = Day2;
        QCOMPARE(&table.ensure("10.0.0.5"), &table.records()[0]);
        table.save(path);
        QCOMPARE(TraceCodeTable::load(path), table);

        // A second save replaces the rows.
        TraceCodeTable fewer;
        fewer.ensure("10.0.0.9");
        fewer.save(path);
        QCOMPARE(TraceCodeTable::load(path), fewer);

        home.write(QStringLiteral("bad.db"), "this is not a database, only text that goes on long enough");
        QVERIFY_THROWS_EXCEPTION(DataFileError, TraceCodeTable::load(home.file(QStringLiteral("bad.db"))));
    }

    // The same file name, taken on two days in turn: the second day's first merge empties the
    // codes of the first day, and each file goes once it is merged.
    void twoDaysInTurn()
    {
        TempHome home;
        TempHome codes;
        home.write(QStringLiteral("shop.TXP"), text({ pluLine(100, 1), pluLine(200, 2) }));
        home.write(QStringLiteral("shop.MSG"), text({ "Apples", "", "", "", "", "", "", "", "Pears", "", "", "", "", "", "", "" }));
        const ScaleListSnapshot list = listOf({ { "10.0.0.5", "shop.TXP" } });
        const QString tablePath = TraceCodeTable::pathIn(home.path());
        TraceCodeTable table;

        codes.write(QStringLiteral("codes-20260512.txt"), text({ codeLine("D1A", 100), codeLine("D1B", 100), codeLine("D1C", 200) }));
        TraceCodeDayMerge::Outcome day1 = TraceCodeDayMerge::run(list, home.path(), codes.path(), table, tablePath, Day1);
        QVERIFY2(!day1.failed(), qPrintable(day1.problems.join(u'\n')));
        QCOMPARE(day1.deleted, QStringList { codes.file(QStringLiteral("codes-20260512.txt")) });
        QVERIFY(!QFile::exists(codes.file(QStringLiteral("codes-20260512.txt"))));
        QCOMPARE(home.read(QStringLiteral("shop.MSG")), text(group({ "Apples", "<@D1A", "<@D1B" }) + group({ "Pears", "<@D1C" }) + QByteArrayList { "\x1C" }));
        const TraceCodeRecord afterDay1 = *TraceCodeTable::load(tablePath).find("10.0.0.5");
        QVERIFY(afterDay1.IsNewMsg && !afterDay1.IsDownloadSucc);
        QCOMPARE(afterDay1.RefreshDate, Day1);
        QVERIFY(!afterDay1.DownloadDate.isValid());

        // Yesterday's file that is still there is not today's: the tick leaves it alone.
        codes.write(QStringLiteral("late-20260512.txt"), text({ codeLine("OLD", 100) }));
        codes.write(QStringLiteral("codes-20260513.txt"), text({ codeLine("D2A", 100), codeLine("D2B", 100) }));
        table.find("10.0.0.5")->IsNewMsg = false; // as after a download
        TraceCodeDayMerge::Outcome day2 = TraceCodeDayMerge::run(list, home.path(), codes.path(), table, tablePath, Day2);
        QVERIFY2(!day2.failed(), qPrintable(day2.problems.join(u'\n')));
        QCOMPARE(day2.merged, QStringList { codes.file(QStringLiteral("codes-20260513.txt")) });
        QVERIFY(QFile::exists(codes.file(QStringLiteral("late-20260512.txt"))));
        // Message 1 lost yesterday's codes and holds both of today's; message 2 took nothing
        // today and keeps its code.
        QCOMPARE(home.read(QStringLiteral("shop.MSG")), text(group({ "Apples", "<@D2A", "<@D2B" }) + group({ "Pears", "<@D1C" }) + QByteArrayList { "\x1C" }));
        const TraceCodeRecord afterDay2 = *TraceCodeTable::load(tablePath).find("10.0.0.5");
        QVERIFY(afterDay2.IsNewMsg);
        QCOMPARE(afterDay2.RefreshDate, Day2);

        // A second file later the same day adds to today's codes.
        codes.write(QStringLiteral("more-20260513.txt"), text({ codeLine("D2C", 100) }));
        TraceCodeDayMerge::run(list, home.path(), codes.path(), table, tablePath, Day2.addSecs(3600));
        QVERIFY(home.read(QStringLiteral("shop.MSG")).startsWith(text({ "Apples", "<@D2A", "<@D2B", "<@D2C" })));
    }

    // Scales that share a PLU file take each code once; a row with no PLU file there is passed
    // over without stopping the others.
    void scalesSharingAFile()
    {
        TempHome home;
        TempHome codes;
        home.write(QStringLiteral("shop.TXP"), text({ pluLine(100, 1) }));
        const ScaleListSnapshot list = listOf({ { "10.0.0.5", "shop.TXP" }, { "10.0.0.6", "missing.TXP" }, { "10.0.0.7", "SHOP.txp" } });
        TraceCodeTable table;
        codes.write(QStringLiteral("c-20260512.txt"), text({ codeLine("T1", 100) }));
        const TraceCodeDayMerge::Outcome outcome = TraceCodeDayMerge::run(list, home.path(), codes.path(), table, TraceCodeTable::pathIn(home.path()), Day1);
        QVERIFY2(!outcome.failed(), qPrintable(outcome.problems.join(u'\n')));
        QCOMPARE(home.read(QStringLiteral("shop.MSG")), text(group({ "<@T1" }) + QByteArrayList { "\x1C" }));
        QCOMPARE(outcome.deleted.size(), 1);
        QVERIFY(table.find("10.0.0.5")->IsNewMsg);
        QVERIFY(!table.find("10.0.0.6")->IsNewMsg);
    }

    // A file stays for the next tick when no scale took it or its codes could not be written.
    void fileKeptUntilTaken()
    {
        TempHome home;
        TempHome codes;
        const QString day = QStringLiteral("c-20260512.txt");
        codes.write(day, text({ codeLine("T1", 100) }));
        TraceCodeTable table;
        const QString tablePath = TraceCodeTable::pathIn(home.path());

        TraceCodeDayMerge::Outcome outcome = TraceCodeDayMerge::run(listOf({ { "10.0.0.5", "none.TXP" } }), home.path(), codes.path(), table, tablePath, Day1);
        QVERIFY(outcome.deleted.isEmpty());
        QVERIFY(QFile::exists(codes.file(day)));

        // The ".MSG" name is taken by a folder: the messages can be neither read nor replaced.
        home.write(QStringLiteral("shop.TXP"), text({ pluLine(100, 1) }));
        QVERIFY(QDir(home.path()).mkdir(QStringLiteral("shop.MSG")));
        outcome = TraceCodeDayMerge::run(listOf({ { "10.0.0.5", "shop.TXP" } }), home.path(), codes.path(), table, tablePath, Day1);
        QVERIFY(outcome.failed());
        QVERIFY2(outcome.problems.join(u'\n').contains(QStringLiteral("shop.MSG")), qPrintable(outcome.problems.join(u'\n')));
        QVERIFY(QFile::exists(codes.file(day)));
        QVERIFY(!table.find("10.0.0.5")->IsNewMsg);
    }
};

QTEST_GUILESS_MAIN(TestTraceCodeMerge)
#include "tst_tracecodemerge.moc"
