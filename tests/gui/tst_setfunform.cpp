/*
 * Drives the function-settings window and the extended custom barcode window on a temporary
 * program folder and checks what reaches SYSTEM.CFG, the generated function file and the barcode
 * set file. Each case first calls resetHome, which rewrites SYSTEM.CFG, deletes the barcode set
 * file, rebuilds the global custom barcode from the new file and restores the language and
 * tare-lock flags, so no case sees another's edits. Controls are found by their settings key
 * through bound, and element lists are changed through choose. Messages go to the scripted dialog
 * queue and are drained with takeShown.
 */
#include "TempHome.h"
#include "TestFiles.h"

#include "app/TFerrumForm.h"
#include "common/UserDialogs.h"
#include "function/TFrmOtherBarCodeSet.h"
#include "function/TSetFunForm.h"

#include "app/StartupReport.h"
#include "config/CodePage.h"
#include "config/IniFile.h"
#include "config/LanguageTable.h"
#include "config/SystemSettings.h"
#include "function/BarcodeSetFile.h"
#include "function/CustomBarcode.h"
#include "function/FunctionFiles.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>

namespace {

// Looks up the control bound to a settings key and casts it to T; Q_ASSERT stops a debug build
// when there is no such control or it has another type, while a release build gets a null pointer.
template<typename T>
T* bound(TSetFunForm& form, const char* key)
{
    auto* widget = qobject_cast<T*>(form.control(key));
    Q_ASSERT(widget);
    return widget;
}

QByteArray gbk(const char16_t* text)
{
    return CodePage::textToGbk(QStringView(text));
}

// Chooses element id in the list of a position, as a click on the list does.
void choose(TSetFunForm& form, int position, int id)
{
    QComboBox* list = form.elementList(position);
    const int index = list->findData(id);
    QVERIFY2(index >= 0, "the element is offered");
    list->setCurrentIndex(index);
    // QComboBox emits activated only on user interaction, so setCurrentIndex alone would not reach
    // the window's handler; the signal is raised by hand.
    emit list->activated(index);
}

} // namespace

// The "Set function" window and the "Extended custom barcode" window on a home of their own.
class TestSetFunForm : public QObject
{
    Q_OBJECT
private:
    TempHome FHome;
    SystemSettings& settings() { return systemSettings(); }
    IniFile& ini() { return *systemSettings().SettingsFile; }

    void resetHome(const QByteArray& systemCfg)
    {
        FHome.write("SYSTEM.CFG", systemCfg);
        QFile::remove(FHome.file("BarcodeSet.db"));
        SetCustomBarcode(TCustomBarcode::fromIni(ini(), "Set BarCode", BarcodeElementTable::fromSettings(settings())));
        settings().LanguageCode = "CHINESE";
        settings().LockTareFlag = false;
        UserDialogs::takeShown();
    }

private slots:
    void initTestCase()
    {
        FHome.write("SYSTEM.CFG", {});
        LoadSystemSettings(FHome.path());
        UserDialogs::setScripted(true);
    }

    // A SYSTEM.CFG without [Default]: the editor's defaults are shown, and "&Close" writes them.
    void closeWritesTheEditorDefaults()
    {
        // Only a [Decimal] section is present, so every value shown comes from the window's own
        // defaults.
        resetHome("[Decimal]\r\nPosition=1\r\n");
        TSetFunForm form;
        form.prepare(true);
        form.show();
        QCOMPARE(bound<QSpinBox>(form, "Package torlance")->value(), 1);
        QCOMPARE(bound<QComboBox>(form, "Date format")->currentIndex(), 1);
        QCOMPARE(bound<QComboBox>(form, "Label type")->currentText(), QStringLiteral("D0"));
        // Checked units 1, 4 and 10 are bits 1, 4 and 10 of the weight unit flag written below: 2
        // + 16 + 1024 = 1042.
        QVERIFY(form.unitBox(1)->isChecked());
        QVERIFY(form.unitBox(4)->isChecked());
        QVERIFY(form.unitBox(10)->isChecked());
        QVERIFY(!form.unitBox(3)->isChecked());
        QCOMPARE(bound<QLineEdit>(form, "UnLock system password")->text(), QStringLiteral("5827"));
        QCOMPARE(form.tab()->tabText(0), QStringLiteral("User settings"));
        form.findChild<QPushButton*>(QStringLiteral("btnClose"))->click();
        QVERIFY(!form.isVisible());
        QCOMPARE(ini().readString("Default", "Package torlance"), QByteArray("1"));
        QCOMPARE(ini().readString("Default", "Date format"), QByteArray("1"));
        QCOMPARE(ini().readString("Default", "AD value"), QByteArray("1536"));
        QCOMPARE(ini().readString("Default", "Weight unit flag"), QByteArray("1042"));
    }

