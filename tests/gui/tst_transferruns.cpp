#include "SimProcess.h"
#include "TempHome.h"
#include "TestFiles.h"
#include "TestPaths.h"
#include "UiTicks.h"

#include "app/FerrumTray.h"
#include "schedule/MachineTaskRunner.h"
#include "schedule/ScheduleTimer.h"
#include "app/TFerrumForm.h"
#include "common/DesktopOpener.h"
#include "common/UserDialogs.h"
#include "function/TSetFunForm.h"
#include "status/TProgressForm.h"
#include "status/TStatusForm.h"
#include "transfer/BroadcastDataDialog.h"
#include "transfer/DownloadDataDialog.h"

#include "app/LangFormat.h"
#include "config/IniFile.h"
#include "config/LanguageTable.h"
#include "config/SystemSettings.h"
#include "images/ImageSettings.h"
#include "scalelist/ScaleListDocument.h"
#include "status/DayLog.h"
#include "transfer/BroadcastChoice.h"
#include "workflow/Workflow.h"
#include "workflow/WorkflowContext.h"
#include "workflow/WorkflowRunner.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>

using namespace ScaleListLayout;

namespace {

// A broadcast stand-in: asks whether to go on, counts three packets in the progress window and
// then holds until the test lets it end (or a stop is requested).
class CountingBroadcast : public Workflow
{
public:
    struct Script {
        std::atomic<bool> release { false };
        std::atomic<bool> asked { false };
        bool failAtEnd = false;
    };

    explicit CountingBroadcast(std::shared_ptr<Script> script) : FScript(std::move(script)) {}
    QString name() const override { return QStringLiteral("broadcast"); }

    bool run(WorkflowContext& context) override
    {
        if (!context.interaction.AskYesNo(Interaction::Kind::Warning, QStringLiteral("TESSRA"), QStringLiteral("Go on?")))
            return false;
        FScript->asked = true;
        context.progress.ShowStatus(false, QStringLiteral("Broadcasting..."));
        context.progress.SetTotal(3);
        for (int packet = 1; packet <= 3; ++packet)
            context.progress.SetCurrent(packet);
        while (!FScript->release && !context.stopRequested())
            QThread::msleep(5);
        if (FScript->failAtEnd)
            context.progress.ShowStatus(true, QStringLiteral("Data error!"));
        return !context.stopRequested() && !FScript->failAtEnd;
    }

private:
    std::shared_ptr<Script> FScript;
};

} // namespace

// "Download data", "Broadcast data" and the maintenance transfers started from the main window: the dialog, then the run on
// the worker thread with the status window or the progress window showing it, against simulated
// scales on 127.0.52.x. The user-interface thread keeps handling its events throughout.
class TestTransferRuns : public QObject
{
    Q_OBJECT
private:
    TempHome FHome;
    std::unique_ptr<SimProcess> FScale2;
    std::unique_ptr<SimProcess> FScale3;

    // Every selected row names the PLU file of the work folder, which the remembered choice sends.
    static void setList(TFerrumForm& form, const QList<QPair<int, QByteArray>>& selected)
    {
        if (form.document().modified())
            UserDialogs::queueAnswer(false); // the list before is dropped, not saved
        form.actions().New->trigger();
        for (const auto& [row, address] : selected) {
            form.scaleList().setCell(row, ColSelectionMark, "Y");
            form.scaleList().setCell(row, ColLabelScale, "Scale " + QByteArray::number(row));
            form.scaleList().setCell(row, ColAddress, address);
            form.scaleList().setCell(row, ColPluFile, "five.TXP");
        }
    }

    // Answers the next modal dialog of the window once it is open; check looks at it first.
    static void answerDialog(QDialog* dialog, bool accept, std::function<void()> check = {})
    {
        QTimer::singleShot(0, dialog, [dialog, accept, check] {
            if (check)
                check();
            accept ? dialog->accept() : dialog->reject();
        });
    }

