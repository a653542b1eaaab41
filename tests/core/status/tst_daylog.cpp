/*
 * Checks TextStatusSink and DayLog writing the day's log. The sink takes its clock and work
 * directory as functions, so the tests choose the day and folder. BeginRun starts a run, AddLine
 * and AddScaleLine gather text, EndScale may write a scale's block at once, and WriteDayLog
 * appends what the file does not hold yet. DayLog::append also turns an older log into UTF-8 and
 * keeps each call's lines together when threads write at once.
 */
#include "TestFiles.h"

#include "config/CodePage.h"
#include "status/DayLog.h"
#include "status/TextStatusSink.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <thread>

// The day's log: named by the date in the work directory, created by the first run of the day,
// appended to by the next ones, always one encoding (UTF-8 with a byte-order mark).
namespace {

// The UTF-8 byte-order mark expected at the start of every log.
const QByteArray Mark("\xEF\xBB\xBF");

} // namespace

class TestDayLog : public QObject
{
    Q_OBJECT
private slots:
    // Old logs in a code page are read as windows-1252, so the byte E9 becomes é.
    void initTestCase() { CodePage::select("windows-1252", false); }

    void firstAndSecondRunOfADay()
    {
        QTemporaryDir work;
        QDateTime now(QDate(2026, 12, 10), QTime(9, 0, 0));
        TextStatusSink sink;
        sink.setClock([&now] { return now; });
        sink.setWorkDirectory([&work] { return work.path(); });
        // The file is named by the date's digits with the extension .LOG, inside the work
        // directory.
        const QString path = QDir(work.path()).filePath(QStringLiteral("20261210.LOG"));
        QCOMPARE(sink.dayLogPath(), path);

        sink.BeginRun();
        // Characters outside any single code page survive, because the log is UTF-8.
        sink.AddLine(QStringLiteral("Déjà vu 秤"));
        QVERIFY(sink.WriteDayLog());
        QCOMPARE(readFile(path), Mark + QStringLiteral("Déjà vu 秤\r\n").toUtf8());

        now = now.addSecs(3600);
        sink.BeginRun();
        // A line holding a line break is written as two lines.
        sink.AddLine(QStringLiteral("second\r\nrun"));
        QVERIFY(sink.WriteDayLog());
        QCOMPARE(readFile(path), Mark + QStringLiteral("Déjà vu 秤\r\nsecond\r\nrun\r\n").toUtf8());

        // Text already in the log is not written again; a run of the next day starts that day's log.
        QVERIFY(sink.WriteDayLog());
        QCOMPARE(readFile(path), Mark + QStringLiteral("Déjà vu 秤\r\nsecond\r\nrun\r\n").toUtf8());
        // The sink's clock now returns a time one day later, so the next write goes to a new file.
        now = now.addDays(1);
        sink.BeginRun();
        sink.AddLine(QStringLiteral("third"));
        QVERIFY(sink.WriteDayLog());
        QCOMPARE(readFile(QDir(work.path()).filePath(QStringLiteral("20261211.LOG"))), Mark + "third\r\n");
    }

