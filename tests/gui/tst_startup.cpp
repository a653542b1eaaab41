#include "TempHome.h"

#include "app/ProgramStart.h"
#include "app/TFerrumForm.h"
#include "common/UserDialogs.h"
#include "scalelist/ScaleListGrid.h"

#include "config/FormFont.h"
#include "config/IniFile.h"
#include "config/SystemSettings.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>

// A start on a home whose SYSTEM.CFG is garbage, whose language file is missing, with a scale
// list on the command line that does not exist: the program comes up with the defaults and says
// what it could not read.
class TestStartup : public QObject
{
    Q_OBJECT
private slots:
    void startsWithDefaultsAndSaysWhatItCouldNotRead()
    {
        TempHome home;
        home.write("SYSTEM.CFG", QByteArray("\x89PNG\r\n\x1a\n") + QByteArray(64, '\xee') + "\nFontName=Courier\n[broken");
        UserDialogs::setScripted(true);

        ProgramStart start({ "tessra", "--home", home.path(), "missing.L32" });
        QString error;
        QVERIFY(start.prepare(&error));
        TFerrumForm* window = start.showWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));

        const QStringList notes = window->startupNotes();
        QCOMPARE(notes.size(), 3);
        QVERIFY2(notes[0].contains(QStringLiteral("holds none of the program's sections")), qPrintable(notes[0]));
        QVERIFY2(notes[1].contains(QStringLiteral("tessra_en.lng was not found")), qPrintable(notes[1]));
        QVERIFY2(notes[2].contains(QStringLiteral("missing.L32 does not exist")), qPrintable(notes[2]));
        QStringList shown;
        QTRY_VERIFY((shown += UserDialogs::takeShown(), !shown.isEmpty()));
        QCOMPARE(shown, QStringList { notes.join(QStringLiteral("\n\n")) });

        QCOMPARE(window->workDirectory(), home.path());
        QCOMPARE(readMainWindowFont(*systemSettings().SettingsFile).name, QByteArray("MS Sans Serif"));
        QCOMPARE(readMainWindowFont(*systemSettings().SettingsFile).size, 10);
        QCOMPARE(window->windowTitle(), QStringLiteral("TESSRA"));
        QCOMPARE(window->scaleList().cell(1, ScaleListLayout::ColAddress), QByteArray());
        QVERIFY(QFile::exists(home.file("tessra_en.lng")));
        QVERIFY(home.read("SYSTEM.CFG").startsWith("\x89PNG\r\n"));
    }

    // The message of a start that could not read everything comes up in front of the main
    // window, which is shown first, and takes the focus from it.
    void theStartupMessageComesInFrontOfTheWindow()
    {
        TempHome home;
        UserDialogs::setScripted(false);
        ProgramStart start({ "tessra", "--home", home.path(), "missing.L32" });
        QString error;
        QVERIFY(start.prepare(&error));
        TFerrumForm* window = start.showWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTRY_VERIFY(qobject_cast<QMessageBox*>(QApplication::activeWindow()));
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeWindow());
        QCOMPARE(box->parentWidget(), window);
        QCOMPARE(box->text(), window->startupNotes().join(QStringLiteral("\n\n")));
        QVERIFY(window->isVisible());
        box->close();
        UserDialogs::setScripted(true);
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
