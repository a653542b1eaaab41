/*
 * Tests the transfer status window and the progress dialog by driving them with the same calls a
 * workflow makes, each under a fresh shown QMainWindow. The status form is filled from a
 * ScaleListModel through ShowFor with five column widths. It is then fed row marks, text lines and
 * the end of the run, and the test reads its grid, lines, current row and button back. The
 * progress form is bound to a ProgressModel and only the model is called, so every check shows the
 * form following the model. QSignalSpy counts stopRequested, telling which way out of each window
 * asks the run to stop.
 */
#include "TempHome.h"

#include "status/TProgressForm.h"
#include "status/TStatusForm.h"

#include "app/LangFormat.h"
#include "config/LanguageTable.h"
#include "config/SystemSettings.h"
#include "status/ProgressModel.h"
#include "scalelist/ScaleListModel.h"

#include <QApplication>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

using namespace ScaleListLayout;

// The transfer status window and the progress dialog as the running workflows drive them.
class TestStatusWindows : public QObject
{
    Q_OBJECT
private:
    // Temporary home whose path LoadSystemSettings reads once, before the first test, and which
    // lives as long as the test object.
    TempHome FHome;

private slots:
    void initTestCase() { LoadSystemSettings(FHome.path()); }

    void theStatusWindowShowsARun()
    {
        QMainWindow main;
        main.show();
        ScaleListModel list;
        // Rows are numbered from 1 in the model and from 0 in the grid, so row 1 lands in grid row
        // 0 and row 98 in grid row 97.
        list.setCell(1, ColDepartment, "Fresh");
        list.setCell(1, ColLabelScale, "Deli");
        list.setCell(1, ColAddress, "10.0.0.2");
        list.setCell(98, ColAddress, "12345678");
        TStatusForm status(&main);
        QSignalSpy stop(&status, &TStatusForm::stopRequested);

        // Widths go to grid columns 0 to 4 in order: column 4 takes 140 as given, while column 1
        // ends wider than its 20 because of its title.
        status.ShowFor(list, { 30, 20, 80, 80, 140 });
        QVERIFY(status.isVisible());
        // Opening the status window hides the main window; leaving it by Esc or the close box
        // shows the main window again.
        QVERIFY(!main.isVisible());
        QTableWidget* grid = status.grid();
        QCOMPARE(grid->rowCount(), 98);
        QCOMPARE(grid->item(0, 0)->text(), QStringLiteral("1"));
        QCOMPARE(grid->item(0, 2)->text(), QStringLiteral("Fresh"));
        QCOMPARE(grid->item(0, 3)->text(), QStringLiteral("Deli"));
        QCOMPARE(grid->item(0, 4)->text(), QStringLiteral("10.0.0.2"));
        QCOMPARE(grid->item(97, 4)->text(), QStringLiteral("12345678"));
        QCOMPARE(grid->columnWidth(4), 140);
        QVERIFY(grid->columnWidth(1) > 20); // the copied width is narrower than the title "Status"
        QCOMPARE(grid->horizontalHeaderItem(1)->text(), QStringLiteral("Status"));
        // Before any row is marked the current row is the first one.
        QCOMPARE(status.currentRow(), 1);

        status.SetRowState(1, QLatin1Char('S'));
        status.SetRowState(98, QLatin1Char('D'));
        QCOMPARE(status.rowState(1), QLatin1Char('S'));
        // The current row follows the last row given a mark, here row 98 after row 1.
        QCOMPARE(status.currentRow(), 98);
        const int frame = status.animationFrame();
        // The animation must move on its own while the run is open; QTRY keeps the event loop
        // turning for up to ten seconds.
        QTRY_VERIFY_WITH_TIMEOUT(status.animationFrame() != frame, 10000);

        status.AddLine(QStringLiteral("Connect..."));
        status.AddLine(QString());
        status.AddLine(QStringLiteral("Update(1/120)"));
        // ReplaceLastLine rewrites the last entry in place, so counters such as Update(n/120) take
        // one line, while the empty line stays an entry of its own.
        status.ReplaceLastLine(QStringLiteral("Update(2/120)"));
        QCOMPARE(status.lines(), (QStringList { "Connect...", "", "Update(2/120)" }));

        QTest::keyClick(&status, Qt::Key_Escape);
        QCOMPARE(stop.size(), 1);
        QVERIFY(!status.isVisible());
        // Esc emits one stop request, hides the window and halts the animation.
        QVERIFY(!status.animating());
        QVERIFY(main.isVisible());

        // A second run starts clean, and the close box stops it as Esc did.
        status.ShowFor(list, { 30, 20, 80, 80, 140 });
        QVERIFY(status.lines().isEmpty());
        // A null QChar from rowState means the row carries no mark.
        QVERIFY(status.rowState(1).isNull());
        status.close();
        QCOMPARE(stop.size(), 2);
        QVERIFY(main.isVisible());
    }

