/*
 * Drives a ProgressModel through scripted steps and checks its final state, status text, error
 * flag and counters, then checks that its two signals carry the latest values. Each data row lists
 * steps as "verb argument" strings. The test function calls Show once and then turns each step
 * into one model call, so every row starts from a shown model.
 */
#include "status/ProgressModel.h"

#include <QSignalSpy>
#include <QTest>

// The progress window's state: status texts, error display, counters, and the user's close.
class TestProgressModel : public QObject
{
    Q_OBJECT
private slots:
    // The rows expect state 0 while running, 1 while an error is shown and 2 after the user's
    // close.
    void statusAndCounters_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("total");
        QTest::newRow("running") << QStringList { "status Sending", "total 120", "current 7" } << 0 << "Sending" << 7 << 120;
        QTest::newRow("error shown") << QStringList { "status Sending", "error No answer" } << 1 << "No answer" << 0 << 0;
        QTest::newRow("error then running again") << QStringList { "error No answer", "status Retry" } << 0 << "Retry" << 0 << 0;
        // After the close, both the later error and the later status are dropped, so the text
        // stays the one set before the close.
        QTest::newRow("closed by the user ignores texts")
            << QStringList { "status Sending", "close", "error Late", "status Later" } << 2 << "Sending" << 0 << 0;
        QTest::newRow("counters still move after close") << QStringList { "close", "total 5", "current 5" } << 2 << "" << 5 << 5;
        // A new total drops the current count to 0: total 10 and current 4, then total 3, gives 0
        // of 3.
        QTest::newRow("a new total resets the current") << QStringList { "total 10", "current 4", "total 3" } << 0 << "" << 0 << 3;
        QTest::newRow("no total") << QStringList { "total 10", "total 0" } << 0 << "" << 0 << 0;
        // A negative total is kept as 0.
        QTest::newRow("negative total") << QStringList { "total -4" } << 0 << "" << 0 << 0;
        // Show after an error and a close returns to state 0 with an empty text and both counters
        // at 0.
        QTest::newRow("showing again resets all") << QStringList { "total 8", "current 2", "error E", "close", "show" } << 0 << "" << 0 << 0;
    }
    void statusAndCounters()
    {
        QFETCH(QStringList, steps);
        QFETCH(int, state);
        QFETCH(QString, text);
        QFETCH(int, current);
        QFETCH(int, total);
        ProgressModel model;
        // Any verb the loop does not name also calls Show, which is how the "show" step works.
        model.Show();
        for (const QString& step : steps) {
            // section splits at the first space and keeps the rest whole, so "error No answer"
            // gives the verb "error" and the argument "No answer".
            const QString verb = step.section(QLatin1Char(' '), 0, 0);
            const QString argument = step.section(QLatin1Char(' '), 1);
            if (verb == QLatin1String("status"))
                model.ShowStatus(false, argument);
            else if (verb == QLatin1String("error"))
                model.ShowStatus(true, argument);
            else if (verb == QLatin1String("total"))
                model.SetTotal(argument.toInt());
            else if (verb == QLatin1String("current"))
                model.SetCurrent(argument.toInt());
            else if (verb == QLatin1String("close"))
                model.CloseByUser();
            else
                model.Show();
        }
        QCOMPARE(int(model.state()), state);
        QCOMPARE(model.statusText(), text);
        // The error flag is expected exactly when the state is ErrorShown.
        QCOMPARE(model.statusIsError(), state == ProgressModel::ErrorShown);
        QCOMPARE(model.current(), current);
        QCOMPARE(model.total(), total);
    }

    void signalsCarryTheValues()
    {
        ProgressModel model;
        QSignalSpy status(&model, &ProgressModel::statusChanged);
        QSignalSpy counters(&model, &ProgressModel::countersChanged);
        model.SetTotal(9);
        model.SetCurrent(3);
        model.ShowStatus(true, QStringLiteral("No answer"));
        // countersChanged carries current before total, so after SetTotal(9) and SetCurrent(3) its
        // last emission is 3, 9.
        QCOMPARE(counters.last(), (QList<QVariant> { 3, 9 }));
        // statusChanged carries the error flag before the text.
        QCOMPARE(status.last(), (QList<QVariant> { true, QStringLiteral("No answer") }));
    }
};

QTEST_GUILESS_MAIN(TestProgressModel)
#include "tst_progressmodel.moc"