    // What the operator changes in the window reaches SYSTEM.CFG and the next FUNCTION.USR.
    void editedPageMakesTheFunctionFile()
    {
        // A per-scale section stands beside [Default]; edits in the window go to [Default] only,
        // so the scale's Rounding of 3 must survive the close.
        resetHome("[Default]\r\nRounding=5\r\n[192.168.1.5]\r\nRounding=3\r\n");
        TSetFunForm form;
        form.prepare(true);
        form.show();
        bound<QSpinBox>(form, "Rounding")->setValue(7);
        bound<QComboBox>(form, "Year format")->setCurrentIndex(1);
        bound<QCheckBox>(form, "Print Time")->setChecked(true);
        bound<QCheckBox>(form, "Allow zero price Rejigger")->setChecked(true);
        form.unitBox(3)->setChecked(true);
        form.unitBox(1)->setChecked(false);
        QLineEdit* password = bound<QLineEdit>(form, "UnLock account password");
        password->clear();
        // The password field takes digits only, so the letter typed among them is dropped.
        QTest::keyClicks(password, "12a34");
        QCOMPARE(password->text(), QStringLiteral("1234"));
        // Builds a barcode of four positions: element 2 of 2 digits, element 1 of 5, element 7 of
        // 1, then element 14 last; each length change applies to the position chosen just before
        // it.
        choose(form, 0, 2);
        form.lengthBox()->setValue(2);
        choose(form, 1, 1);
        form.lengthBox()->setValue(5);
        choose(form, 2, 7);
        form.lengthBox()->setValue(1);
        choose(form, 3, 14);
        form.reject();
        QVERIFY(!form.isVisible());

        QCOMPARE(ini().readString("Default", "Rounding"), QByteArray("7"));
        QCOMPARE(ini().readString("Default", "Allow zero price Rejigger"), QByteArray("0"));
        QCOMPARE(ini().readString("Default", "UnLock account password"), QByteArray("1234"));
        QCOMPARE(ini().readString("192.168.1.5", "Rounding"), QByteArray("3"));
        // Builds the function file from the [Default] section just saved; the checks read fixed
        // byte offsets of that packet, with the password held as the two bytes 12 34.
        const PrepareFunctionResult result = PrepareFunction(QByteArray(), false);
        QVERIFY2(result.written, qPrintable(result.error));
        const QByteArray packet = readFile(result.path);
        QCOMPARE(int(static_cast<quint8>(packet[39])), 7);
        QCOMPARE(int(static_cast<quint8>(packet[40])), 1);
        QCOMPARE(int(static_cast<quint8>(packet[38])), 1);
        QCOMPARE(int(static_cast<quint8>(packet[93])), 0);
        QCOMPARE(packet.mid(32, 2).toHex(), QByteArray("1234"));
        QCOMPARE(packet.mid(18, 2).toHex(), QByteArray("1808"));
        QCOMPARE(packet.mid(78, 6).toHex(' '), QByteArray("42 05 91 00 00 00"));
    }

