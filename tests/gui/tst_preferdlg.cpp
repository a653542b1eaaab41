/*
 * Tests the preferences dialog against a SYSTEM.CFG written into a temporary home. Each test
 * builds a TPreferDlg on an IniFile for that file and calls load with an installation code, a
 * region and a flag. It then drives controls found by object name and checks the file, the applied
 * signal or the recorded messages. init and cleanup switch UserDialogs into and out of scripted
 * mode, so messages are recorded for takeShown instead of blocking the test.
 */
#include "app/TPreferDlg.h"

#include "common/UserDialogs.h"

#include "config/IniFile.h"
#include "config/PasswordCipher.h"

#include "TempHome.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

// The preferences dialog on a SYSTEM.CFG of the test's own: which tabs an installation shows, the
// schedule check on OK, what OK and Cancel leave in the file.
class TestPreferDlg : public QObject
{
    Q_OBJECT

    static QSpinBox* spinIn(const TPreferDlg& dialog, const char* group, const char* name)
    {
        // The job groups reuse the same spin box names ("seMinutes", "seSeconds"), so the search
        // is scoped to the named group widget first.
        return dialog.findChild<QWidget*>(QLatin1String(group))->findChild<QSpinBox*>(QLatin1String(name));
    }

private slots:
    // Runs before each test function, so every dialog message in a test is recorded rather than
    // shown modally.
    void init() { UserDialogs::setScripted(true); }
    void cleanup()
    {
        // Discards any messages a test left unread, so they cannot turn up in the next test's
        // takeShown.
        UserDialogs::takeShown();
        UserDialogs::setScripted(false);
    }

    void tabsFollowTheInstallation_data()
    {
        QTest::addColumn<QByteArray>("code");
        QTest::addColumn<QStringList>("tabs");
        QTest::addColumn<bool>("doubleByte");
        // Rows give the installation code, the expected tab object names in order, and whether the
        // full-code checkbox shows. VENEZUELA keeps four tabs, and INDONESIA drops only
        // TabExternal.
        const QStringList all { "TabGeneral", "TabWeightUnit", "TabScaleFont", "TabSchedule", "TabTCPIP", "TabFTP", "TabExternal" };
        QTest::newRow("english") << QByteArray("ENGLISH") << all << false;
        QTest::newRow("chinese") << QByteArray("CHINESE") << all << true;
        QTest::newRow("venezuela") << QByteArray("VENEZUELA") << QStringList { "TabGeneral", "TabScaleFont", "TabSchedule", "TabFTP" } << false;
        QTest::newRow("indonesia") << QByteArray("INDONESIA")
                                   << QStringList { "TabGeneral", "TabWeightUnit", "TabScaleFont", "TabSchedule", "TabTCPIP", "TabFTP" } << false;
    }
    void tabsFollowTheInstallation()
    {
        QFETCH(QByteArray, code);
        QFETCH(QStringList, tabs);
        QFETCH(bool, doubleByte);
        TempHome home;
        home.write("SYSTEM.CFG", "");
        // An empty SYSTEM.CFG leaves the installation code passed to load as the only input
        // deciding the tabs.
        TPreferDlg dialog(std::make_shared<IniFile>(home.file("SYSTEM.CFG")), home.path());
        dialog.load(code, "ENGLAND", false);
        QStringList shown;
        // Collecting object names by index compares both which tabs are present and their order.
        for (int i = 0; i < dialog.tabs()->count(); ++i)
            shown.append(dialog.tabs()->widget(i)->objectName());
        QCOMPARE(shown, tabs);
        // The dialog is never shown, so visibility is checked relative to it; only the CHINESE row
        // expects the checkbox.
        QCOMPARE(dialog.findChild<QCheckBox*>("cbFullCode")->isVisibleTo(&dialog), doubleByte);
    }

    // A repeat of an update job below 30 s keeps the dialog open with its message (the key, as the
    // test has no language file) and writes nothing; 30 s is taken.
    void shortRepeatsAreRefused_data()
    {
        QTest::addColumn<QByteArray>("group");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("refusal");
        // gbJob1 is read back from CycUpdatePLUSecs and gbJob2 from CycUpdatePriceSecs; an empty
        // refusal marks the row that must be accepted.
        QTest::newRow("update PLU 29 s") << QByteArray("gbJob1") << 29 << QStringLiteral("sUpdatePlutimeCannotLess");
        QTest::newRow("update price 29 s") << QByteArray("gbJob2") << 29 << QStringLiteral("sUpdatePricetimeCannotLess");
        QTest::newRow("update PLU 30 s") << QByteArray("gbJob1") << 30 << QString();
    }
    void shortRepeatsAreRefused()
    {
        QFETCH(QByteArray, group);
        QFETCH(int, seconds);
        QFETCH(QString, refusal);
        TempHome home;
        home.write("SYSTEM.CFG", "[Schedule]\r\nUseCycUpdatePLU=1\r\nUseCycUpdatePrice=1\r\n");
        // Byte snapshot, compared whole after a refusal to prove nothing was written.
        const QByteArray before = home.read("SYSTEM.CFG");
        TPreferDlg dialog(std::make_shared<IniFile>(home.file("SYSTEM.CFG")), home.path());
        dialog.load("ENGLISH", "ENGLAND", false);
        // Minutes are zeroed so the repeat equals the seconds value alone: 0 min 29 s gives 29 s,
        // under the 30 s floor.
        spinIn(dialog, group.constData(), "seMinutes")->setValue(0);
        spinIn(dialog, group.constData(), "seSeconds")->setValue(seconds);
        QSignalSpy applied(&dialog, &TPreferDlg::applied);
        // Opening before accept makes isVisible afterwards show whether accept closed the dialog
        // or was refused.
        dialog.open();
        dialog.accept();
        if (refusal.isEmpty()) {
            QCOMPARE(applied.count(), 1);
            QVERIFY(!dialog.isVisible());
            // The -1 default makes a missing key fail the comparison instead of matching by
            // accident.
            QCOMPARE(IniFile(home.file("SYSTEM.CFG")).readInteger("Schedule", group == "gbJob1" ? "CycUpdatePLUSecs" : "CycUpdatePriceSecs", -1), seconds);
            return;
        }
        QVERIFY(dialog.isVisible());
        QCOMPARE(applied.count(), 0);
        QCOMPARE(UserDialogs::takeShown(), QStringList { refusal });
        QCOMPARE(home.read("SYSTEM.CFG"), before);
    }

