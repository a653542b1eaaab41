/*
 * Tests for reading and writing scale-list text files: TSplitterTab's splitting at tabs, and
 * TMachineList::Load turning lines into machines. They also cover the checks that make Load refuse
 * a file with a keyed error that names the file and line, and ScaleListFile::formatLine and Save
 * writing lines back. Inputs are raw bytes written to a TempHome folder or built with
 * scaleListLine. The limits shown are 98 machines, one length limit on each of the first eleven
 * texts, and one on the whole file.
 */
#include "ScaleListLine.h"
#include "TempHome.h"
#include "scalelist/ScaleListFile.h"
#include "scalelist/TMachineList.h"
#include "scalelist/TSplitterTab.h"

#include <QRandomGenerator>
#include <QTest>

namespace {

// A fixed load time is what every task's Start and End should equal after Load.
const QDateTime kNow(QDate(2024, 3, 5), QTime(9, 30, 15));

// Turns every cell into Latin-1 text so a machine's columns compare with a QStringList.
QStringList columnsOf(const TFerrumMachine& machine)
{
    QStringList texts;
    for (const QByteArray& text : machine.Columns.Cells)
        texts.append(QString::fromLatin1(text));
    return texts;
}

} // namespace

class TestScaleListFile : public QObject
{
    Q_OBJECT
private slots:
    // n tabs give n + 1 parts, so an empty line still gives one empty part. A written line's 14
    // tab-ended fields give 15 parts, the last being the empty text after the final tab.
    void splitter_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QStringList>("parts");
        QTest::newRow("two texts") << QByteArray("a\tb") << QStringList { "a", "b" };
        QTest::newRow("empty line") << QByteArray() << QStringList { "" };
        QTest::newRow("ending in a TAB") << QByteArray("a\t") << QStringList { "a", "" };
        QTest::newRow("empty parts between") << QByteArray("\t\tc") << QStringList { "", "", "c" };
        QStringList written(14, QString());
        written.append(QString());
        QTest::newRow("a written line gives 15 parts") << QByteArray(14, '\t') << written;
    }
    // Part outside the range, on either side, returns "NULL" instead of failing.
    void splitter()
    {
        QFETCH(QByteArray, line);
        QFETCH(QStringList, parts);
        TSplitterTab splitter;
        QVERIFY(splitter.Split(line));
        QCOMPARE(splitter.Count(), parts.size());
        for (int i = 0; i < parts.size(); ++i)
            QCOMPARE(QString::fromLatin1(splitter.Part(i)), parts[i]);
        QCOMPARE(splitter.Part(parts.size()), QByteArray("NULL"));
        QCOMPARE(splitter.Part(-1), QByteArray("NULL"));
    }

    // The rows show several rules. A short line fills its missing columns up to 11 with NULL. The
    // stored row number is replaced by the line's number. Blank lines count for numbering but make
    // no machine. CR-only and LF endings both split lines, and the last line is read even without
    // an ending. A megabyte of blanks is skipped, not refused. Text after a UTF-8 or UTF-16LE mark
    // is read into the Latin-1 bytes the columns hold.
    void load_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("rowNos");
        QTest::addColumn<QStringList>("lastColumns");

        // Nine NULLs follow two texts because a machine holds 11 columns.
        QStringList nulls(9, QStringLiteral("NULL"));
        QTest::newRow("short line reads NULL") << QByteArray("A\tB") << QStringList { "1" }
                                               << (QStringList { "A", "B" } + nulls);
        QStringList full { "Y", "Dept", "Y", "Scale", "remark", "192.168.1.20", "a.SCR", "b.SCR", "p.TXP", "u.TXU",
                           "h.KEY" };
        QByteArray fullLine;
        for (const QString& text : full)
            fullLine += text.toLatin1() + '\t';
        QTest::newRow("stored row number is replaced by the line number")
            << QByteArray("\r\n") + fullLine + "77\t1\t2024-01-01 08:00:00\t\r\n" << QStringList { "2" } << full;
        QTest::newRow("blank second line counts")
            << QByteArray("a\r\n \t \r\nb\t\r\n") << QStringList { "1", "3" }
            << (QStringList { "b", "" } + nulls);
        QTest::newRow("CR-only line ends") << QByteArray("a\rb\r\rc") << QStringList { "1", "2", "4" }
                                           << (QStringList { "c" } + nulls + QStringList { "NULL" });
        QTest::newRow("LF line ends, last without end") << QByteArray("a\nb") << QStringList { "1", "2" }
                                                        << (QStringList { "b" } + nulls + QStringList { "NULL" });
        QTest::newRow("only blank lines") << QByteArray("\r\n   \r\n\t\t\r\n") << QStringList {} << QStringList {};
        QTest::newRow("empty file") << QByteArray() << QStringList {} << QStringList {};
        QTest::newRow("blank megabyte line is skipped")
            << QByteArray(1 << 20, ' ') + "\r\nx" << QStringList { "2" } << (QStringList { "x" } + nulls + QStringList { "NULL" });
        QTest::newRow("UTF-8 mark") << QByteArray("\xEF\xBB\xBF\xC3\xA9t\xC3\xA9\tB") << QStringList { "1" }
                                    << (QStringList { QString::fromLatin1("\xE9t\xE9"), "B" } + nulls);
        QTest::newRow("UTF-16LE mark") << QByteArray("\xFF\xFE" "A\0\t\0B\0\r\0\n\0", 12) << QStringList { "1" }
                                       << (QStringList { "A", "B" } + nulls);
    }
    // Every loaded task starts disabled, with Start and End at the load time, and short files
    // report no lines left out.
    void load()
    {
        QFETCH(QByteArray, content);
        QFETCH(QStringList, rowNos);
        QFETCH(QStringList, lastColumns);
        TempHome home;
        home.write("list.L32", content);
        TMachineList list;
        list.setProgramDirectory(home.path());
        QVERIFY2(list.Load(home.file("list.L32"), kNow), qPrintable(list.lastError().text()));
        QCOMPARE(list.Count(), rowNos.size());
        for (int i = 0; i < rowNos.size(); ++i)
            QCOMPARE(QString::fromLatin1(list.Item(i)->RowNo), rowNos[i]);
        if (!rowNos.isEmpty())
            QCOMPARE(columnsOf(*list.Item(list.Count() - 1)), lastColumns);
        QCOMPARE(list.fileName(), home.file("list.L32"));
        QVERIFY(!list.moreLinesLeftOut());
        for (int i = 0; i < list.Count(); ++i) {
            for (const TFerrumTask& task : list.Item(i)->Tasks) {
                QCOMPARE(task.Enabled, 0);
                QCOMPARE(task.Start, kNow);
                QCOMPARE(task.End, kNow);
            }
        }
    }

    // Of 500 lines, the first 98 become machines; the 98th keeps its department D98, and
    // moreLinesLeftOut is set.
    void longFileKeepsTheFirst98Lines()
    {
        TempHome home;
        QByteArray content;
        for (int i = 1; i <= 500; ++i)
            content += scaleListLine(i, { .department = "D" + QByteArray::number(i) });
        home.write("long.L32", content);
        TMachineList list;
        QVERIFY(list.Load(home.file("long.L32"), kNow));
        QCOMPARE(list.Count(), 98);
        QVERIFY(list.moreLinesLeftOut());
        QCOMPARE(list.Item(97)->Column(2), QByteArray("D98"));
    }

    void badInputIsRefusedNamingFileAndLine_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("line");
        QTest::addColumn<QByteArray>("key");
        QTest::newRow("line of 1 MB") << QByteArray("ok\r\n") + QByteArray(1 << 20, 'x') + "\r\n" << 2
                                      << QByteArray(ScaleListFile::TextTooLongKey);
        QTest::newRow("eleventh text too long") << QByteArray(10, '\t') + QByteArray(4097, 'x') << 1
                                                << QByteArray(ScaleListFile::TextTooLongKey);
        QTest::newRow("NUL inside a field") << QByteArray("ok\r\n\r\nA\tB\0C\tD\r\n", 15) << 3
                                            << QByteArray(ScaleListFile::NotTextKey);
        QTest::newRow("UTF-16 without its mark") << QByteArray("A\0\t\0B\0", 6) << 1
                                                 << QByteArray(ScaleListFile::NotTextKey);
        QByteArray junk(4096, '\0');
        // A fixed seed makes the junk the same on each run.
        QRandomGenerator random(7);
        for (char& c : junk)
            c = static_cast<char>(random.bounded(256));
        junk[0] = 'J';
        // The NUL at byte 1 makes refusal certain whatever the random bytes are.
        junk[1] = '\0';
        QTest::newRow("binary junk") << junk << 1 << QByteArray(ScaleListFile::NotTextKey);
        QTest::newRow("larger than any scale list") << QByteArray(ScaleListFile::MaximumFileSize + 1, '\n') << 0
                                                    << QByteArray(ScaleListFile::TooLargeKey);
    }
    void badInputIsRefusedNamingFileAndLine()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, line);
        QFETCH(QByteArray, key);
        TempHome home;
        home.write("good.L32", scaleListLine(1, { .departmentMark = "Y", .department = "Kept" }));
        home.write("bad.L32", content);
        TMachineList list;
        QVERIFY(list.Load(home.file("good.L32"), kNow));

        QVERIFY(!list.Load(home.file("bad.L32"), kNow));
        QCOMPARE(list.lastError().Key, key);
        QCOMPARE(list.lastError().Line, line);
        QVERIFY(list.lastError().text().contains(home.file("bad.L32")));
        // The list loaded before stays whole.
        QCOMPARE(list.Count(), 1);
        QCOMPARE(list.Item(0)->Column(2), QByteArray("Kept"));
        QCOMPARE(list.fileName(), home.file("good.L32"));
    }

    // A 4096-character text and a megabyte line of short texts both load. 100000 characters in the
    // field after the eleventh column load too, with all eleven columns empty, so only the first
    // eleven texts are held to the length limit.
    void longLinesOfShortTextsLoad()
    {
        TempHome home;
        QByteArray manyFields;
        while (manyFields.size() < (1 << 20))
            manyFields += "ab\t";
        home.write("l.L32", QByteArray(4096, 'x') + "\r\n" + manyFields + "\r\n" + QByteArray(11, '\t')
                                + QByteArray(100000, 'y'));
        TMachineList list;
        QVERIFY2(list.Load(home.file("l.L32"), kNow), qPrintable(list.lastError().text()));
        QCOMPARE(list.Count(), 3);
        QCOMPARE(list.Item(0)->Column(1).size(), 4096);
        QCOMPARE(list.Item(1)->Column(11), QByteArray("ab"));
        QVERIFY(list.Item(2)->Columns.isEmpty());
    }

    // A missing file fails with OpenErrorKey, and a folder given as the file fails as well.
    void missingFileIsRefused()
    {
        TempHome home;
        TMachineList list;
        QVERIFY(!list.Load(home.file("none.L32"), kNow));
        QCOMPARE(list.lastError().Key, QByteArray(ScaleListFile::OpenErrorKey));
        QVERIFY(!list.Load(home.path(), kNow));
    }

    // Bytes from 1 to 255 contain no NUL, so the junk loads as text. It still yields at most 98
    // machines, and no cell keeps a tab, CR or LF.
    void junkWithoutNulLoadsAsText()
    {
        QByteArray junk(20000, ' ');
        QRandomGenerator random(11);
        for (char& c : junk)
            c = static_cast<char>(random.bounded(1, 256));
        TempHome home;
        home.write("junk.L32", junk);
        TMachineList list;
        QVERIFY(list.Load(home.file("junk.L32"), kNow));
        QVERIFY(list.Count() <= 98);
        for (int i = 0; i < list.Count(); ++i) {
            for (const QByteArray& text : list.Item(i)->Columns.Cells) {
                QVERIFY(!text.contains('\t'));
                QVERIFY(!text.contains('\r'));
                QVERIFY(!text.contains('\n'));
            }
        }
    }

    // A tab in a text becomes one space, and each of CR and LF becomes one space, so "\r\n" turns
    // into two spaces. The line holds 11 texts, the row number, the first task's enabled flag and
    // its start, each ending in a tab, and then CRLF.
    void savedLineHas14TabEndedFields()
    {
        TFerrumMachine machine;
        ScaleRow texts;
        texts.setCell(2, "Dept");
        texts.setCell(5, "tab\there\r\nnewline");
        texts.setCell(6, "10.0.0.7");
        machine.SetColumns(texts, QStringLiteral("/p/"));
        machine.RowNo = "12";
        machine.ResetTasks(kNow);
        machine.Tasks[0].Enabled = 1;
        QCOMPARE(ScaleListFile::formatLine(machine),
                 QByteArray("\tDept\t\t\ttab here  newline\t10.0.0.7\t\t\t\t\t\t12\t1\t2024-03-05 09:30:15\t\r\n"));
    }

    // Save writes only the machines now in the list, so the old two-line file shrinks to one line.
    // Saving into a folder that does not exist fails with SaveErrorKey and names the path.
    void saveRewritesTheWholeFile()
    {
        TempHome home;
        home.write("list.L32", scaleListLine(1, { .departmentMark = "Y", .department = "Old" }) + scaleListLine(2, { .department = "Old2" }));
        TMachineList list;
        list.setProgramDirectory(home.path());
        list.SetRow("1", ScaleRow(), kNow);
        QVERIFY(list.Save(home.file("list.L32")));
        QCOMPARE(home.read("list.L32"), QByteArray(11, '\t') + "1\t0\t2024-03-05 09:30:15\t\r\n");

        QVERIFY(!list.Save(home.file("missing-folder/list.L32")));
        QCOMPARE(list.lastError().Key, QByteArray(ScaleListFile::SaveErrorKey));
        QVERIFY(list.lastError().text().contains(QStringLiteral("missing-folder")));
    }
};

QTEST_GUILESS_MAIN(TestScaleListFile)
#include "tst_scalelistfile.moc"
