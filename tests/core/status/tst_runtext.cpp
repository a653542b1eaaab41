#include "status/RunText.h"

#include <QRandomGenerator>
#include <QTest>

// The status text kept per scale: the run's own lines, the finished scales' blocks in row order,
// then the running scales', then the run's closing lines; and the splices that let a viewer keep
// a copy of it without being sent the whole text.
namespace {

// One change of the text, as a test writes it: "run:TEXT", "count:N" (the run's counter),
// "R:TEXT" (a line of the scale of row R), "R#N" (its counter) and "R." (the scale is done).
RunText::Splices applyStep(RunText& text, const QString& step)
{
    if (step.startsWith(QLatin1String("run:")))
        return text.addLine(step.mid(4));
    if (step.startsWith(QLatin1String("count:")))
        return text.showCount(QStringLiteral("c"), step.mid(6).toInt(), 9);
    const qsizetype colon = step.indexOf(QLatin1Char(':'));
    const qsizetype hash = step.indexOf(QLatin1Char('#'));
    if (colon > 0)
        return text.addScaleLine(step.left(colon).toInt(), step.mid(colon + 1));
    if (hash > 0)
        return text.showScaleCount(step.left(hash).toInt(), QStringLiteral("b"), step.mid(hash + 1).toInt(), 9);
    return text.endScale(step.chopped(1).toInt());
}

} // namespace

class TestRunText : public QObject
{
    Q_OBJECT
private slots:
    void layout_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("one scale after another: the order of the lines")
            << QStringList { "run:head", "1:a", "1:b", "1.", "2:c", "2.", "run:tail" } << QStringList { "head", "a", "b", "c", "tail" };
        QTest::newRow("running scales after the finished ones")
            << QStringList { "3:x", "1:a", "3:y", "1:b", "1." } << QStringList { "a", "b", "x", "y" };
        QTest::newRow("finished blocks in row order, whatever order they ended in")
            << QStringList { "5:e", "2:b", "9:i", "9.", "5.", "2." } << QStringList { "b", "e", "i" };
        QTest::newRow("a counter replaces its scale's last line only")
            << QStringList { "1:a", "2:b", "1#1", "2#1", "1#2", "2#2", "1#3" } << QStringList { "a", "b(3/9)", "b", "b(2/9)" };
        QTest::newRow("the run's counter in its own lines")
            << QStringList { "count:1", "1:a", "count:2" } << QStringList { "c(1/9)", "a", "c(2/9)" };
        QTest::newRow("the run's lines after a scale began go after the scales")
            << QStringList { "run:h", "4:d", "run:t", "4:e" } << QStringList { "h", "d", "e", "t" };
        QTest::newRow("a line with breaks is several lines")
            << QStringList { "run:one\r\ntwo", "1:a\rb" } << QStringList { "one", "two", "a", "b" };
    }
    void layout()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, lines);
        RunText text;
        for (const QString& step : steps)
            applyStep(text, step);
        QCOMPARE(text.lines(), lines);
        QCOMPARE(text.size(), lines.size());
    }

    // A viewer that applies every change's splices, in order, holds the text line for line, however
    // the scales' lines interleave.
    void splicesKeepACopyUpToDate()
    {
        QRandomGenerator random(7);
        for (int round = 0; round < 200; ++round) {
            RunText text;
            QStringList copy;
            QList<int> running;
            QList<int> notBegun { 1, 2, 3, 4, 5, 6 };
            int counter = 0;
            for (int step = 0; step < 60; ++step) {
                QString change;
                const int kind = int(random.bounded(5));
                if (kind == 0 && !notBegun.isEmpty()) {
                    const int row = notBegun.takeAt(int(random.bounded(int(notBegun.size()))));
                    running.append(row);
                    change = QStringLiteral("%1:first of %1").arg(row);
                } else if (kind == 1 && !running.isEmpty()) {
                    const int row = running.at(int(random.bounded(int(running.size()))));
                    change = QStringLiteral("%1:line %2").arg(row).arg(step);
                } else if (kind == 2 && !running.isEmpty()) {
                    const int row = running.at(int(random.bounded(int(running.size()))));
                    change = QStringLiteral("%1#%2").arg(row).arg(1 + int(random.bounded(3)));
                } else if (kind == 3 && !running.isEmpty()) {
                    change = QStringLiteral("%1.").arg(running.takeAt(int(random.bounded(int(running.size())))));
                } else {
                    change = QStringLiteral("count:%1").arg(++counter % 3);
                }
                RunText::apply(copy, applyStep(text, change));
                QCOMPARE(copy, text.lines());
            }
        }
    }

    void blocksAndTheirState()
    {
        RunText text;
        QVERIFY(!text.anyScaleBegun());
        text.addLine(QStringLiteral("head"));
        text.addScaleLine(7, QStringLiteral("g"));
        QVERIFY(text.anyScaleBegun());
        QVERIFY(!text.finished(7));
        text.endScale(7);
        QVERIFY(text.finished(7));
        QCOMPARE(text.block(7), QStringList { "g" });
        QVERIFY(text.block(8).isEmpty());
        QCOMPARE(text.head(), QStringList { "head" });
        // A scale that never had a line leaves nothing to move.
        QVERIFY(text.endScale(8).isEmpty());
        text.clear();
        QVERIFY(text.lines().isEmpty());
        QVERIFY(!text.anyScaleBegun());
    }
};

QTEST_GUILESS_MAIN(TestRunText)
#include "tst_runtext.moc"