    // OK writes what the controls hold: the decimal position in force (2 when missing), the FTP
    // password enciphered (again when unchanged), [Comm] "Parallel sessions"; Cancel writes nothing.
    void okWritesAndCancelDoesNot()
    {
        TempHome home;
        const QByteArray stored = *PasswordCipher::storedForm("secret");
        // The file holds an enciphered password, an empty [JDL] section and JDL_Active=1, so OK
        // must keep JDL_Active and add WorkDir.
        home.write("SYSTEM.CFG", "[FTP]\r\nPass=" + stored + "\r\n[JDL]\r\n[TESSRA]\r\nJDL_Active=1\r\n");
        const QByteArray before = home.read("SYSTEM.CFG");
        auto settings = std::make_shared<IniFile>(home.file("SYSTEM.CFG"));
        TPreferDlg dialog(settings, home.path());
        dialog.load("ENGLISH", "ENGLAND", false);
        // No [Decimal] section exists, so the spin box shows 2, which is also its maximum.
        QCOMPARE(dialog.findChild<QSpinBox*>("seDecimal")->value(), 2);
        QCOMPARE(dialog.findChild<QSpinBox*>("seDecimal")->maximum(), 2);
        QCOMPARE(dialog.findChild<QLineEdit*>("edtPassword")->text(), QStringLiteral("secret"));
        dialog.findChild<QSpinBox*>("seParallelSessions")->setValue(3);
        dialog.findChild<QLineEdit*>("edtAddress")->setText(QStringLiteral("10.0.0.9"));
        // Reject after changing two controls must leave the file byte-identical.
        dialog.reject();
        QCOMPARE(home.read("SYSTEM.CFG"), before);

        // Reloading refreshes the controls from the file before this accept.
        dialog.load("ENGLISH", "ENGLAND", false);
        dialog.findChild<QSpinBox*>("seParallelSessions")->setValue(3);
        dialog.accept();
        const IniFile file(home.file("SYSTEM.CFG"));
        QCOMPARE(file.readInteger("Decimal", "Position", -1), 2);
        QCOMPARE(file.readInteger("Comm", "Parallel sessions", -1), 3);
        QCOMPARE(PasswordCipher::fromStoredForm(file.readString("FTP", "Pass")), QByteArray("secret"));
        QCOMPARE(file.readString("TESSRA", "JDL_Active"), QByteArray("1"));
        // WorkDir is stored as the home path in the local 8-bit encoding.
        QCOMPARE(file.readString("TESSRA", "WorkDir"), home.path().toLocal8Bit());
    }

    // The directory chooser: a drive root gets a "." so that it names the folder.
    void directoryChooser_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("stored");
        QTest::newRow("drive root") << QStringLiteral("D:\\") << QStringLiteral("D:\\.");
        QTest::newRow("folder") << QStringLiteral("/srv/shop") << QStringLiteral("/srv/shop");
    }
    void directoryChooser()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, stored);
        // The pure conversion is checked first, then the same result through the button and line
        // edit.
        QCOMPARE(Preferences::storedDirectory(chosen), stored);
        TempHome home;
        home.write("SYSTEM.CFG", "");
        TPreferDlg dialog(std::make_shared<IniFile>(home.file("SYSTEM.CFG")), home.path());
        dialog.load("ENGLISH", "ENGLAND", false);
        // The queued answer is what the scripted chooser returns when the button opens it.
        UserDialogs::queueAnswer(chosen);
        dialog.findChild<QPushButton*>("btnWorkDir")->click();
        QCOMPARE(UserDialogs::takeShown(), QStringList { QStringLiteral("Select work directory") });
        // Separators are normalised so a backslash drive root and a slash folder compare the same
        // on any platform.
        QCOMPARE(QDir::fromNativeSeparators(dialog.findChild<QLineEdit*>("edtWorkDir")->text()), QDir::fromNativeSeparators(stored));
    }
};

QTEST_MAIN(TestPreferDlg)
#include "tst_preferdlg.moc"
