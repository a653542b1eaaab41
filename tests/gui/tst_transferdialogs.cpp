/*
 * Tests the Download data and Broadcast data dialogs through their widgets, found by object name.
 * Each download test gives the dialog its own temporary SYSTEM.CFG through a shared IniFile. It
 * then calls load with DownloadOptionRules::of(language, area, scale kind, factory tool installed)
 * and sets boxes. After accept the test checks both the dialog's DownloadChoice and the bytes
 * written back, while reject is expected to leave the file unchanged. Broadcast tests load a
 * BroadcastChoice with a language and a work directory and read choice() without any file.
 * UserDialogs runs scripted: queueAnswer supplies the next chooser's answer, and takeShown hands
 * back the messages shown so far.
 */
#include "TempHome.h"

#include "common/UserDialogs.h"
#include "transfer/BroadcastDataDialog.h"
#include "transfer/DownloadDataDialog.h"

#include "app/DownloadOptionRules.h"
#include "config/IniFile.h"
#include "config/SystemSettings.h"
#include "scalelist/ScaleRow.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

using namespace ScaleListLayout;

// The "Download data" and "Broadcast data" dialogs: what they show, what they remember in
// SYSTEM.CFG and the choice they hand to the run.
class TestTransferDialogs : public QObject
{
    Q_OBJECT
private:
    // Home for the process-wide settings; the dialog tests build their own homes so their
    // SYSTEM.CFG writes stay apart.
    TempHome FHome;

    // Looks up a check box by object name and asserts that it exists.
    static QCheckBox* box(QWidget& dialog, const char* name)
    {
        auto* found = dialog.findChild<QCheckBox*>(QString::fromLatin1(name));
        Q_ASSERT(found);
        return found;
    }

    // Flags in the fixed order of the forRun column, so one QCOMPARE covers the six options that
    // depend on the rules.
    static QList<bool> runFlags(const DownloadChoice& c)
    {
        return { c.singleFont, c.doubleFont, c.inputMethod, c.factory, c.otherFont, c.logo };
    }

private slots:
    void initTestCase()
    {
        // The process settings give the language texts of the messages.
        LoadSystemSettings(FHome.path());
        UserDialogs::setScripted(true);
    }

    void okWritesTheRememberedChoiceAndCancelDoesNot()
    {
        TempHome home;
        // The [Comm] section is there to show that saving the choices leaves other sections alone.
        const QByteArray stored = "[Comm]\r\nMode=1\r\n[ChoiceDownLoad]\r\nDownload Plu=0\r\nDownload Label-D1=1\r\n"
                                  "Download User Weight unit=1\r\n";
        home.write("SYSTEM.CFG", stored);
        auto settings = std::make_shared<IniFile>(home.file("SYSTEM.CFG"));
        DownloadDataDialog dialog(settings, home.path());
        const DownloadOptionRules rules = DownloadOptionRules::of("CHINESE", "CHINA", "LS", false);

        dialog.load(rules);
        // Restored from the file; a key that is missing takes its default.
        QVERIFY(!box(dialog, "cbPlu")->isChecked());
        // Label-D0 has no key in the file and comes up off by default.
        QVERIFY(!box(dialog, "cbLabelD0")->isChecked());
        QVERIFY(box(dialog, "cbLabelD1")->isChecked());
        QVERIFY(box(dialog, "cbUserWeightUnit")->isChecked());
        box(dialog, "cbPlu")->setChecked(true);
        box(dialog, "cbUserWeightUnit")->setChecked(false);
        dialog.reject();
        // Reject writes nothing: the file is compared byte for byte with what was stored.
        QCOMPARE(home.read("SYSTEM.CFG"), stored);

        dialog.load(rules);
        // Loading again rereads the file, so the boxes ticked before the reject are gone.
        QVERIFY(!box(dialog, "cbPlu")->isChecked());
        box(dialog, "cbPlu")->setChecked(true);
        box(dialog, "cbLabelD1")->setChecked(false);
        box(dialog, "cbFunctionSet")->setChecked(true);
        dialog.accept();
        const DownloadChoice chosen = dialog.choice();
        // units is true without being touched because the remembered User Weight unit box stayed
        // on.
        QVERIFY(chosen.plu && !chosen.labelD1 && chosen.functionSet && chosen.units && !chosen.labelD0);
        const IniFile written(home.file("SYSTEM.CFG"));
        // The defaults passed to readBool are the opposite of the expected values, so each check
        // fails if the key was not written.
        QVERIFY(written.readBool("ChoiceDownLoad", "Download Plu", false));
        QVERIFY(!written.readBool("ChoiceDownLoad", "Download Label-D1", true));
        QVERIFY(written.readBool("ChoiceDownLoad", "Download Function Set", false));
        QVERIFY(written.readBool("ChoiceDownLoad", "Download User Weight unit", false));
        QCOMPARE(written.readString("Comm", "Mode"), QByteArray("1"));

        // Opening again shows what OK stored.
        dialog.load(rules);
        QVERIFY(box(dialog, "cbPlu")->isChecked());
        QVERIFY(box(dialog, "cbFunctionSet")->isChecked());
        QVERIFY(!box(dialog, "cbLabelD1")->isChecked());
    }