    // The end of a run: the summary counts the marks, the first failed row is shown even when
    // it lies below the window's edge, Close ends nothing, and the next run has Cancel again.
    void theEndOfARunIsSummedUp()
    {
        QMainWindow main;
        main.show();
        ScaleListModel list;
        // Rows 1, 2, 70, 71, 90 and 91 get an address and row 4 only a label scale, so seven rows
        // name a scale.
        for (const int row : { 1, 2, 70, 71, 90, 91 })
            list.setCell(row, ColAddress, "10.0.0." + QByteArray::number(row));
        list.setCell(4, ColLabelScale, "Deli"); // a scale without an address
        TStatusForm status(&main);
        QSignalSpy stop(&status, &TStatusForm::stopRequested);
        status.ShowFor(list, { 30, 20, 80, 80, 140 });
        // The button's text during a run, kept to check that the next run brings it back.
        const QString cancel = status.cancelButton()->text();
        // Every row the run did not take is "S"; only those that name a scale count.
        for (int row = 1; row <= 98; ++row)
            status.SetRowState(row, QLatin1Char('S'));
        for (const auto& [row, mark] : { std::pair { 1, 'O' }, { 70, 'E' }, { 71, 'O' }, { 90, 'E' }, { 91, 'D' } })
            status.SetRowState(row, QLatin1Char(mark));
        status.AddLine(QStringLiteral("last line of the run"));
        status.RunFinished();
        // Worked count: O on rows 1 and 71 gives 2, E on rows 70 and 90 gives 2, and the S rows
        // that name a scale are 2 and 4, giving 2. Row 91's D adds to none of the three, or one
        // count would be 3. The second run below shows that the first argument is the O count.
        QCOMPARE(status.lines().last(), LangFormat("sRunSummary", { "2", "2", "2" }));
        QCOMPARE(status.lines().size(), 2);
        // After the run the current row jumps to the first row marked E, row 70, and the grid
        // scrolls its Status cell (index 69) into view.
        QCOMPARE(status.currentRow(), 70);
        QVERIFY(status.grid()->viewport()->rect().intersects(status.grid()->visualItemRect(status.grid()->item(69, 1))));
        QCOMPARE(status.cancelButton()->text(), GetLangText("sClose"));
        QVERIFY(status.runOver());
        status.RunFinished(); // once only
        QCOMPARE(status.lines().size(), 2);
        // Once the run is over, Esc only hides the window and the spy stays at zero.
        QTest::keyClick(&status, Qt::Key_Escape);
        QVERIFY(!status.isVisible());
        QCOMPARE(stop.size(), 0);

        status.ShowFor(list, { 30, 20, 80, 80, 140 });
        QCOMPARE(status.cancelButton()->text(), cancel);
        QVERIFY(!status.runOver());
        status.SetRowState(1, QLatin1Char('O'));
        status.RunFinished();
        // With no line added, the summary is the only line, and with no E row the current row
        // stays on row 1, the last one marked.
        QCOMPARE(status.lines(), QStringList { LangFormat("sRunSummary", { "1", "0", "0" }) });
        QCOMPARE(status.currentRow(), 1);
        status.ShowFor(list, { 30, 20, 80, 80, 140 });
        // A new ShowFor without RunFinished turns the button back into Cancel, so its click is a
        // stop request again.
        status.cancelButton()->click();
        QCOMPARE(stop.size(), 1);
    }

    void theProgressDialogShowsItsModelAndStops()
    {
        QMainWindow main;
        main.show();
        ProgressModel model;
        // The form takes the model by reference and shows itself when the model's Show is called.
        TProgressForm progress(model, &main);
        QSignalSpy stop(&progress, &TProgressForm::stopRequested);
        model.Show();
        QVERIFY(progress.isVisible());
        // The dialog is window-modal over the main window and becomes the application's active
        // modal widget.
        QCOMPARE(progress.windowModality(), Qt::WindowModal);
        QCOMPARE(QApplication::activeModalWidget(), &progress);

        model.SetTotal(120);
        model.SetCurrent(5);
        QCOMPARE(progress.currentText(), QStringLiteral("5"));
        QCOMPARE(progress.totalText(), QStringLiteral("120"));
        QCOMPARE(progress.barValue(), 5);
        QCOMPARE(progress.barMaximum(), 120);
        // A negative total resets both the shown current and total to 0 and empties the bar's
        // range.
        model.SetTotal(-3);
        QCOMPARE(progress.currentText(), QStringLiteral("0"));
        QCOMPARE(progress.totalText(), QStringLiteral("0"));
        QCOMPARE(progress.barMaximum(), 0);

        // With false the text becomes the window title and only Cancel shows; with true it goes to
        // the status text and only OK shows.
        model.ShowStatus(false, QStringLiteral("Broadcasting"));
        QCOMPARE(progress.windowTitle(), QStringLiteral("Broadcasting"));
        auto* cancel = progress.findChild<QPushButton*>(QStringLiteral("btnCancel"));
        auto* ok = progress.findChild<QPushButton*>(QStringLiteral("btnOK"));
        QVERIFY(cancel->isVisible() && !ok->isVisible());
        model.ShowStatus(true, QStringLiteral("Communication error!"));
        QCOMPARE(progress.statusText(), QStringLiteral("Communication error!"));
        QVERIFY(!cancel->isVisible() && ok->isVisible());
        model.ShowStatus(false, QStringLiteral("Retry"));
        QVERIFY(cancel->isVisible() && !ok->isVisible());

        cancel->click();
        QCOMPARE(stop.size(), 1);
        // Cancel emits one stop request and puts the model in Closed, which hides the dialog and
        // releases modality.
        QCOMPARE(model.state(), ProgressModel::Closed);
        QVERIFY(!progress.isVisible());
        QVERIFY(!QApplication::activeModalWidget());
        model.ShowStatus(true, QStringLiteral("late"));
        // Once the model is Closed, a later ShowStatus changes nothing and the text from the last
        // call before closing stays.
        QCOMPARE(progress.statusText(), QStringLiteral("Retry"));

        // OK after an error closes without asking to stop.
        model.Show();
        model.ShowStatus(true, QStringLiteral("failed"));
        ok->click();
        // OK closes the model like Cancel but leaves the spy count at 1.
        QCOMPARE(stop.size(), 1);
        QCOMPARE(model.state(), ProgressModel::Closed);
        QVERIFY(!progress.isVisible());
    }
};

QTEST_MAIN(TestStatusWindows)
#include "tst_statuswindows.moc"