    // Each scale's block is in the log as soon as the scale is done, so a run that is killed
    // leaves the finished scales there; a run that completes leaves the same bytes as one that
    // wrote its whole text at the end.
    void scaleBlocksReachTheLogAsTheScalesEnd()
    {
        QTemporaryDir work;
        const QDateTime now(QDate(2026, 12, 10), QTime(9, 0, 0));
        // runOn plays the same run into a sink. The PLU count line is replaced in place, so only
        // PLU(2/2) reaches the log; scale 2 then ends with an error and a footer is added.
        // afterFirst looks at the file between the two scales.
        const auto runOn = [&now](TextStatusSink& sink, const QString& folder, bool byScale, const std::function<void()>& afterFirst) {
            sink.setClock([&now] { return now; });
            sink.setWorkDirectory([folder] { return folder; });
            sink.BeginRun();
            sink.AddLine(QStringLiteral("fonts made"));
            sink.AddScaleLine(1, QStringLiteral("------"));
            sink.AddScaleLine(1, QStringLiteral("scale 1"));
            sink.ShowScaleCount(1, QStringLiteral("PLU"), 1, 2);
            sink.ShowScaleCount(1, QStringLiteral("PLU"), 2, 2);
            sink.AddScaleLine(1, QStringLiteral("OK!"));
            sink.EndScale(1, StatusSink::RowState::Done, byScale);
            afterFirst();
            sink.AddScaleLine(2, QStringLiteral("------"));
            sink.AddScaleLine(2, QStringLiteral("scale 2"));
            sink.AddScaleLine(2, QStringLiteral("Communication error!"));
            sink.EndScale(2, StatusSink::RowState::Error, byScale);
            sink.AddRunFooter(QStringLiteral("Download time"));
            QVERIFY(sink.WriteDayLog());
        };
        const QString byScaleFolder = work.filePath(QStringLiteral("by-scale"));
        const QString wholeFolder = work.filePath(QStringLiteral("whole"));
        QVERIFY(QDir().mkpath(byScaleFolder) && QDir().mkpath(wholeFolder));
        const QString byScaleLog = QDir(byScaleFolder).filePath(QStringLiteral("20261210.LOG"));
        TextStatusSink byScale;
        // With byScale, the first scale's block is already in the file as soon as that scale ends.
        runOn(byScale, byScaleFolder, true,
              [&] { QCOMPARE(readFile(byScaleLog), Mark + "fonts made\r\n------\r\nscale 1\r\nPLU(2/2)\r\nOK!\r\n"); });
        TextStatusSink whole;
        // Without byScale, nothing is written before WriteDayLog.
        runOn(whole, wholeFolder, false, [&] { QVERIFY(!QFileInfo::exists(QDir(wholeFolder).filePath(QStringLiteral("20261210.LOG")))); });
        QCOMPARE(readFile(byScaleLog), readFile(QDir(wholeFolder).filePath(QStringLiteral("20261210.LOG"))));
        // Both logs equal the mark followed by the sink's fileText.
        QCOMPARE(readFile(byScaleLog), Mark + whole.fileText().toUtf8());

        // A scale of a run that keeps no day's log (the network test) leaves no file.
        TextStatusSink test;
        const QString testFolder = work.filePath(QStringLiteral("test"));
        QVERIFY(QDir().mkpath(testFolder));
        // EndScale with false and no WriteDayLog writes nothing, as the empty folder shows.
        test.setWorkDirectory([testFolder] { return testFolder; });
        test.BeginRun();
        test.AddScaleLine(1, QStringLiteral("scale 1"));
        test.EndScale(1, StatusSink::RowState::Done, false);
        QVERIFY(QDir(testFolder).isEmpty());
    }

    // Sessions add their scales' lines at the same time: the log gets the run's first lines, then
    // each scale's block whole in the order the scales end, then the run's last lines; the text
    // the window shows has the blocks in row order.
    void scalesServedAtOnceLeaveWholeBlocks()
    {
        QTemporaryDir work;
        TextStatusSink sink;
        sink.setClock([] { return QDateTime(QDate(2026, 12, 10), QTime(9, 0, 0)); });
        sink.setWorkDirectory([&work] { return work.path(); });
        sink.BeginRun();
        sink.AddLine(QStringLiteral("head"));
        // Six threads each add 200 lines and a count line that changes in place.
        constexpr int Sessions = 6;
        constexpr int Lines = 200;
        std::vector<std::thread> sessions;
        for (int row = 1; row <= Sessions; ++row) {
            sessions.emplace_back([&sink, row] {
                for (int i = 0; i < Lines; ++i) {
                    sink.AddScaleLine(row, QStringLiteral("row %1 line %2").arg(row).arg(i));
                    sink.ShowScaleCount(row, QStringLiteral("row %1 block").arg(row), i % 3 + 1, 3);
                }
                sink.EndScale(row, StatusSink::RowState::Done, true);
            });
        }
        for (std::thread& session : sessions)
            session.join();
        sink.AddLine(QStringLiteral("tail"));
        QVERIFY(sink.WriteDayLog());

        // Skips the mark and splits on CRLF. The final CRLF leaves one empty string at the end, so
        // the log has one more item than is shown and tail sits second to last.
        const QStringList logged = QString::fromUtf8(readFile(DayLog::fileName(work.path(), QDate(2026, 12, 10))).mid(Mark.size()))
                                       .split(QStringLiteral("\r\n"));
        QStringList shown = sink.Lines();
        QCOMPARE(logged.size(), shown.size() + 1);
        QCOMPARE(logged.first(), QStringLiteral("head"));
        QCOMPARE(logged.at(logged.size() - 2), QStringLiteral("tail"));
        QCOMPARE(shown.first(), QStringLiteral("head"));
        QCOMPARE(shown.last(), QStringLiteral("tail"));
        for (int row = 1; row <= Sessions; ++row) {
            const QStringList block = sink.scaleLines(row);
            QCOMPARE(block.first(), QStringLiteral("row %1 line 0").arg(row));
            // Each block appears unbroken in the log, wherever its first line falls.
            QCOMPARE(logged.mid(logged.indexOf(block.first()), block.size()), block);
            // In the shown text the blocks follow head in row order and are all the same size, so
            // block row starts at 1 + (row - 1) * size.
            QCOMPARE(shown.mid(1 + (row - 1) * block.size(), block.size()), block);
        }
    }