    // Every option remembered on: which boxes show, and which options reach the run.
    void visibilityFollowsLanguageAreaAndScaleKind_data()
    {
        QTest::addColumn<QByteArray>("code");
        QTest::addColumn<QByteArray>("area");
        QTest::addColumn<QByteArray>("kind");
        QTest::addColumn<bool>("tool");
        QTest::addColumn<QStringList>("shown");
        // single font, double font, input method, factory, other font, logo (sent only where the option shows)
        QTest::addColumn<QList<bool>>("forRun");

        // Boxes every rule set shows; each row adds the options its language, area, kind and tool
        // flag allow.
        const QStringList always { "cbPlu", "cbLabelD0", "cbLabelD1", "cbFunctionSet", "cbClearAccount", "cbUserWeightUnit" };
        QTest::newRow("english") << QByteArray("ENGLISH") << QByteArray("CHINA") << QByteArray("LS") << false
                                 << always + QStringList { "cbSingleFont" } << QList<bool> { true, false, false, false, true, false };
        QTest::newRow("chinese with the factory tool")
            << QByteArray("CHINESE") << QByteArray("CHINA") << QByteArray("LS") << true
            << always + QStringList { "cbSingleFont", "cbDoubleFont", "cbInputMethod", "cbFactory", "btnFactory" }
            << QList<bool> { true, true, true, true, true, false };
        QTest::newRow("chinese LB scale") << QByteArray("CHINESE") << QByteArray("CHINA") << QByteArray("LB") << false
                                          << always + QStringList { "cbSingleFont", "cbDoubleFont", "cbInputMethod" }
                                          << QList<bool> { true, true, true, false, true, false };
        // Under Chinese an LP scale hides the input-method box but still sends the option, while
        // on Taiwan an LB scale neither shows nor sends it.
        QTest::newRow("chinese LP scale keeps the input method") << QByteArray("CHINESE") << QByteArray("CHINA") << QByteArray("LP") << false
                                                                  << always + QStringList { "cbSingleFont", "cbDoubleFont" }
                                                                  << QList<bool> { true, true, true, false, true, false };
        QTest::newRow("taiwan LB scale has no input method") << QByteArray("CHINESE") << QByteArray("TAIWAN") << QByteArray("LB") << false
                                                              << always + QStringList { "cbSingleFont", "cbDoubleFont" }
                                                              << QList<bool> { true, true, false, false, true, false };
        QTest::newRow("taiwan LS scale") << QByteArray("CHINESE") << QByteArray("TAIWAN") << QByteArray("LS") << false
                                         << always + QStringList { "cbSingleFont", "cbDoubleFont", "cbInputMethod" }
                                         << QList<bool> { true, true, true, false, true, false };
        QTest::newRow("indonesia keeps the hidden single font") << QByteArray("INDONESIA") << QByteArray("CHINA") << QByteArray("LS") << false
                                                                 << always << QList<bool> { true, false, false, false, true, false };
        // Only the Russian row shows Logo, and only rows with the tool flag set show the factory
        // box and its button.
        QTest::newRow("russian logo") << QByteArray("RUSSIAN") << QByteArray("CHINA") << QByteArray("LB") << true
                                      << always + QStringList { "cbSingleFont", "cbFactory", "btnFactory", "cbLogo" }
                                      << QList<bool> { true, false, false, true, true, true };
    }

