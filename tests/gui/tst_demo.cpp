/*
 * Starts the whole program as "tessra --demo" on a temporary home, waits until every simulated
 * scale is ready, opens the demo's serial-line list and runs Broadcast data on it. Dialog answers
 * are queued ahead through scripted UserDialogs and the desktop opener is replaced by a recorder,
 * so the run needs no user and the log it opens can be checked. The log must show OK for each
 * serial scale of the demo and nothing else.
 */
#include "TempHome.h"

#include "app/ProgramStart.h"
#include "app/TFerrumForm.h"
#include "common/DesktopOpener.h"
#include "common/UserDialogs.h"
#include "status/TProgressForm.h"
#include "transfer/BroadcastDataDialog.h"

#include "app/DemoHome.h"
#include "app/DemoSimulators.h"
#include "scalelist/ScaleListDocument.h"
#include "workflow/WorkflowRunner.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QTimer>

// "tessra --demo": the demo home with its simulated scales, and Broadcast data to the three
// scales of its serial line working as it comes, without any setting changed.
class TestDemo : public QObject
{
    Q_OBJECT
private slots:
    void theDemosBroadcastReachesTheScalesOfItsSerialLine()
    {
        TempHome home;
        UserDialogs::setScripted(true);
        QStringList opened;
        // Records each path the program asks the desktop to open and reports success, instead of
        // starting a viewer.
        DesktopOpener::setHandler([&opened](const QString& path) {
            opened.append(path);
            return true;
        });

        ProgramStart start({ "tessra", "--home", home.path(), "--demo" });
        QString error;
        QVERIFY2(start.prepare(&error), qPrintable(error));
        TFerrumForm* window = start.showWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        DemoSimulators* simulators = start.simulators();
        QVERIFY(simulators->serialLine());
        QTRY_VERIFY_WITH_TIMEOUT(simulators->readyCount() == simulators->count(), 30000);
        QCOMPARE(simulators->count(), DemoHome::scales().size() + 1);

        // The queued path answers the Open dialog, so Open loads the serial list from the demo's
        // work folder.
        UserDialogs::queueAnswer(QDir(window->workDirectory()).filePath(QString::fromLatin1(DemoHome::SerialListFile)));
        window->actions().Open->trigger();
        QVERIFY(window->document().currentFile().endsWith(QLatin1String(DemoHome::SerialListFile)));
        UserDialogs::takeShown();

        UserDialogs::queueAnswer(true); // "the scales stop responding: continue?"
        // A zero-delay timer runs inside the dialog's own event loop once BroadcastData has shown
        // it, accepting it as it comes.
        QTimer::singleShot(0, window->broadcastDialog(), [window] { window->broadcastDialog()->accept(); });
        window->actions().BroadcastData->trigger();
        QVERIFY(window->progressForm()->isVisible());
        // The whole broadcast gets two minutes; after that the progress form has to close on its
        // own.
        QTRY_VERIFY_WITH_TIMEOUT(!window->runner().isBusy(), 120000);
        QTRY_VERIFY(!window->progressForm()->isVisible());

        const QString log = QDir(window->workDirectory()).filePath(QStringLiteral("BROADCST.LOG"));
        // When the run ends, the log is the one path handed to the desktop opener.
        QCOMPARE(opened, QStringList { log });
        QFile file(log);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        for (const DemoHome::Scale& scale : DemoHome::serialScales())
            QVERIFY2(text.contains(QByteArray::number(scale.SerialNo) + "\tOK!\t"), text.constData());
        // Exactly three OK entries, one per serial scale, so no other scale reported success.
        QCOMPARE(text.count("OK!"), 3);
    }
};

QTEST_MAIN(TestDemo)
#include "tst_demo.moc"