    // The controls hold only what their keys take.
    void controlsKeepTheirRanges()
    {
        // Values outside each key's range are pulled in: 25 comes back as the maximum 20, -12 as
        // the minimum -8, and label type 12 as index 9.
        resetHome("[Default]\r\nPackage torlance=25\r\nAlign=-12\r\nLabel type=12\r\n");
        TSetFunForm form;
        form.prepare(true);
        QCOMPARE(bound<QSpinBox>(form, "Package torlance")->value(), 20);
        QCOMPARE(bound<QSpinBox>(form, "Align")->value(), -8);
        QCOMPARE(bound<QComboBox>(form, "Label type")->currentIndex(), 9);
        QSpinBox* backStep = bound<QSpinBox>(form, "Back step");
        QCOMPARE(backStep->maximum(), 96);
        // The spin box clamps 200 to its maximum of 96, and the page reads the clamped value back.
        backStep->setValue(200);
        QCOMPARE(form.page().number("Back step"), 96);
        QCOMPARE(bound<QComboBox>(form, "18-Barcode")->count(), 8);
        QCOMPARE(bound<QSpinBox>(form, "Sleep Times")->maximum(), 200);
        QVERIFY(!bound<QSpinBox>(form, "All PLU Barcode Type")->isEnabled());
        bound<QCheckBox>(form, "Enable BarCodeType")->setChecked(true);
        QVERIFY(bound<QSpinBox>(form, "All PLU Barcode Type")->isEnabled());
        QCOMPARE(bound<QSpinBox>(form, "All PLU Barcode Type")->maximum(), 105);
        QVERIFY(!form.control("AD value"));
        QCOMPARE(form.page().text("AD value"), QByteArray("1536"));
        form.reject();
    }

    // Constant II of value 2 and unit price of 5 digits; then a barcode of 31 digits is told.
    void customBarcodeEditor()
    {
        resetHome({});
        TSetFunForm form;
        form.prepare(true);
        form.show();
        // Element 10 allows a length of 0; the 2 given to it is shown in the preview as the value
        // [2] with one digit.
        choose(form, 0, 10);
        QCOMPARE(form.lengthBox()->minimum(), 0);
        form.lengthBox()->setValue(2);
        choose(form, 1, 5);
        QVERIFY(form.checkSumBox()->isVisibleTo(&form));
        QVERIFY(!form.shiftBox()->isVisibleTo(&form));
        form.lengthBox()->setValue(5);
        choose(form, 2, 14);
        QCOMPARE(form.previewLabel(0)->text(), QStringLiteral(u"常数II[2](1)"));
        QCOMPARE(form.previewLabel(1)->text(), QStringLiteral(u"单价(5)   "));
        QCOMPARE(form.previewLabel(2)->text(), QStringLiteral("End"));
        // 6 is the one digit of the constant plus the five of the unit price, within the limit of
        // 26, so no message is shown.
        QCOMPARE(form.digitsLabel()->text(), QStringLiteral("6 / 26"));
        QVERIFY(UserDialogs::takeShown().isEmpty());
        // The global custom barcode already holds the three choices before anything is saved; its
        // encoding is compared with fixed bytes.
        QCOMPARE(CustomBarcode().encode(BarcodeElementTable::fromSettings(settings())).toHex(' '), QByteArray("c2 75 d0 00 00 00"));

        const struct {
            int id;
            int length;
        } tooLong[] = { { 3, 10 }, { 4, 7 }, { 7, 1 }, { 1, 6 }, { 5, 7 } };
        // Five elements whose lengths add to 10 + 7 + 1 + 6 + 7 = 31, beyond 26, so a change in
        // the loop must raise the length message.
        for (int i = 0; i < 5; ++i) {
            choose(form, i, tooLong[i].id);
            form.lengthBox()->setValue(tooLong[i].length);
        }
        QCOMPARE(form.digitsLabel()->text(), QStringLiteral("31 / 26"));
        const QStringList shown = UserDialogs::takeShown();
        QVERIFY2(!shown.isEmpty() && shown.last() == QStringLiteral(u"条码总长度超过26位,请重新调整"), qPrintable(shown.join('|')));

        // The weight's check digit and shift.
        form.selectPosition(3);
        // Position 3 holds element 1 of 6 digits from the loop; unlike the unit price, it offers
        // the shift box.
        QVERIFY(form.shiftBox()->isVisibleTo(&form));
        form.shiftBox()->setValue(2);
        form.checkSumBox()->setChecked(true);
        QCOMPARE(form.previewLabel(3)->text(), QStringLiteral(u"数(重)量(XXXX.XX)[1]"));
        form.reject();
        // Closing stores the element name in GBK with the shift appended after a double
        // underscore, and its value under a separate key.
        QCOMPARE(ini().readString("Set BarCode", "BarCode4"), gbk(u"数(重)量") + "__2");
        QCOMPARE(ini().readString("Set BarCode", "BarCodeValue4"), QByteArray("14"));
    }