    void logOfAnOlderProgramBecomesUtf8_data()
    {
        QTest::addColumn<QByteArray>("old");
        QTest::addColumn<QString>("text");
        QTest::newRow("code page") << QByteArray("caf\xE9\r\n") << QStringLiteral("café\r\n");
        // UTF-16LE with its mark is read as such, and the code-page case above is decoded with the
        // selected code page.
        QTest::newRow("UTF-16LE with its mark") << QByteArray("\xFF\xFE" "a\0\r\0\n\0", 8) << QStringLiteral("a\r\n");
        // A last line without CRLF gets one before the new line; an empty file gets just the mark.
        QTest::newRow("last line without its end") << QByteArray("old") << QStringLiteral("old\r\n");
        QTest::newRow("empty file") << QByteArray() << QString();
    }
    void logOfAnOlderProgramBecomesUtf8()
    {
        QFETCH(QByteArray, old);
        QFETCH(QString, text);
        QTemporaryDir work;
        const QString path = work.filePath(QStringLiteral("20261210.LOG"));
        QVERIFY(writeFile(path, old));
        QVERIFY(DayLog::append(path, { QStringLiteral("new") }));
        QCOMPARE(readFile(path), Mark + (text + QStringLiteral("new\r\n")).toUtf8());
    }

    void logNamedInAnotherCaseIsTaken()
    {
        QTemporaryDir work;
        QVERIFY(writeFile(work.filePath(QStringLiteral("20261210.log")), Mark + "one\r\n"));
        // fileName returns an existing log whose name differs only in letter case, so the line is
        // appended there rather than to a second file.
        const QString path = DayLog::fileName(work.path(), QDate(2026, 12, 10));
        QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("20261210.log"));
        QVERIFY(DayLog::append(path, { QStringLiteral("two") }));
        QCOMPARE(readFile(path), Mark + "one\r\ntwo\r\n");
    }

    void addDayLogLineCreatesAndAppends()
    {
        QTemporaryDir work;
        TextStatusSink sink;
        sink.setClock([] { return QDateTime(QDate(2026, 2, 3), QTime(4, 5, 6)); });
        sink.setWorkDirectory([&work] { return work.path(); });
        // AddLine only adds text to the sink's lines and writes nothing, while AddDayLogLine
        // writes straight to the log, first creating it and then appending.
        sink.AddLine(QStringLiteral("not in the log"));
        QVERIFY(sink.AddDayLogLine(QStringLiteral("Schedule: download PLU")));
        QVERIFY(sink.AddDayLogLine(QStringLiteral("Schedule: upload account")));
        QCOMPARE(readFile(work.filePath(QStringLiteral("20260203.LOG"))),
                 Mark + "Schedule: download PLU\r\nSchedule: upload account\r\n");
    }

    void logThatCannotBeWrittenIsSaid()
    {
        QTemporaryDir work;
        TextStatusSink sink;
        const QString missing = work.filePath(QStringLiteral("gone"));
        sink.setWorkDirectory([&missing] { return missing; });
        sink.AddLine(QStringLiteral("sOK"));
        // The work folder is missing, so WriteDayLog fails and adds one line that starts with the
        // error key and names the folder; the folder is not created.
        QVERIFY(!sink.WriteDayLog());
        QCOMPARE(sink.Lines().size(), 2);
        QVERIFY(sink.Lines().last().startsWith(QStringLiteral("sDayLogWriteError ")));
        QVERIFY(sink.Lines().last().contains(QStringLiteral("gone")));
        QVERIFY(!QFileInfo::exists(missing));
    }

    void appendsFromTwoThreadsKeepWholeLines()
    {
        QTemporaryDir work;
        const QString path = work.filePath(QStringLiteral("20261210.LOG"));
        const auto writer = [&path](char tag) {
            for (int i = 0; i < 100; ++i)
                DayLog::append(path, { QString(40, QLatin1Char(tag)), QString(40, QLatin1Char(tag)) });
        };
        std::thread first(writer, 'a');
        std::thread second(writer, 'b');
        first.join();
        second.join();
        const QByteArray bytes = readFile(path);
        QVERIFY(bytes.startsWith(Mark));
        const QList<QByteArray> lines = bytes.mid(Mark.size()).split('\n');
        // 2 threads times 100 calls times 2 lines make 400 lines, and the empty piece after the
        // last line feed makes 401.
        QCOMPARE(lines.size(), 401);
        // Checking pairs from even indexes shows that both lines of each call sit together, never
        // split by the other thread.
        for (qsizetype i = 0; i + 1 < lines.size(); i += 2) {
            QVERIFY(lines[i] == QByteArray(40, 'a') + '\r' || lines[i] == QByteArray(40, 'b') + '\r');
            QCOMPARE(lines[i + 1], lines[i]);
        }
    }
};

QTEST_GUILESS_MAIN(TestDayLog)
#include "tst_daylog.moc"