    void visibilityFollowsLanguageAreaAndScaleKind()
    {
        QFETCH(QByteArray, code);
        QFETCH(QByteArray, area);
        QFETCH(QByteArray, kind);
        QFETCH(bool, tool);
        QFETCH(QStringList, shown);
        QFETCH(QList<bool>, forRun);

        TempHome home;
        // Every remembered key is set to 1, spelled as the dialog reads them, including DownLoad
        // Factory.
        QByteArray everything = "[ChoiceDownLoad]\r\n";
        for (const char* key : { "Download Plu", "Download Label-D0", "Download Label-D1", "Download Function Set", "Download Single Font",
                                 "Download Double Font", "Download Clear Account Data", "Download User Weight unit",
                                 "Download Input method", "DownLoad Factory", "Download other font", "Download Logo" })
            everything += QByteArray(key) + "=1\r\n";
        home.write("SYSTEM.CFG", everything);
        auto settings = std::make_shared<IniFile>(home.file("SYSTEM.CFG"));
        DownloadDataDialog dialog(settings, home.path());
        dialog.load(DownloadOptionRules::of(code, area, kind, tool));

        QStringList visible;
        // isVisibleTo tests visibility against the dialog, so nothing needs to be shown on screen.
        for (QWidget* child : dialog.findChildren<QWidget*>()) {
            if ((qobject_cast<QCheckBox*>(child) || child->objectName() == QLatin1String("btnFactory")) && child->isVisibleTo(&dialog))
                visible.append(child->objectName());
        }
        // Both lists are sorted because findChildren does not return the boxes in the order of the
        // expected list.
        visible.sort();
        shown.sort();
        QCOMPARE(visible, shown);

        dialog.accept();
        QCOMPARE(runFlags(dialog.choice()), forRun);
        // The file keeps every option the operator could not see as it was.
        QCOMPARE(home.read("SYSTEM.CFG"), everything);
    }

    // "Logo..." switched on asks for the picture and remembers it; without a picture it goes
    // off again. The scale-font button asks for the preferences' font page.
    void theLogoAsksForItsPicture()
    {
        TempHome home;
        // An empty SYSTEM.CFG, so the logo starts from its default.
        home.write("SYSTEM.CFG", "");
        auto settings = std::make_shared<IniFile>(home.file("SYSTEM.CFG"));
        DownloadDataDialog dialog(settings, home.path());
        dialog.load(DownloadOptionRules::of("RUSSIAN", "CHINA", "LS", false));
        dialog.show();
        auto* logo = dialog.findChild<QCheckBox*>("cbLogo");
        logo->click();
        // With no answer queued the picture chooser gives nothing and the box goes back off.
        QVERIFY(!logo->isChecked());
        UserDialogs::queueAnswer(home.file("logo.bmp"));
        logo->click();
        QVERIFY(logo->isChecked());
        // Drops the messages shown so far, so later tests start from none.
        UserDialogs::takeShown();
        dialog.accept();
        QVERIFY(dialog.choice().logo);
        QCOMPARE(dialog.choice().logoPicture, home.file("logo.bmp"));
        // After accept the picture path is stored in SYSTEM.CFG, and DownloadChoice::load reads it
        // back from there.
        QCOMPARE(DownloadChoice::load(IniFile(home.file("SYSTEM.CFG"))).logoPicture, home.file("logo.bmp"));

        QSignalSpy fonts(&dialog, &DownloadDataDialog::fontPageRequested);
        dialog.findChild<QPushButton*>("btnScaleFont")->click();
        // The scale-font button only emits fontPageRequested, once per click.
        QCOMPARE(fonts.count(), 1);
    }