    // The run's closing line: the download time after a row of ">".
    static bool hasDownloadTime(const QStringList& lines)
    {
        const QString closing = QStringLiteral(">>>>>>>>") + GetLangText("sLastDownloadData");
        return std::any_of(lines.begin(), lines.end(), [&](const QString& line) { return line.contains(closing); });
    }

private slots:
    void initTestCase()
    {
        // One scale after another: the scale read last is the last row's.
        FHome.write("SYSTEM.CFG", "[Comm]\r\nRetry delay=300\r\nMode=1\r\nParallel sessions=1\r\n[ChoiceDownLoad]\r\nDownload Plu=1\r\n");
        QVERIFY(QFile::copy(QStringLiteral(TESSRA_TEST_DATA_DIR "/images/five.TXP"), FHome.file("five.TXP")));
        LoadSystemSettings(FHome.path());
        UserDialogs::setScripted(true);
        DesktopOpener::setHandler([](const QString&) { return true; });
        FScale2 = SimProcess::udpScale("127.0.52.2", 5202, "1024", "LB");
        FScale3 = SimProcess::udpScale("127.0.52.3", 5203, "nolimit", "LP");
        QVERIFY(FScale2 && FScale3);
    }

    void downloadFromTheMenuMarksEveryRow()
    {
        TFerrumForm form({});
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(form.actions().DownloadData->isEnabled());
        setList(form, { { 1, "127.0.52.2" }, { 2, "127.0.52.3" }, { 3, "127.0.52.4" } });
        form.scaleList().setCell(5, ColAddress, "127.0.52.2");
        UserDialogs::takeShown();
        const QDateTime runTime(QDate(2026, 3, 4), QTime(23, 59, 59));
        form.statusText().setClock([runTime] { return runTime; });

        // No scale read yet: the input method shows on a Chinese installation.
        bool inputMethodShown = false;
        DownloadDataDialog* dialog = form.downloadDialog();
        answerDialog(dialog, true, [&] { inputMethodShown = dialog->findChild<QCheckBox*>(QStringLiteral("cbInputMethod"))->isVisible(); });
        form.actions().DownloadData->trigger();
        QVERIFY(inputMethodShown);
        QVERIFY(form.runner().isBusy());
        // The window goes on handling its events while the run waits for the scale that does not
        // answer (seven times 300 ms).
        QVERIFY(ticksWhileBusy([&] { return form.runner().isBusy(); }, 3));
        QTRY_VERIFY_WITH_TIMEOUT(!form.runner().isBusy(), 60000);

        TStatusForm* status = form.statusForm();
        QTRY_VERIFY(hasDownloadTime(status->lines()));
        QVERIFY(status->isVisible());
        QVERIFY(!form.isVisible());
        QCOMPARE(status->rowState(1), QLatin1Char('O'));
        QCOMPARE(status->rowState(2), QLatin1Char('O'));
        QCOMPARE(status->rowState(3), QLatin1Char('E'));
        QCOMPARE(status->rowState(5), QLatin1Char('S'));
        QVERIFY(QFileInfo::exists(DayLog::fileName(form.workDirectory(), runTime.date())));
        QVERIFY(UserDialogs::takeShown().isEmpty());
        // At the end: one line of how the scales ended, the first failed row shown, and Close
        // instead of Cancel, which no longer asks a run to stop.
        const QString summary = LangFormat("sRunSummary", { "2", "1", "1" });
        QTRY_COMPARE(status->lines(), form.statusText().Lines() + QStringList { summary });
        QCOMPARE(status->currentRow(), 3);
        QCOMPARE(status->cancelButton()->text(), GetLangText("sClose"));
        status->cancelButton()->click();
        QVERIFY(!status->isVisible());
        QVERIFY(!form.runner().stopRequested());
        QVERIFY(form.isVisible());

        // The scale read last was an "LP" scale: the input method is hidden now. Cancel starts nothing.
        QCOMPARE(form.runner().lastCapabilities().scaleKind, QByteArray("LP"));
        bool stillShown = true;
        answerDialog(dialog, false, [&] { stillShown = dialog->findChild<QCheckBox*>(QStringLiteral("cbInputMethod"))->isVisible(); });
        form.actions().DownloadData->trigger();
        QVERIFY(!stillShown);
        QVERIFY(!form.runner().isBusy());
        QVERIFY(!status->isVisible());
    }