    // Element names not offered (a disabled one read back from a scale) still show.
    void elementNotOfferedIsShownByName()
    {
        // A stored name that matches no offered element: the list selects nothing and shows the
        // name as placeholder text.
        resetHome("[Set BarCode]\r\nBarCode1=!\r\nBarCodeValue1=0\r\n");
        TSetFunForm form;
        form.prepare(true);
        QCOMPARE(form.elementList(0)->currentIndex(), -1);
        QCOMPARE(form.elementList(0)->placeholderText(), QStringLiteral("!"));
        QCOMPARE(form.elementList(0)->findData(19), -1);
        form.reject();
    }

    void visibilityByCountry()
    {
        // 8191 sets the low 13 bits of the weight unit flag; under BRAZIL only bits 3 and 10
        // remain, 8 + 1024 = 1032.
        resetHome("[Default]\r\nRounding=9\r\nWeight unit flag=8191\r\n");
        settings().LanguageCode = "BRAZIL";
        TSetFunForm form;
        form.setLastScaleKind("LP");
        form.prepare(true);
        form.show();
        for (const char* key : { "Rounding", "Package torlance", "Allow print zero weight", "Account type", "Message2",
                                 "Sale date adjust", "Enable BarCodeType" })
            QVERIFY2(form.control(key)->isHidden(), key);
        QVERIFY(!form.control("Decimal position")->isHidden());
        QVERIFY(form.unitBox(0)->isHidden());
        QVERIFY(form.unitBox(5)->isHidden());
        QVERIFY(!form.unitBox(3)->isHidden());
        // The stored Rounding of 9 is not kept under BRAZIL; the page holds 5, and closing writes
        // that 5 back to SYSTEM.CFG.
        QCOMPARE(form.page().number("Rounding"), 5);
        QCOMPARE(form.page().number("Weight unit flag"), (1 << 3) | (1 << 10));
        QCOMPARE(form.elementList(0)->findData(10) >= 0, true);
        form.reject();
        QCOMPARE(ini().readString("Default", "Rounding"), QByteArray("5"));

        // The same window is prepared again for another country and scale kind, so controls hidden
        // before must come back where the new country shows them.
        settings().LanguageCode = "SOUTH AFRICA";
        form.setLastScaleKind("LS");
        // Lock tare is turned on in the settings, yet both tare controls stay hidden here, and
        // element 10 is no longer offered.
        settings().LockTareFlag = true;
        form.prepare(true);
        QVERIFY(!form.control("Sale date adjust")->isHidden());
        QVERIFY(form.control("Lock tare function")->isHidden());
        QVERIFY(form.control("UnLock tare password")->isHidden());
        QCOMPARE(form.elementList(0)->findData(10), -1);
        form.reject();
    }