    void theFactoryOptionIsOnWhenTheToolIsInstalledAndStartsIt()
    {
        TempHome home;
        // The file has no factory key, so the ticked box below comes from the default when the
        // tool is installed.
        home.write("SYSTEM.CFG", "[ChoiceDownLoad]\r\nDownload Plu=1\r\n");
        const QString tool = home.file(QLatin1String(DownloadOptionRules::FactoryTool));
        // A shell script that writes its arguments to started.txt beside itself, which lets the
        // test see what the button passed.
        home.write(QLatin1String(DownloadOptionRules::FactoryTool), "#!/bin/sh\necho \"$@\" > \"$(dirname \"$0\")/started.txt\"\n");
        QVERIFY(QFile::setPermissions(tool, QFile::permissions(tool) | QFileDevice::ExeOwner));
        auto settings = std::make_shared<IniFile>(home.file("SYSTEM.CFG"));
        DownloadDataDialog dialog(settings, home.path());
        dialog.load(DownloadOptionRules::of("ENGLISH", "CHINA", "LS", true));
        QVERIFY(box(dialog, "cbFactory")->isChecked());

        dialog.findChild<QPushButton*>(QStringLiteral("btnFactory"))->click();
        // Starting is asynchronous, so the test waits up to five seconds for the script's output.
        QTRY_COMPARE_WITH_TIMEOUT(home.read("started.txt"), QByteArray("TESSRA\n"), 5000);

        // Unchecked and stored: the remembered "off" wins over the default from then on.
        box(dialog, "cbFactory")->setChecked(false);
        dialog.accept();
        dialog.load(DownloadOptionRules::of("ENGLISH", "CHINA", "LS", true));
        QVERIFY(!box(dialog, "cbFactory")->isChecked());

        // A tool that cannot be started is reported, not passed over.
        QFile::remove(tool);
        // Clears earlier messages so that exactly the one about the missing tool is counted.
        UserDialogs::takeShown();
        dialog.findChild<QPushButton*>(QStringLiteral("btnFactory"))->click();
        const QStringList shown = UserDialogs::takeShown();
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown.first().contains(QLatin1String(DownloadOptionRules::FactoryTool)), qPrintable(shown.first()));
    }

    void broadcastStartsWithTheFirstSelectedRowsFiles()
    {
        ScaleListSnapshot list;
        // Row 1 has a PLU file but is not selected; row 3 is the first selected row, and row 5's
        // files are ignored.
        list.Rows[1].setCell(ColPluFile, "unselected.PLU");
        list.Rows[3].setCell(ColSelectionMark, "Y");
        list.Rows[3].setCell(ColPluFile, "deli.txp");
        list.Rows[3].setCell(ColLabelFormat1, "d0.SCR");
        list.Rows[3].setCell(ColLabelFormat2, "d1.SCR");
        list.Rows[5].setCell(ColSelectionMark, "Y");
        list.Rows[5].setCell(ColPluFile, "second.PLU");

        BroadcastDataDialog dialog;
        dialog.load(BroadcastChoice::withFilesOfFirstSelectedRow(list), "ENGLISH", QStringLiteral("/tmp/work/"));
        QCOMPARE(dialog.findChild<QLineEdit*>(QStringLiteral("edtPluFile"))->text(), QStringLiteral("deli.txp"));
        QCOMPARE(dialog.findChild<QLineEdit*>(QStringLiteral("edtLabelD0File"))->text(), QStringLiteral("d0.SCR"));
        QCOMPARE(dialog.findChild<QLineEdit*>(QStringLiteral("edtLabelD1File"))->text(), QStringLiteral("d1.SCR"));
        // With no scale type chosen, the 5120 radio button is the one checked.
        QVERIFY(dialog.findChild<QRadioButton*>(QStringLiteral("rb5120"))->isChecked());
        QVERIFY(!box(dialog, "cbDoubleFont")->isVisibleTo(&dialog));

        BroadcastChoice untouched = dialog.choice();
        QCOMPARE(untouched.pluFile, QStringLiteral("deli.txp"));
        // By default only PLU is on in the broadcast choice.
        QVERIFY(untouched.plu && !untouched.labelD0 && !untouched.singleFont);
        QVERIFY(untouched.scaleType == BroadcastChoice::ScaleType::Plu5120);

        // The double-byte font is offered, and sent, only under Chinese.
        box(dialog, "cbDoubleFont")->setChecked(true);
        // Ticking the hidden double-font box under English does not reach choice().
        QVERIFY(!dialog.choice().doubleFont);
        dialog.load(BroadcastChoice::withFilesOfFirstSelectedRow(list), "CHINESE", QStringLiteral("/tmp/work/"));
        QVERIFY(box(dialog, "cbDoubleFont")->isVisibleTo(&dialog));
        box(dialog, "cbDoubleFont")->setChecked(true);
        box(dialog, "cbLabelD1")->setChecked(true);
        box(dialog, "cbClearAccount")->setChecked(true);
        box(dialog, "cbPlu")->setChecked(false);
        dialog.findChild<QRadioButton*>(QStringLiteral("rb1024"))->setChecked(true);
        // Spaces around a typed name are trimmed in the choice.
        dialog.findChild<QLineEdit*>(QStringLiteral("edtLabelD0File"))->setText(QStringLiteral("  other.SCR "));
        const BroadcastChoice chosen = dialog.choice();
        QVERIFY(chosen.doubleFont && chosen.labelD1 && chosen.clearAccount && !chosen.plu && !chosen.units);
        QVERIFY(chosen.scaleType == BroadcastChoice::ScaleType::Plu1024);
        QCOMPARE(chosen.labelD0File, QStringLiteral("other.SCR"));
    }

    void broadcastFileChoosersGiveNamesInTheWorkDirectory_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("picked"); // relative to the work directory's parent
        QTest::addColumn<QString>("expected"); // empty: the full path

        // Worked case: picking work/shop.TXU under the work directory shows just shop.TXU; a file
        // in a folder below keeps that folder; a file elsewhere keeps its full native path.
        QTest::newRow("plu in the work directory") << "btnPluFile" << "edtPluFile" << "work/shop.TXU" << "shop.TXU";
        QTest::newRow("label in a folder below") << "btnLabelD0File" << "edtLabelD0File" << "work/labels/a.SCR" << "labels/a.SCR";
        QTest::newRow("label elsewhere") << "btnLabelD1File" << "edtLabelD1File" << "elsewhere/b.SCR" << QString();
    }

    void broadcastFileChoosersGiveNamesInTheWorkDirectory()
    {
        QFETCH(QString, button);
        QFETCH(QString, field);
        QFETCH(QString, picked);
        QFETCH(QString, expected);
        TempHome home;
        BroadcastDataDialog dialog;
        // The work directory is given with a trailing slash, as a directory name.
        dialog.load(BroadcastChoice {}, "ENGLISH", home.file(QStringLiteral("work/")));
        UserDialogs::takeShown();
        UserDialogs::queueAnswer(home.file(picked));
        dialog.findChild<QPushButton*>(button)->click();
        // Each button click opens exactly one chooser.
        QCOMPARE(UserDialogs::takeShown().size(), 1);
        const QString text = dialog.findChild<QLineEdit*>(field)->text();
        QCOMPARE(text, expected.isEmpty() ? QDir::toNativeSeparators(home.file(picked)) : expected);

        // A cancelled chooser leaves the field as it is.
        dialog.findChild<QPushButton*>(button)->click();
        QCOMPARE(dialog.findChild<QLineEdit*>(field)->text(), text);
    }
};

QTEST_MAIN(TestTransferDialogs)
#include "tst_transferdialogs.moc"