    // Download PLU (F9), Update PLU (F8) and Update price (F7) run from the menu with the status
    // window; each scale ends "O" and the run closes with its own time line.
    void pluUpdatesFromTheMenu()
    {
        TFerrumForm form({});
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        FHome.write("prices.TXU", "3\tThree\t3\t0\t7\t333\t4\t21\t0\t0\t0\t0\t0\t0\t0\t0\t64\t0\t0\r\n");
        setList(form, { { 1, "127.0.52.2" }, { 2, "127.0.52.3" } });
        form.scaleList().setCell(1, ColUpdateFile, "prices.TXU");
        UserDialogs::takeShown();
        const struct {
            QAction* action;
            Qt::Key key;
            const char* footer;
        } runs[] = { { form.actions().DownloadPlu, Qt::Key_F9, "sLastDownloadPLU" },
                     { form.actions().UpdatePlu, Qt::Key_F8, "sLastUpdatePLU" },
                     { form.actions().UpdatePrice, Qt::Key_F7, "sLastUpdatePrice" } };
        for (const auto& run : runs) {
            QCOMPARE(run.action->shortcut(), QKeySequence(run.key));
            run.action->trigger();
            QTRY_VERIFY_WITH_TIMEOUT(!form.runner().isBusy(), 60000);
            TStatusForm* status = form.statusForm();
            QTRY_VERIFY(status->lines().join(QLatin1Char('\n')).contains(GetLangText(run.footer)));
            QCOMPARE(status->rowState(1), QLatin1Char('O'));
            QCOMPARE(status->rowState(2), QLatin1Char('O'));
            status->cancelButton()->click();
        }
        QVERIFY(UserDialogs::takeShown().isEmpty());
        // The price run merged the prices into the main file beside the price file.
        QVERIFY(FHome.read("prices.TXP").contains("\t333\t"));
    }

    // The schedule timer on a clock the test moves: at 07:00 nothing is due and the tray shows
    // the next job; at 07:30:05 the price update and the PLU update run one after the other, each
    // after its line in the day's log; a dialog over the window holds the update jobs back.
    void scheduledJobsRunOneAfterTheOther()
    {
        TFerrumForm form({});
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        FHome.write("prices.TXU", "3\tThree\t3\t0\t7\t444\t4\t21\t0\t0\t0\t0\t0\t0\t0\t0\t64\t0\t0\r\n");
        setList(form, { { 1, "127.0.52.2" } });
        form.scaleList().setCell(1, ColUpdateFile, "prices.TXU");
        UserDialogs::takeShown();
        const QDate day(2026, 3, 4);
        auto now = std::make_shared<QDateTime>(day, QTime(7, 0));
        ScheduleSettings settings;
        settings.jobs[static_cast<size_t>(ScheduleJob::UpdatePrice)] = { true, 7, 30, false, 0 };
        settings.jobs[static_cast<size_t>(ScheduleJob::UpdatePlu)] = { true, 7, 30, false, 0 };
        form.statusText().setClock([now] { return *now; });
        ScheduleTimer* timer = form.scheduleTimer();
        timer->setScheduler(Scheduler(settings, [now] { return *now; }));
        QCOMPARE(form.tray()->hint(), GetLangText("sNextUpdatePLU") + QStringLiteral("07:30:00"));

        timer->tick();
        QVERIFY(!form.runner().isBusy());
        QVERIFY(timer->isCounting());

        *now = QDateTime(day, QTime(7, 30, 5));
        QDialog dialog(&form);
        dialog.setModal(true);
        dialog.show();
        QTRY_VERIFY(QApplication::activeModalWidget() == &dialog);
        timer->tick();
        QVERIFY(!form.runner().isBusy());
        dialog.close();
        QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);