    void exportLoadAndFactoryValues()
    {
        // [DefaultValue] and [SetDefaultBarCode] hold the factory values loaded later; the page
        // itself starts from the editor defaults.
        resetHome("[DefaultValue]\r\nLabel type=2\r\n[SetDefaultBarCode]\r\nBarCode1=" + gbk(u"货号") + "\r\nBarCodeValue1=6\r\n");
        TSetFunForm form;
        form.prepare(true);
        bound<QComboBox>(form, "Print direction")->setCurrentIndex(2);
        choose(form, 0, 8);
        form.lengthBox()->setValue(6);
        const QString exported = FHome.file("exported.ini");
        // queueAnswer supplies the file name the save dialog returns, so exportPage writes to this
        // path without asking.
        UserDialogs::queueAnswer(exported);
        form.exportPage();
        QCOMPARE(IniFile(exported).readString("Default", "Print direction"), QByteArray("2"));

        // Factory values replace the page: label type 2 and the first two elements come from the
        // factory sections, print direction falls back to 0, and the tab caption changes.
        form.loadFactoryValues();
        QCOMPARE(form.tab()->tabText(0), QStringLiteral("Factory settings"));
        QCOMPARE(bound<QComboBox>(form, "Label type")->currentIndex(), 2);
        QCOMPARE(bound<QComboBox>(form, "Print direction")->currentIndex(), 0);
        QCOMPARE(form.elementList(0)->currentData().toInt(), 3);
        QCOMPARE(form.elementList(1)->currentData().toInt(), 14);

        UserDialogs::queueAnswer(exported);
        // Loading the exported file restores the page as it was before the factory values, element
        // list and length included.
        form.loadPage();
        QCOMPARE(bound<QComboBox>(form, "Print direction")->currentIndex(), 2);
        QCOMPARE(form.elementList(0)->currentData().toInt(), 8);
        QCOMPARE(form.lengthBox()->value(), 6);

        // For a file that does not exist, a message names it and the page keeps what the previous
        // load set.
        UserDialogs::queueAnswer(FHome.file("missing.ini"));
        form.loadPage();
        QVERIFY(UserDialogs::takeShown().last().contains(QStringLiteral("missing.ini")));
        QCOMPARE(bound<QComboBox>(form, "Print direction")->currentIndex(), 2);
        form.reject();
    }

    // The page fits a 1280x800 screen across and scrolls down to every group.
    void scrollsOnASmallScreen()
    {
        resetHome({});
        TSetFunForm form;
        form.prepare(true);
        const QRect screen(0, 0, 1280, 800);
        form.fitInto(screen);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY2(form.width() <= screen.width() && form.height() <= screen.height(),
                 qPrintable(QStringLiteral("%1x%2").arg(form.width()).arg(form.height())));
        QScrollArea* scroll = form.scrollArea();
        // A horizontal maximum of 0 means the page fits across; a positive vertical maximum means
        // the groups are reached by scrolling.
        QCOMPARE(scroll->horizontalScrollBar()->maximum(), 0);
        QVERIFY(scroll->verticalScrollBar()->maximum() > 0);
        for (int i = 0; i < 5; ++i) {
            QGroupBox* group = form.group(i);
            // Each of the five groups is scrolled to in turn and must then overlap the viewport
            // without running past its right edge.
            scroll->ensureWidgetVisible(group, 0, 0);
            const QRect inViewport(group->mapTo(scroll->viewport(), QPoint(0, 0)), group->size());
            QVERIFY2(scroll->viewport()->rect().intersects(inViewport), qPrintable(group->objectName()));
            QVERIFY2(inViewport.right() <= scroll->viewport()->width(), qPrintable(group->objectName()));
        }
        form.reject();
    }

    // SYSTEM.CFG that cannot be written: the window says so and stays open.
    void closeThatCannotSave()
    {
        resetHome({});
        TSetFunForm form;
        form.prepare(true);
        form.show();
        // The explicit length 12 keeps the trailing NUL byte, where the const char* constructor
        // would stop; a file holding that byte makes the save fail.
        FHome.write("SYSTEM.CFG", QByteArray("[Default]\r\n\0", 12));
        form.reject();
        QVERIFY(form.isVisible());
        QVERIFY(!UserDialogs::takeShown().isEmpty());
        FHome.write("SYSTEM.CFG", {});
        form.reject();
        QVERIFY(!form.isVisible());
    }

