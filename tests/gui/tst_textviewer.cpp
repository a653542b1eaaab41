/*
 * Checks that DesktopOpener::openText first offers a file to the desktop handler and, when the
 * handler returns false, opens a TextViewer with the file's text decoded. Each test installs its
 * own handler through setHandler, and one of them records the offered paths in FOffered. viewers()
 * finds open viewer windows among the top-level widgets. cleanup closes them, flushes deferred
 * deletions and clears the handler, so no window or handler carries over into the next test.
 * initTestCase selects windows-1252, which the code-page row relies on.
 */
#include "TempHome.h"

#include "common/DesktopOpener.h"
#include "common/TextViewer.h"

#include "config/CodePage.h"
#include "config/LanguageTable.h"
#include "config/SystemSettings.h"

#include <QApplication>
#include <QTest>

// Logs and reports open with the desktop's viewer; where the desktop has none, in the program's
// own viewer window, decoded as the program wrote them.
class TestTextViewer : public QObject
{
    Q_OBJECT
private:
    TempHome FHome;
    // Paths the recording handler was asked to open; cleared before each use.
    QStringList FOffered;

    // Only visible viewers count, since a closed one can still be among the top-level widgets
    // until it is deleted.
    static QList<TextViewer*> viewers()
    {
        QList<TextViewer*> found;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (auto* viewer = qobject_cast<TextViewer*>(window); viewer && viewer->isVisible())
                found.append(viewer);
        }
        return found;
    }

private slots:
    void initTestCase()
    {
        LoadSystemSettings(FHome.path());
        CodePage::select("windows-1252", false);
    }

    void cleanup()
    {
        for (TextViewer* viewer : viewers())
            viewer->close();
        // Runs pending deferred deletions now, so any closed viewer scheduled for deletion is gone
        // before the next test counts windows.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DesktopOpener::setHandler({});
    }

    void aTextFileOpensInTheViewerWhenTheDesktopHasNone_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("shown");
        // Rows cover a UTF-8 byte-order mark, UTF-16 with a mark (length given as 10 because of
        // the embedded zero bytes) and plain code-page bytes; every CRLF shows as a single
        // newline.
        QTest::newRow("day log, UTF-8 with a mark") << QByteArray("\xEF\xBB\xBF" "D\xC3\xA9j\xC3\xA0 vu\r\nrun 2\r\n") << QStringLiteral("Déjà vu\nrun 2\n");
        QTest::newRow("test report, UTF-16 with a mark") << QByteArray("\xFF\xFE" "O\0K\0\r\0\n\0", 10) << QStringLiteral("OK\n");
        QTest::newRow("broadcast log, code page") << QByteArray("S/N:\t\xC9t\xE9\r\n") << QStringLiteral("S/N:\tÉté\n");
    }

    void aTextFileOpensInTheViewerWhenTheDesktopHasNone()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, shown);
        FHome.write("report.txt", bytes);
        DesktopOpener::setHandler([this](const QString& path) {
            FOffered.append(path);
            // Returning false stands for a desktop with no viewer, which sends openText on to the
            // program's own window.
            return false;
        });
        FOffered.clear();
        DesktopOpener::openText(FHome.file("report.txt"));
        // The desktop is asked exactly once, with the full path, before the viewer opens.
        QCOMPARE(FOffered, QStringList { FHome.file("report.txt") });
        const QList<TextViewer*> shownViewers = viewers();
        QCOMPARE(shownViewers.size(), 1);
        QCOMPARE(shownViewers.first()->text(), shown);
        QVERIFY(shownViewers.first()->windowTitle().endsWith(QStringLiteral("report.txt")));
    }

    void theDesktopsViewerIsUsedWhenThereIsOne()
    {
        DesktopOpener::setHandler([](const QString&) { return true; });
        FHome.write("report.txt", "x");
        DesktopOpener::openText(FHome.file("report.txt"));
        // When the handler returns true, no viewer window is opened.
        QVERIFY(viewers().isEmpty());
    }

    void aFileThatCannotBeReadIsSaidInTheViewer()
    {
        DesktopOpener::setHandler([](const QString&) { return false; });
        // gone.LOG is never written; the viewer still opens and shows the name with the language's
        // not-exist text instead of the file's contents.
        DesktopOpener::openText(FHome.file("gone.LOG"));
        QCOMPARE(viewers().size(), 1);
        const QString text = viewers().first()->text();
        QVERIFY2(text.contains(QStringLiteral("gone.LOG")) && text.contains(GetLangText("sFileNotExist")), qPrintable(text));
    }
};

QTEST_MAIN(TestTextViewer)
#include "tst_textviewer.moc"