        timer->tick();
        QTRY_VERIFY_WITH_TIMEOUT(timer->isCounting(), 60000);
        QVERIFY(!form.runner().isBusy());
        const QString log = QString::fromUtf8(readFile(DayLog::fileName(form.workDirectory(), day)));
        const qsizetype plu = log.indexOf(GetLangText("sScheduleUpdatePLU"));
        const qsizetype price = log.indexOf(GetLangText("sScheduleUpdatePrice"));
        QVERIFY2(plu >= 0 && price > plu, qPrintable(log));
        QVERIFY2(log.indexOf(GetLangText("sLastUpdatePLU")) > plu && log.lastIndexOf(GetLangText("sLastUpdatePrice")) > price, qPrintable(log));
        QVERIFY(FHome.read("prices.TXP").contains("\t444\t"));
        // Both jobs ran today and are due tomorrow.
        QCOMPARE(timer->scheduler()->due(ScheduleJob::UpdatePrice), QDateTime(day.addDays(1), QTime(7, 30)));
        form.statusForm()->close();
    }

    // A machine whose hotkey task came due: its transfer runs for its scale alone, the task gets
    // its result and the key file goes to the done directory.
    void aDueMachineRunsItsTasks()
    {
        TFerrumForm form({});
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        FHome.write("deli.KEY", "7\r\n");
        setList(form, { { 1, "127.0.52.2" }, { 2, "127.0.52.3" } });
        form.scaleList().setCell(1, ColHotkeyFile, "deli.KEY");
        UserDialogs::takeShown();
        ScaleRow texts;
        texts.setCell(ColAddress, "127.0.52.3");
        const auto machine = form.machines().SetRow("2", texts);
        machine->Task(TFerrumTask::HotkeyDownload).Enabled = 1;
        form.machineTasks()->queue().Append(machine);
        QTRY_COMPARE_WITH_TIMEOUT(machine->Task(TFerrumTask::HotkeyDownload).Result, TFerrumTask::ResultDone, 30000);
        QTRY_COMPARE(form.machineTasks()->queue().size(), 0);
        QCOMPARE(form.statusText().rowState(1), QLatin1Char('S'));
        QCOMPARE(form.statusText().rowState(2), QLatin1Char('O'));
        QVERIFY(QFileInfo::exists(FHome.file("bak/deli.KEY")));
        QVERIFY(!QFileInfo::exists(FHome.file("deli.KEY")));
        form.statusForm()->close();
    }

    void aDownloadWaitsForTheRunInProgress()
    {
        TFerrumForm form({});
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // The network test visits every row with an address: the silent one keeps it busy.
        setList(form, { { 1, "127.0.52.20" }, { 2, "127.0.52.2" } });

        form.actions().TestNetwork->trigger();
        answerDialog(form.downloadDialog(), true);
        form.actions().DownloadData->trigger();
        QVERIFY(form.downloadWaiting());
        QTRY_VERIFY_WITH_TIMEOUT(!form.downloadWaiting(), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(hasDownloadTime(form.statusText().Lines()), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(!form.runner().isBusy(), 5000);
        QCOMPARE(form.statusText().rowState(2), QLatin1Char('O'));
        form.statusForm()->close();

        // A stop drops the download that waits: the network test is the only run that starts.
        QSignalSpy started(&form.runner(), &WorkflowRunner::started);
        form.actions().TestNetwork->trigger();
        answerDialog(form.downloadDialog(), true);
        form.actions().DownloadData->trigger();
        QVERIFY(form.downloadWaiting());
        QTRY_VERIFY_WITH_TIMEOUT(form.statusForm()->isVisible(), 5000);
        QTest::keyClick(form.statusForm(), Qt::Key_Escape);
        QVERIFY(!form.downloadWaiting());
        QTRY_VERIFY_WITH_TIMEOUT(!form.runner().isBusy(), 5000);
        QVERIFY(!form.downloadWaiting());
        QCOMPARE(started.size(), 1);
        QVERIFY(!hasDownloadTime(form.statusText().Lines()));
    }

    void broadcastRunsWithTheProgressWindow()
    {
        TFerrumForm form({});
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(form.actions().BroadcastButton->isEnabled());
        QVERIFY(form.actions().BroadcastData->isEnabled());
        setList(form, { { 2, "11" }, { 3, "12" } });
        form.scaleList().setCell(2, ColPluFile, "deli.PLU");
        form.scaleList().setCell(3, ColPluFile, "other.PLU");

        auto script = std::make_shared<CountingBroadcast::Script>();
        std::optional<BroadcastChoice> given;
        int listedRows = 0;
        form.setBroadcastFactory([&](ScaleListSnapshot list, BroadcastChoice choice, ImageSettings) {
            given = choice;
            for (int row = 1; row <= RowCount; ++row)
                listedRows += list.row(row).selected() ? 1 : 0;
            return std::make_shared<CountingBroadcast>(script);
        });
        UserDialogs::takeShown();
        UserDialogs::queueAnswer(true);
        BroadcastDataDialog* dialog = form.broadcastDialog();
        answerDialog(dialog, true, [dialog] { dialog->findChild<QCheckBox*>(QStringLiteral("cbUserWeightUnit"))->setChecked(true); });
        form.actions().BroadcastButton->trigger();

        QVERIFY(given);
        QCOMPARE(given->pluFile, QStringLiteral("deli.PLU"));
        QVERIFY(given->units);
        QVERIFY(given->scaleType == BroadcastChoice::ScaleType::Plu5120);
        QCOMPARE(listedRows, 2);
        TProgressForm* progress = form.progressForm();
        QVERIFY(progress->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(script->asked.load(), 5000);
        QCOMPARE(UserDialogs::takeShown(), QStringList { QStringLiteral("Go on?") });
        QTRY_COMPARE(progress->currentText(), QStringLiteral("3"));
        QCOMPARE(progress->totalText(), QStringLiteral("3"));
        QCOMPARE(progress->statusText(), QStringLiteral("Broadcasting..."));
        // The main window goes on handling its events while the broadcast runs.
        QVERIFY(ticksWhileBusy([&] { return form.runner().isBusy(); }, 3));
        script->release = true;
        QTRY_VERIFY(!form.runner().isBusy());
        QTRY_VERIFY(!progress->isVisible());

        // An error stays on the screen until OK; Cancel stops the run.
        script->release = false;
        script->failAtEnd = true;
        UserDialogs::queueAnswer(true);
        answerDialog(dialog, true);
        QSignalSpy finished(&form.runner(), &WorkflowRunner::finished);
        form.actions().BroadcastData->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(script->asked.load(), 5000);
        script->release = true;
        // The window has taken the run's end (it connected before the spy) and kept itself open.
        QVERIFY(finished.wait(10000));
        QVERIFY(progress->isVisible());
        QCOMPARE(progress->statusText(), QStringLiteral("Data error!"));
        progress->findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
        QVERIFY(!progress->isVisible());
        QVERIFY(!form.runner().stopRequested());

        script->asked = false;
        script->release = false;
        script->failAtEnd = false;
        UserDialogs::queueAnswer(true);
        answerDialog(dialog, true);
        form.actions().BroadcastData->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(script->asked.load(), 5000);
        progress->findChild<QPushButton*>(QStringLiteral("btnCancel"))->click();
        QVERIFY(form.runner().stopRequested());
        QTRY_VERIFY_WITH_TIMEOUT(!form.runner().isBusy(), 10000);
        QVERIFY(!progress->isVisible());

        // Cancel in the dialog starts nothing.
        given.reset();
        answerDialog(dialog, false);
        form.actions().BroadcastData->trigger();
        QVERIFY(!given);
        QVERIFY(!form.runner().isBusy());
    }

    // Clearing the scales' account data deletes their sales: every run that would do it asks
    // first, and No starts nothing.
    void clearingAccountsIsConfirmedAtEveryRun()
    {
        TFerrumForm form({});
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        setList(form, { { 1, "127.0.52.2" } });
        int broadcasts = 0;
        form.setBroadcastFactory([&](ScaleListSnapshot, BroadcastChoice, ImageSettings) {
            ++broadcasts;
            auto script = std::make_shared<CountingBroadcast::Script>();
            script->release = true;
            return std::make_shared<CountingBroadcast>(script);
        });
        auto tickClearAccount = [](QDialog* dialog) {
            answerDialog(dialog, true, [dialog] { dialog->findChild<QCheckBox*>(QStringLiteral("cbClearAccount"))->setChecked(true); });
        };
        const QString question = GetLangText("sClearAccountConfirm");
        UserDialogs::takeShown();

        UserDialogs::queueAnswer(false);
        tickClearAccount(form.downloadDialog());
        form.actions().DownloadData->trigger();
        QCOMPARE(UserDialogs::takeShown(), QStringList { question });
        QVERIFY(!form.runner().isBusy());
        QVERIFY(!form.downloadWaiting());
        QVERIFY(!form.statusForm()->isVisible());

        // The choice is remembered, the question is asked again.
        UserDialogs::queueAnswer(true);
        answerDialog(form.downloadDialog(), true);
        form.actions().DownloadData->trigger();
        QCOMPARE(UserDialogs::takeShown(), QStringList { question });
        QTRY_VERIFY_WITH_TIMEOUT(hasDownloadTime(form.statusText().Lines()), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(!form.runner().isBusy(), 5000);
        QCOMPARE(form.statusText().rowState(1), QLatin1Char('O'));
        form.statusForm()->close();

        UserDialogs::queueAnswer(false);
        tickClearAccount(form.broadcastDialog());
        form.actions().BroadcastData->trigger();
        QCOMPARE(UserDialogs::takeShown(), QStringList { question });
        QCOMPARE(broadcasts, 0);
        QVERIFY(!form.progressForm()->isVisible());
        UserDialogs::queueAnswer(true); // the question
        UserDialogs::queueAnswer(true); // the broadcast's own "go on?"
        tickClearAccount(form.broadcastDialog());
        form.actions().BroadcastData->trigger();
        QCOMPARE(broadcasts, 1);
        QTRY_VERIFY_WITH_TIMEOUT(!form.runner().isBusy(), 5000);
        IniFile(FHome.file("SYSTEM.CFG")).writeBool("ChoiceDownLoad", "Download Clear Account Data", false);
    }

    // A function set edited in the set-function window, sent with "Download SetFun", then read
    // back with "upload SetFun": the window opens again showing what the scale holds, not what
    // was typed before the upload.
    void functionSetDownloadedAndUploadedBack()
    {
        TFerrumForm form({});
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(form.actions().UploadParameter->isEnabled());
        setList(form, { { 1, "127.0.52.2" } });
        TSetFunForm* editor = form.setFunctionForm();
        auto tolerance = [editor] { return qobject_cast<QSpinBox*>(editor->control("Package torlance")); };
        auto pressInEditor = [editor, tolerance](int value, const char* button) {
            QTimer::singleShot(0, editor, [=] {
                tolerance()->setValue(value);
                editor->findChild<QPushButton*>(QLatin1String(button))->click();
            });
        };
        UserDialogs::takeShown();

        pressInEditor(5, "btnDownload");
        form.actions().SetFunction->trigger();
        QTRY_VERIFY(form.runner().isBusy() || form.statusText().rowState(1) == QLatin1Char('O'));
        QTRY_VERIFY_WITH_TIMEOUT(!form.runner().isBusy(), 30000);
        QCOMPARE(form.statusText().rowState(1), QLatin1Char('O'));
        QCOMPARE(IniFile(FHome.file("SYSTEM.CFG")).readString("Default", "Package torlance"), QByteArray("5"));
        form.statusForm()->close();

        // The window opened again by the upload is looked at and closed from inside its own loop.
        int shownAfterUpload = -1;
        QTimer watch;
        connect(&watch, &QTimer::timeout, editor, [&] {
            if (!editor->isVisible() || form.runner().isBusy() || shownAfterUpload >= 0)
                return;
            shownAfterUpload = tolerance()->value();
            editor->reject();
        });
        pressInEditor(9, "btnUpload");
        form.actions().SetFunction->trigger();
        watch.start(20);
        QTRY_VERIFY_WITH_TIMEOUT(shownAfterUpload >= 0, 30000);
        QCOMPARE(shownAfterUpload, 5);
        QCOMPARE(form.statusText().rowState(1), QLatin1Char('O'));
        QVERIFY(form.statusText().Lines().join(u'\n').contains(QStringLiteral("UpLoad Parameter")));
        QVERIFY(!form.statusForm()->isVisible());
        QVERIFY(UserDialogs::takeShown().isEmpty());
    }

    void updateProgramAsksForTheFileAndWritesIt()
    {
        TFerrumForm form({});
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(form.actions().UpdateProgram->isEnabled());
        setList(form, { { 1, "127.0.52.2" } });
        UserDialogs::takeShown();

        // Cancelling the file dialog starts nothing.
        form.actions().UpdateProgram->trigger();
        QVERIFY(!form.runner().isBusy());
        QVERIFY(!form.statusForm()->isVisible());

        FHome.write("scale.bin", QByteArray(33 * 256, 'p'));
        UserDialogs::queueAnswer(FHome.file("scale.bin"));
        form.actions().UpdateProgram->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!form.runner().isBusy(), 30000);
        QCOMPARE(form.statusText().rowState(1), QLatin1Char('O'));
        const QString text = form.statusText().Lines().join(u'\n');
        QVERIFY2(text.contains(GetLangText("sUpdateProgram") + QStringLiteral("...")), qPrintable(text));
        QVERIFY2(text.contains(GetLangText("sLastUpdate")), qPrintable(text));
        form.statusForm()->close();
    }
};

QTEST_MAIN(TestTransferRuns)
#include "tst_transferruns.moc"