    // "Download SetFun" and "upload SetFun" save the page, close the window and ask for their run;
    // while a run is busy, or when the page cannot be saved, the window stays open and asks nothing.
    void downloadAndUploadButtons_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("download") << QStringLiteral("btnDownload");
        QTest::newRow("upload") << QStringLiteral("btnUpload");
    }
    void downloadAndUploadButtons()
    {
        QFETCH(QString, button);
        resetHome({});
        TSetFunForm form;
        bool busy = true;
        // The busy check is read on each click; it starts true, so the first click is refused.
        form.setBusyCheck([&busy] { return busy; });
        QSignalSpy downloads(&form, &TSetFunForm::downloadRequested);
        QSignalSpy uploads(&form, &TSetFunForm::uploadRequested);
        // asked is the spy for the clicked button's own signal; the sum below shows the other
        // signal was not emitted.
        QSignalSpy& asked = button == QStringLiteral("btnDownload") ? downloads : uploads;
        form.prepare(true);
        form.show();
        QPushButton* push = form.findChild<QPushButton*>(button);
        QVERIFY(push);

        push->click();
        QVERIFY(form.isVisible());
        QCOMPARE(UserDialogs::takeShown(), QStringList { GetLangText("sSystemBusy") });
        QVERIFY(!ini().sectionExists("Default"));

        busy = false;
        FHome.write("SYSTEM.CFG", QByteArray("[Default]\r\n\0", 12));
        push->click();
        QVERIFY(form.isVisible());
        QVERIFY(!UserDialogs::takeShown().isEmpty());

        FHome.write("SYSTEM.CFG", {});
        push->click();
        QVERIFY(!form.isVisible());
        QVERIFY(ini().sectionExists("Default"));
        QCOMPARE(asked.count(), 1);
        QCOMPARE(downloads.count() + uploads.count(), 1);
    }

    void sameSettingSwitches()
    {
        // Both sections turn Use Same Setting on; prepare(false) and a close must turn both off
        // and apply Use Message2 to the live settings.
        resetHome("[TESSRA]\r\nUse Same Setting=1\r\n[FERRUM]\r\nUse Same Setting=1\r\n");
        TSetFunForm form;
        form.prepare(false);
        bound<QCheckBox>(form, "Use Message2")->setChecked(true);
        form.reject();
        QVERIFY(!ini().readBool("TESSRA", "Use Same Setting", true));
        QVERIFY(!ini().readBool("FERRUM", "Use Same Setting", true));
        QVERIFY(settings().UseMessage2);
    }

    // File -> Set function... and the edit toolbar open the window.
    void openedFromTheMainWindow()
    {
        resetHome({});
        TFerrumForm main({ QString(), StartupReport() });
        QAction* action = main.actions().SetFunction;
        QVERIFY(action->isEnabled());
        QVERIFY(main.actions().EditBar->actions().contains(action));
        QVERIFY(main.actions().FileMenu->actions().contains(action));
        bool shown = false;
        // trigger() returns only after the window is closed, so the check and the close run from a
        // zero-delay timer that fires inside the event loop trigger() runs.
        QTimer::singleShot(0, &main, [&] {
            shown = main.setFunctionForm()->isVisible();
            main.setFunctionForm()->reject();
        });
        action->trigger();
        QVERIFY(shown);
        QVERIFY(ini().sectionExists("Default"));
    }

    // Typing into a format cell, leaving it, saving, TEST.
    void extendedBarcodes()
    {
        resetHome({});
        TFrmOtherBarCodeSet window;
        QVERIFY(window.loadTable());
        window.show();
        QTableWidget* grid = window.grid();
        grid->setCurrentCell(0, TFrmOtherBarCodeSet::FormatColumn);
        grid->editItem(grid->item(0, TFrmOtherBarCodeSet::FormatColumn));
        auto* editor = grid->findChild<QLineEdit*>();
        QVERIFY(editor);
        // Typed letters are turned to upper case and characters the cell refuses are dropped,
        // leaving 12 characters; Return then reports that at least 13 are needed, and the record
        // keeps its empty format.
        QTest::keyClicks(editor, "21iiixiippppcc");
        QCOMPARE(editor->text(), QStringLiteral("21IIIIIPPPPC"));
        QTest::keyClick(editor, Qt::Key_Return);
        QStringList shown;
        // The message comes after the editor closes, so the test polls and gathers messages until
        // one arrives.
        QTRY_VERIFY((shown += UserDialogs::takeShown(), !shown.isEmpty()));
        QCOMPARE(shown, QStringList { QStringLiteral("Bar code length can not be less than 13") });
        QVERIFY(window.records().at(0).barcodeFormat.isEmpty());

        QVERIFY(window.takeFormat(0, QStringLiteral("21iiiiipppppc")));
        QCOMPARE(grid->item(0, TFrmOtherBarCodeSet::FormatColumn)->text(), QStringLiteral("21IIIIIPPPPPC"));
        // A format whose field count does not fit is refused; only the start of the message, with
        // the count 7, is compared.
        QVERIFY(!window.takeFormat(1, QStringLiteral("2DDIIIPPPP#UC")));
        QCOMPARE(UserDialogs::takeShown().last().left(56),
                 QStringLiteral("The number of fields in the current barcode format [7] c"));
        // Kind 18 needs an 18-character format and row 0 has 13, so it is refused; kind 10 is
        // taken and cuts the format to its first 10 characters.
        QVERIFY(!window.takeKind(0, 18));
        QCOMPARE(UserDialogs::takeShown(), QStringList { QStringLiteral("Bar code length can not be less than 18") });
        QVERIFY(window.takeKind(0, 10));
        QCOMPARE(window.records().at(0).barcodeFormat, QByteArray("21IIIIIPPP"));
        QVERIFY(window.modified());

        QVERIFY(window.save());
        QCOMPARE(UserDialogs::takeShown(), QStringList { QStringLiteral("Saved successfully") });
        QString error;
        const auto stored = BarcodeSetFile::load(BarcodeSetFile::path(settings().ProgramFolder), &error);
        QVERIFY2(stored, qPrintable(error));
        QCOMPARE(stored->at(0).barcodeFormat, QByteArray("21IIIIIPPP"));
        QCOMPARE(stored->at(0).BarcodeKind, 10);

        window.takeFormat(2, QStringLiteral("20LLLLLWWWWWC"));
        // After test() the grid and the stored file both hold row 2's format without its last
        // character, and nothing is left unsaved.
        window.test();
        QCOMPARE(grid->item(2, TFrmOtherBarCodeSet::FormatColumn)->text(), QStringLiteral("20LLLLLWWWWW"));
        QCOMPARE(BarcodeSetFile::load(BarcodeSetFile::path(settings().ProgramFolder), &error)->at(2).barcodeFormat,
                 QByteArray("20LLLLLWWWWW"));
        QVERIFY(!window.modified());

        // Saving refuses a format that is not its barcode's length; closing asks about the change.
        window.takeKind(2, 18);
        // A refused kind change leaves the table unmodified; the offset change on row 3 does mark
        // it, so closing asks to save, and the queued false declines.
        QVERIFY(!window.modified());
        window.takeOffset(3, 2);
        UserDialogs::queueAnswer(false);
        window.reject();
        QVERIFY(!window.isVisible());
        QCOMPARE(UserDialogs::takeShown().last(), QStringLiteral("Parameter is not saved, cannot take effect. Do you want to save it?"));
    }
};

QTEST_MAIN(TestSetFunForm)
#include "tst_setfunform.moc"
