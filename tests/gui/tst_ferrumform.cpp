#include "TempHome.h"

#include "app/FerrumTray.h"
#include "app/TFerrumForm.h"
#include "hotkeys/TFrmHotKeySet.h"
#include "app/TPreferDlg.h"
#include "common/DesktopOpener.h"
#include "common/UserDialogs.h"
#include "diagnostics/TALinestatusfrm.h"
#include "import/TFrmImportPluSet.h"
#include "scalelist/ScaleFileList.h"
#include "scalelist/ScaleListGrid.h"
#include "status/TStatusForm.h"

#include "app/LangFormat.h"
#include "config/IniFile.h"
#include "config/SystemSettings.h"
#include "config/TConfig.h"
#include "import/ImportSettings.h"
#include "scalelist/ScaleListDocument.h"

#include <QAction>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QToolBar>
#include <QMimeData>
#include <QPushButton>
#include <QStatusBar>
#include <QSpinBox>
#include <QCheckBox>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <functional>

using namespace ScaleListLayout;

// The main window on a home of its own: a shop list, a language file with some texts changed,
// and two stand-in programs for the PLU manager and the label editor that record how they were
// started.
class TestFerrumForm : public QObject
{
    Q_OBJECT
private:
    // One home for every case; files a case adds or settings it changes stay for the cases after
    // it unless removed.
    TempHome FHome;
    // Paths the window asked the desktop to open, filled by the handler set in initTestCase.
    QStringList FOpened;

    // Path of name inside the home's work folder, the WorkDir named in SYSTEM.CFG.
    QString work(const QString& name) const { return FHome.file(QStringLiteral("work/") + name); }

    // Writes a shell script that puts its own path and each argument, one per line, into
    // started.txt beside it, and makes it executable by the owner; editorsStartFromTheirCells
    // reads that file to see how the PLU manager and label editor were started.
    void writeRecorder(const QString& name)
    {
        FHome.write(name, "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > \"$(dirname \"$0\")/started.txt\"\n");
        QFile::setPermissions(FHome.file(name), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // Answers the exit confirmation, once it is up, with the named button.
    void answerExitConfirmation(const char* button)
    {
        // A zero timer fires on the next pass of the event loop, which is the confirmation's own
        // modal loop once it is open, so callers arm this before the command that shows it; any
        // other modal dialog on top fails the case.
        QTimer::singleShot(0, this, [button] {
            QWidget* dialog = QApplication::activeModalWidget();
            QVERIFY(dialog);
            QCOMPARE(dialog->objectName(), QStringLiteral("frmExitConfirm"));
            auto* push = dialog->findChild<QPushButton*>(QString::fromLatin1(button));
            QVERIFY(push);
            push->click();
        });
    }

    // Finds a child control by object name; a missing one stops debug builds at the assert.
    template<typename T>
    static T* control(QWidget* dialog, const char* name)
    {
        auto* found = dialog->findChild<T*>(QString::fromLatin1(name));
        Q_ASSERT(found);
        return found;
    }

    // Acts on the modal dialog of that name once it is up (a check on a worker thread may come
    // first).
    void whenDialogShows(const char* name, std::function<void(QDialog*)> act)
    {
        // Polls every 10 ms instead of firing once, since the dialog may appear only after other
        // events; the timer stops and is deleted after acting on the first dialog whose object
        // name matches.
        auto* timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [timer, name, act] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog || dialog->objectName() != QLatin1String(name))
                return;
            timer->stop();
            timer->deleteLater();
            act(dialog);
        });
        timer->start(10);
    }

    void whenImportSettingsShow(std::function<void(TFrmImportPluSet*)> act)
    {
        // The PLU import settings dialog has the object name FrmImportPluSet.
        whenDialogShows("FrmImportPluSet", [act](QDialog* dialog) { act(qobject_cast<TFrmImportPluSet*>(dialog)); });
    }

    // An empty pointer means the window was never exposed, which callers check with QVERIFY.
    std::unique_ptr<TFerrumForm> shownForm()
    {
        auto form = std::make_unique<TFerrumForm>(TFerrumForm::Options {});
        form->show();
        if (!QTest::qWaitForWindowExposed(form.get()))
            return {};
        return form;
    }

private slots:
    void initTestCase()
    {
        // PluAppName and LabelAppName name the recorder scripts, and SetIpConfig names the list
        // the window opens at start.
        FHome.write("SYSTEM.CFG", "[TESSRA]\r\nWorkDir=work\r\n[Version]\r\nPluAppName=plumgr.sh\r\nLabelAppName=Labeled.sh\r\n"
                                  "[Applition]\r\nSetIpConfig=work\\shop.L32\r\n");
        QFile shipped(QStringLiteral(":/lang/tessra_en.lng"));
        QVERIFY(shipped.open(QIODevice::ReadOnly));
        // The shipped file is copied and then edited, so only the changed texts differ from the
        // built-in ones and the first case can show the file was read.
        FHome.write("tessra_en.lng", shipped.readAll());
        IniFile language(FHome.file("tessra_en.lng"));
        language.writeString("FerrumForm", "Caption", "Scale office");
        language.writeString("FerrumForm", "New1.Caption", "&Fresh list");
        language.writeString("FerrumForm", "NRestore.Caption", "Back");
        language.writeString("StatusForm", "Caption", "What happens");
        language.writeString("Strings", "sFerrumFieldTitle6", "Address");
        FHome.write("work/shop.L32", "Y\tFresh\tY\tDeli\t\t10.0.0.2\tD0.SCR\t\tA.TXP\t\t\t1\t0\t2024-01-01 00:00:00\t\r\n");
        // Files of several extensions let the file list's filtering by column be checked;
        // notes.doc is left out even of the full list.
        for (const char* name : { "D0.SCR", "d1.scr", "A.TXP", "B.TXT", "C.TXU", "K.key", "notes.doc" })
            FHome.write(QStringLiteral("work/") + QString::fromLatin1(name), "x");
        writeRecorder(QStringLiteral("plumgr.sh"));
        writeRecorder(QStringLiteral("Labeled.sh"));
        LoadSystemSettings(FHome.path());
        UserDialogs::setScripted(true);
        DesktopOpener::setHandler([this](const QString& path) {
            FOpened.append(path);
            return true;
        });
    }

    // Clears the shown-dialog record, the opened paths and the recorder output so each case sees
    // only its own.
    void init()
    {
        UserDialogs::takeShown();
        FOpened.clear();
        QFile::remove(FHome.file("started.txt"));
    }

    void startsOnTheStoredListInTheLanguageOfTheFile()
    {
        auto form = shownForm();
        QVERIFY(form);
        // The title joins the caption from the language file, a tilde and the list path in native
        // form.
        QCOMPARE(form->windowTitle(), QStringLiteral("Scale office~[%1]").arg(QDir::toNativeSeparators(work("shop.L32"))));
        QCOMPARE(form->actions().New->text(), QStringLiteral("&Fresh list"));
        QCOMPARE(form->tray()->Restore->text(), QStringLiteral("Back"));
        QCOMPARE(form->statusForm()->windowTitle(), QStringLiteral("What happens"));
        // sFerrumFieldTitle6 supplies the address column's header, and rows are numbered from 1 in
        // cell.
        QCOMPARE(form->grid()->model()->headerData(ColAddress, Qt::Horizontal).toString(), QStringLiteral("Address"));
        QCOMPARE(form->scaleList().cell(1, ColAddress), QByteArray("10.0.0.2"));
        QCOMPARE(form->workDirectory(), FHome.file("work/"));
        // Starting creates the bak and DB folders in the home.
        QVERIFY(QFileInfo(FHome.file("bak")).isDir());
        QVERIFY(QFileInfo(FHome.file("DB")).isDir());
        QVERIFY(form->startupNotes().isEmpty());
        QVERIFY(UserDialogs::takeShown().isEmpty());
        // Every command is enabled; installation rules hide some.
        QVERIFY(form->actions().Preferences->isEnabled() && form->actions().UpdatePluAndUploadAccount->isEnabled());
        QVERIFY(form->actions().DownloadHotkey->isEnabled() && form->actions().UpdateProgram->isEnabled());
        QVERIFY(form->actions().DownloadPlu->isEnabled() && form->actions().UpdatePlu->isEnabled() && form->actions().UpdatePrice->isEnabled());
        QVERIFY(form->actions().TestNetwork->isVisible());
        QVERIFY(!form->actions().NIManager->isVisible());
        QVERIFY(form->actions().LabelEditor->isVisible());
    }

    void theCommandLineListIsOpenedAfterTheStoredOne()
    {
        FHome.write("work/other.L32", "\tDry goods\t\tShelf\t\t10.0.0.7\t\t\t\t\t\t1\t0\t2024-01-01 00:00:00\t\r\n");
        // The argument names the list in another letter case and without a folder; it must resolve
        // to work/other.L32 and replace the stored shop.L32 that opened first.
        TFerrumForm form({ QStringLiteral("Other.l32"), StartupReport() });
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.scaleList().cell(1, ColAddress), QByteArray("10.0.0.7"));
        QCOMPARE(form.document().currentFile(), work("other.L32"));
        QVERIFY(form.startupNotes().isEmpty());
        // Starting also moves the process's current folder to the home.
        QCOMPARE(QDir::currentPath() + QLatin1Char('/'), FHome.path());
    }

    // Under the language code "CHINESE" the File menu looks up LFZK numbers: the typed
    // characters' numbers go to NONAME.TXT, which the desktop opens.
    void lfzkCommandsOfTheFileMenu()
    {
        FHome.write("LFZK.DAT", QByteArray("\xD6\xD0\xB9\xFA", 4)); // 中国
        auto form = shownForm();
        QVERIFY(form);
        QVERIFY(form->actions().ViewLfzkCode->isVisible() && form->actions().ViewLfzkCode->isEnabled());
        QVERIFY(form->actions().PrintLfzk->isVisible() && form->actions().PrintLfzk->isEnabled());
        UserDialogs::queueAnswer(QStringLiteral("国x猫"));
        form->actions().ViewLfzkCode->trigger();
        // The lookup result goes to NONAME.TXT in the home, not the work folder, and is handed to
        // the desktop opener.
        QCOMPARE(FOpened, QStringList { FHome.file("NONAME.TXT") });
        QCOMPARE(FHome.read("NONAME.TXT"), QByteArray("\xB9\xFA" "0001\r\n\xC3\xA8????\r\n"));
        form->actions().ViewLfzkCode->trigger(); // cancelled: nothing opened
        QCOMPARE(FOpened.size(), 1);
    }

    void listsRoundTripThroughSaveAndOpen()
    {
        auto form = shownForm();
        QVERIFY(form);
        // New clears the rows, the file name and the list part of the title.
        form->actions().New->trigger();
        QCOMPARE(form->scaleList().cell(1, ColAddress), QByteArray());
        QCOMPARE(form->windowTitle(), QStringLiteral("Scale office"));
        form->scaleList().setCell(2, ColDepartment, "Bakery");
        form->scaleList().setCell(2, ColAddress, "10.0.0.9");

        // The answer has no extension; Save adds .L32 and records the new file as SetIpConfig in
        // SYSTEM.CFG.
        UserDialogs::queueAnswer(work("second"));
        form->actions().Save->trigger();
        const QString saved = work("second.L32");
        QCOMPARE(form->document().currentFile(), saved);
        QCOMPARE(form->windowTitle(), QStringLiteral("Scale office~[%1]").arg(QDir::toNativeSeparators(saved)));
        QCOMPARE(IniFile(FHome.file("SYSTEM.CFG")).readString("Applition", "SetIpConfig"), saved.toUtf8());
        // 98 line ends although only row 2 holds data, so empty rows are written too.
        QCOMPARE(FHome.read("work/second.L32").count("\r\n"), 98);

        form->scaleList().setCell(3, ColRemark, "again");
        form->actions().Save->trigger();
        QVERIFY(UserDialogs::takeShown().size() == 1); // only the first save asked for a name

        form->actions().New->trigger();
        // New first, so Open is seen to load the rows back rather than leave them in place.
        UserDialogs::queueAnswer(saved);
        form->actions().Open->trigger();
        QCOMPARE(form->scaleList().cell(2, ColDepartment), QByteArray("Bakery"));
        QCOMPARE(form->scaleList().cell(2, ColAddress), QByteArray("10.0.0.9"));
        QCOMPARE(form->scaleList().cell(3, ColRemark), QByteArray("again"));
        QCOMPARE(form->windowTitle(), QStringLiteral("Scale office~[%1]").arg(QDir::toNativeSeparators(saved)));

        // Puts the stored list back to shop.L32 for the cases after this one.
        IniFile(FHome.file("SYSTEM.CFG")).writeString("Applition", "SetIpConfig", "work\\shop.L32");
    }

    // The title names the list and marks it "*" while it holds changes that are not saved.
    // New, Open, Exit (as the close box) and the tray's exit ask whether to save them: Yes saves (and goes on),
    // No drops them (and goes on), Cancel stays on the changed list.
    void aChangedListIsSavedOrDroppedOnlyWhenAsked_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QVariant>("answer");
        // Cancel is queued as an empty QVariant; four commands by three answers make twelve rows.
        const QVariant cancel;
        for (const char* command : { "new", "open", "exit", "tray exit" }) {
            QTest::addRow("%s, Yes", command) << QString::fromLatin1(command) << QVariant(true);
            QTest::addRow("%s, No", command) << QString::fromLatin1(command) << QVariant(false);
            QTest::addRow("%s, Cancel", command) << QString::fromLatin1(command) << cancel;
        }
    }

    void aChangedListIsSavedOrDroppedOnlyWhenAsked()
    {
        QFETCH(QString, command);
        QFETCH(QVariant, answer);
        const QByteArray original = "\tFresh\t\tDeli\t\t10.0.0.2\t\t\t\t\t\t1\t0\t2024-01-01 00:00:00\t\r\n";
        FHome.write("work/changed.L32", original);
        FHome.write("work/other.L32", "\tDry goods\t\tShelf\t\t10.0.0.7\t\t\t\t\t\t1\t0\t2024-01-01 00:00:00\t\r\n");
        auto form = shownForm();
        QVERIFY(form);
        const QString list = work("changed.L32");
        UserDialogs::queueAnswer(list);
        form->actions().Open->trigger(); // the stored list is left without a question: unchanged
        QCOMPARE(UserDialogs::takeShown(), QStringList { QStringLiteral("Open...") });
        QCOMPARE(form->document().currentFile(), list);
        const QString title = QStringLiteral("Scale office~[%1]").arg(QDir::toNativeSeparators(list));
        // Waited for, as the title may catch up after Open returns.
        QTRY_COMPARE(form->windowTitle(), title);

        form->scaleList().setCell(1, ColRemark, "edited");
        QCOMPARE(form->windowTitle(), title + QLatin1Char('*'));
        // Clearing the edit compares equal to the saved text again, so the mark follows the
        // content, not whether an edit happened.
        form->scaleList().setCell(1, ColRemark, QByteArray());
        QCOMPARE(form->windowTitle(), title); // back as it was saved
        form->scaleList().setCell(1, ColRemark, "edited");

        UserDialogs::queueAnswer(answer);
        bool left = false;
        if (command == QLatin1String("new")) {
            form->actions().New->trigger();
            left = form->scaleList().cell(1, ColRemark).isEmpty() && form->document().currentFile().isEmpty();
        } else if (command == QLatin1String("open")) {
            // The file to open is queued only when the save question is not cancelled, since a
            // cancel stops before the file prompt.
            if (answer.isValid())
                UserDialogs::queueAnswer(work("other.L32"));
            form->actions().Open->trigger();
            left = form->scaleList().cell(1, ColAddress) == "10.0.0.7";
        } else if (command == QLatin1String("exit")) {
            // Exit shows its own confirmation first; it is answered OK so only the save question
            // decides.
            answerExitConfirmation("btnOk");
            form->actions().Exit->trigger();
            left = !form->isVisible();
        } else {
            form->tray()->Exit->trigger(); // no exit question, but still the save question
            left = !form->isVisible();
        }
        const QStringList shown = UserDialogs::takeShown();
        QVERIFY(!shown.isEmpty());
        // Whatever the command, the first text shown is the save question naming the list.
        QCOMPARE(shown.first(), LangFormat("sSaveListChanges", { QDir::toNativeSeparators(list) }));

        const bool cancelled = !answer.isValid();
        // left is true when the command went on: the rows were cleared, the other list loaded or
        // the window hidden.
        QCOMPARE(left, !cancelled);
        // Only Yes writes the edit to disk; No and Cancel leave the file as written at the start.
        QCOMPARE(FHome.read("work/changed.L32").contains("edited"), answer == QVariant(true));
        if (cancelled) {
            QCOMPARE(form->windowTitle(), title + QLatin1Char('*'));
            QCOMPARE(form->scaleList().cell(1, ColRemark), QByteArray("edited"));
            QVERIFY(form->isVisible());
        } else if (command == QLatin1String("new") || command == QLatin1String("open")) {
            QVERIFY(!form->windowTitle().endsWith(QLatin1Char('*')));
        }
        // Restores the stored list for later cases, whatever the save did to SetIpConfig.
        IniFile(FHome.file("SYSTEM.CFG")).writeString("Applition", "SetIpConfig", "work\\shop.L32");
    }

    void aListThatCannotBeOpenedIsTold()
    {
        auto form = shownForm();
        QVERIFY(form);
        FHome.write("work/broken.L32", QByteArray("A\tB\0C\r\n", 7));
        UserDialogs::queueAnswer(work("broken.L32"));
        form->actions().Open->trigger();
        const QStringList shown = UserDialogs::takeShown();
        // Two texts, the Open prompt and the error, and the list already open stays with its row 1
        // address.
        QCOMPARE(shown.size(), 2);
        QVERIFY2(shown[1].contains(QStringLiteral("broken.L32(1)")), qPrintable(shown[1]));
        QCOMPARE(form->scaleList().cell(1, ColAddress), QByteArray("10.0.0.2"));
    }

    void theFileListFollowsTheColumn()
    {
        auto form = shownForm();
        QVERIFY(form);
        ScaleFileList* list = form->fileList();
        auto names = [list] {
            QStringList result;
            for (int i = 0; i < list->count(); ++i)
                result.append(list->item(i)->text());
            return result;
        };
        // Positions are row and column; the file list follows the grid's current column and
        // selects the cell's file.
        form->grid()->setPosition({ 1, ColLabelFormat1 });
        QCOMPARE(names(), (QStringList { "D0.SCR", "d1.scr" }));
        QCOMPARE(list->selectedFile(), QStringLiteral("D0.SCR"));
        QCOMPARE(form->statusTip(), QStringLiteral("First label format file (*.SCR)"));
        form->grid()->setPosition({ 1, ColHotkeyFile });
        QCOMPARE(names(), (QStringList { "K.key" }));
        // Row 1 has no hotkey file, so nothing is selected.
        QVERIFY(list->selectedFile().isEmpty());
        form->grid()->setPosition({ 1, ColRemark });
        // A column without its own file type lists every work file but notes.doc, ordered without
        // regard to letter case.
        QCOMPARE(names(), (QStringList { "A.TXP", "B.TXT", "C.TXU", "D0.SCR", "d1.scr", "K.key" }));

        form->grid()->setPosition({ 1, ColHotkeyFile });
        FHome.write("work/E.hotkey", "x");
        // A file added on disk is not seen until F5 on the grid refreshes the list.
        QCOMPARE(names(), (QStringList { "K.key" }));
        form->grid()->setFocus();
        QTest::keyClick(form.get(), Qt::Key_F5);
        QCOMPARE(names(), (QStringList { "E.hotkey", "K.key" }));
        QFile::remove(work("E.hotkey"));
    }

    void filesAreTakenFromTheList()
    {
        auto form = shownForm();
        QVERIFY(form);
        ScaleFileList* list = form->fileList();
        // Return on a list item puts that file in the grid's current cell.
        form->grid()->setPosition({ 4, ColLabelFormat2 });
        list->selectFile(QStringLiteral("d1.scr"));
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(form->scaleList().cell(4, ColLabelFormat2), QByteArray("d1.scr"));

        // A plain text file for the update column goes through the PLU import: one that the
        // stored settings do not read is told and the import settings open on it; leaving them
        // unsaved leaves the cell as it was.
        form->grid()->setPosition({ 4, ColUpdateFile });
        list->selectFile(QStringLiteral("B.TXT"));
        QString openedFor;
        // Armed before the key press, because the dialog is modal and the key press returns only
        // after it closes.
        whenImportSettingsShow([&openedFor](TFrmImportPluSet* dialog) {
            openedFor = dialog->file();
            control<QPushButton>(dialog, "btnExit")->click();
        });
        QTest::keyClick(list, Qt::Key_Space);
        QCOMPARE(openedFor, work("B.TXT"));
        QCOMPARE(form->scaleList().cell(4, ColUpdateFile), QByteArray());
        // The reason the stored import settings could not read B.TXT is shown as well.
        QCOMPARE(UserDialogs::takeShown(), QStringList { QStringLiteral("Did not find the Lfcode field (line 1)") });
        list->selectFile(QStringLiteral("C.TXU"));
        const QPoint item = list->visualItemRect(list->currentItem()).center();
        // A double click takes the file too; no import dialog is armed, so C.TXU goes in without
        // one.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, item);
        QCOMPARE(form->scaleList().cell(4, ColUpdateFile), QByteArray("C.TXU"));

        form->grid()->setPosition({ 4, ColDepartment });
        list->selectFile(QStringLiteral("A.TXP"));
        QTest::keyClick(list, Qt::Key_Return);
        // In a column that takes no files, Return opens the work folder on the desktop instead.
        QCOMPARE(FOpened, QStringList { form->workDirectory() });
    }

    void aFileDroppedOnTheGridGoesToTheCurrentFileCell()
    {
        auto form = shownForm();
        QVERIFY(form);
        ScaleListGrid* grid = form->grid();
        auto drop = [grid](const QString& name) {
            QMimeData mime;
            mime.setData(QString::fromLatin1(ScaleListGrid::FileMimeType), name.toUtf8());
            // The point is over another row's hotkey cell; the file still goes to the current
            // cell, row 6, and the cell under the point, row 10 in cell numbering, stays empty.
            const QPoint at = grid->visualRect(grid->model()->index(9, ColHotkeyFile)).center();
            QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(grid->viewport(), &enter);
            // A drag refused on entry is never dropped.
            if (!enter.isAccepted())
                return false;
            QDropEvent dropped(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(grid->viewport(), &dropped);
            return dropped.isAccepted();
        };
        grid->setPosition({ 6, ColAddress });
        // The address column takes no files, so the drag is refused.
        QVERIFY(!drop(QStringLiteral("K.key")));
        grid->setPosition({ 6, ColHotkeyFile });
        QVERIFY(drop(QStringLiteral("K.key")));
        QCOMPARE(form->scaleList().cell(6, ColHotkeyFile), QByteArray("K.key"));
        QCOMPARE(form->scaleList().cell(10, ColHotkeyFile), QByteArray());
    }

    // Foreign PLU files for the update column: one the stored settings read goes straight in;
    // one dropped that they do not read goes in once the import settings are saved for it.
    void foreignPluFilesGoThroughTheImport()
    {
        // G.txt is comma separated, which the stored import settings read; T.txt holds the same
        // row tab separated, which they do not.
        FHome.write("work/G.txt", "0,Apple,1001,88,,3.50,kg\r\n");
        FHome.write("work/T.txt", "0\tApple\t1001\t88\t\t3.50\tkg\r\n");
        auto form = shownForm();
        QVERIFY(form);
        ScaleFileList* list = form->fileList();
        form->grid()->setPosition({ 5, ColUpdateFile });
        // refresh picks up the two files just written.
        list->refresh();
        list->selectFile(QStringLiteral("G.txt"));
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(form->scaleList().cell(5, ColUpdateFile), QByteArray("G.txt"));
        QCOMPARE(UserDialogs::takeShown(), QStringList());

        whenImportSettingsShow([](TFrmImportPluSet* dialog) {
            // Choosing Tab and saving lets T.txt be read, so the drop completes and the separator
            // is stored in SYSTEM.CFG.
            control<QComboBox>(dialog, "CboxPluSep")->setCurrentIndex(ImportSettings::Tab);
            control<QPushButton>(dialog, "btnSave")->click();
        });
        QMimeData mime;
        mime.setData(QString::fromLatin1(ScaleListGrid::FileMimeType), "T.txt");
        ScaleListGrid* grid = form->grid();
        const QPoint at = grid->visualRect(grid->model()->index(5, ColUpdateFile)).center();
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(grid->viewport(), &enter);
        QDropEvent dropped(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(grid->viewport(), &dropped);
        QCOMPARE(form->scaleList().cell(5, ColUpdateFile), QByteArray("T.txt"));
        // The message about the failed first read is shown though the saved settings then succeed.
        QCOMPARE(UserDialogs::takeShown(), QStringList { QStringLiteral("Did not find the Lfcode field (line 1)") });
        QCOMPARE(IniFile(FHome.file("SYSTEM.CFG")).readInteger("ImportPluSet", "CboxPluSep", -1), 1);

        // Space on the cell opens the import settings for its file.
        QString openedFor;
        whenImportSettingsShow([&openedFor](TFrmImportPluSet* dialog) {
            openedFor = dialog->file();
            control<QPushButton>(dialog, "btnExit")->click();
        });
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Space);
        QCOMPARE(openedFor, work("T.txt"));

        // The File menu opens both dialogs.
        whenImportSettingsShow([&openedFor](TFrmImportPluSet* dialog) {
            openedFor = dialog->file();
            control<QPushButton>(dialog, "btnExit")->click();
        });
        form->actions().DataImport->trigger();
        // From the menu the dialog opens with no file.
        QCOMPARE(openedFor, QString());
        bool unitsShown = false;
        whenDialogShows("FrmWeightUnitSet", [&unitsShown](QDialog* dialog) {
            unitsShown = true;
            dialog->reject();
        });
        form->actions().WeightUnitSet->trigger();
        QVERIFY(unitsShown);

        // Removes the separator and reloads the import settings so later cases read with the
        // defaults again.
        IniFile(FHome.file("SYSTEM.CFG")).eraseKey("ImportPluSet", "CboxPluSep");
        GetConfig().ReloadImportSettings();
        QFile::remove(work("G.txt"));
        QFile::remove(work("T.txt"));
    }

    void editorsStartFromTheirCells()
    {
        auto form = shownForm();
        QVERIFY(form);
        ScaleListGrid* grid = form->grid();
        grid->setFocus();
        grid->setPosition({ 1, ColPluFile });
        QTest::keyClick(grid, Qt::Key_Space);
        // The script writes its file in its own time, so its appearance is polled for up to 5
        // seconds.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(FHome.file("started.txt")), 5000);
        // The PLU manager gets no arguments; the cell's file is passed through SYSTEM.CFG under
        // Applition, FileName.
        QCOMPARE(FHome.read("started.txt"), FHome.file("plumgr.sh").toUtf8() + "\n");
        QCOMPARE(IniFile(FHome.file("SYSTEM.CFG")).readString("Applition", "FileName"), work("A.TXP").toUtf8());

        QFile::remove(FHome.file("started.txt"));
        grid->setPosition({ 1, ColLabelFormat1 });
        QTest::keyClick(grid, Qt::Key_Space);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(FHome.file("started.txt")), 5000);
        QCOMPARE(FHome.read("started.txt"), FHome.file("Labeled.sh").toUtf8() + "\n");
        // The label file goes under the Application section, not Applition.
        QCOMPARE(IniFile(FHome.file("SYSTEM.CFG")).readString("Application", "LabelFileName"), work("D0.SCR").toUtf8());

        // With per-scale files the PLU manager is told the row instead.
        QFile::remove(FHome.file("started.txt"));
        form->machines().setPerScaleFiles(true);
        grid->setPosition({ 1, ColPluFile });
        QTest::keyClick(grid, Qt::Key_Space);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(FHome.file("started.txt")), 5000);
        // With per-scale files the manager receives two arguments, D and the row number 1.
        QCOMPARE(FHome.read("started.txt"), FHome.file("plumgr.sh").toUtf8() + "\nD\n1\n");
        QVERIFY(UserDialogs::takeShown().isEmpty());
    }

    // The hotkey cell opens the hotkey editor, once a new key file is named in an empty cell too;
    // opening it again brings the same window to the front.
    void theHotkeyCellOpensTheEditor()
    {
        auto form = shownForm();
        QVERIFY(form);
        ScaleListGrid* grid = form->grid();
        grid->setFocus();
        grid->setPosition({ 1, ColHotkeyFile });
        // The name without extension gets .KEY added, and the editor opens on that file in the
        // work folder.
        UserDialogs::queueAnswer(QStringLiteral("keys"));
        QTest::keyClick(grid, Qt::Key_Space);
        QCOMPARE(form->scaleList().cell(1, ColHotkeyFile), QByteArray("keys.KEY"));
        TFrmHotKeySet* editor = form->hotkeyEditor();
        QVERIFY(editor);
        QTRY_VERIFY(editor->isVisible());
        QCOMPARE(editor->keyFile(), work("keys.KEY"));
        grid->activateWindow();
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Space);
        // A second Space reuses the open editor: the same pointer and a single editor child.
        QCOMPARE(form->hotkeyEditor(), editor);
        QCOMPARE(form->findChildren<TFrmHotKeySet*>().size(), 1);
        editor->close();
        QFile::remove(work("keys.KEY"));
        UserDialogs::takeShown();
    }

    // File -> Preferences... opens the dialog; OK stores the schedule and the tray hint shows
    // the new due time at once.
    void preferencesRecomputeTheSchedule()
    {
        auto form = shownForm();
        QVERIFY(form);
        QVERIFY(form->actions().Preferences->isEnabled());
        form->actions().Preferences->trigger();
        TPreferDlg* preferences = form->preferencesDialog();
        QTRY_VERIFY(preferences->isVisible());
        auto* job = preferences->findChild<QWidget*>(QStringLiteral("gbJob0"));
        // The first check box of job 0 turns the daily PLU download on, due at 23:59.
        job->findChildren<QCheckBox*>().first()->setChecked(true);
        job->findChild<QSpinBox*>(QStringLiteral("seHour"))->setValue(23);
        job->findChild<QSpinBox*>(QStringLiteral("seMinute"))->setValue(59);
        preferences->accept();
        QVERIFY(!preferences->isVisible());
        QVERIFY(IniFile(FHome.file("SYSTEM.CFG")).readBool("Schedule", "UseDailyDownloadPLU", false));
        // The tray hint starts with the next-download text and ends with the due time, seconds at
        // 00.
        QVERIFY2(form->tray()->hint().startsWith(GetLangText("sNextDownloadPLU")), qPrintable(form->tray()->hint()));
        QVERIFY2(form->tray()->hint().endsWith(QStringLiteral("23:59:00")), qPrintable(form->tray()->hint()));
        // Turns the schedule off again for later cases.
        IniFile(FHome.file("SYSTEM.CFG")).writeBool("Schedule", "UseDailyDownloadPLU", false);
    }

    void aMissingProgramIsTold()
    {
        auto form = shownForm();
        QVERIFY(form);
        // NIManager is hidden but still triggers; its program is not in the home, so a message
        // names it.
        form->actions().NIManager->trigger();
        const QStringList shown = UserDialogs::takeShown();
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown[0].contains(QStringLiteral("ZAD.exe does not exist")), qPrintable(shown[0]));
    }

    void anEmptyFileCellAsksForANewFile()
    {
        auto form = shownForm();
        QVERIFY(form);
        ScaleListGrid* grid = form->grid();
        grid->setFocus();
        grid->setPosition({ 5, ColPluFile });
        // The first name is refused for its slash and asked again; the second gets its extension
        // replaced by the column's .TXP.
        UserDialogs::queueAnswer(QStringLiteral("bad/name"));
        UserDialogs::queueAnswer(QStringLiteral("fresh.txt"));
        QTest::keyClick(grid, Qt::Key_Space);
        QCOMPARE(form->scaleList().cell(5, ColPluFile), QByteArray("fresh.TXP"));
        // The new file is created on disk and then selected in the file list.
        QVERIFY(QFileInfo::exists(work("fresh.TXP")));
        const QStringList shown = UserDialogs::takeShown();
        QCOMPARE(shown, (QStringList { "Please input a file name:", "Invalid file name!", "Please input a file name:" }));
        QCOMPARE(form->fileList()->selectedFile(), QStringLiteral("fresh.TXP"));
        QFile::remove(work("fresh.TXP"));
    }

    void columnWidthsAreKeptBetweenRuns()
    {
        // A stored 0 for index 6, the address column, is not applied, so the address keeps its
        // computed width, while 151 for index 7 is.
        FHome.write("GrdFieldcfg.cfg", "[TESSRA StringGrid]\r\nFerrumForm.StringGrid1[6]=0\r\nFerrumForm.StringGrid1[7]=151\r\n");
        auto form = shownForm();
        QVERIFY(form);
        QCOMPARE(form->grid()->columnWidth(ColLabelFormat1), 151);
        const int computedAddress = form->grid()->columnWidth(ColAddress);
        QVERIFY(computedAddress > 0);
        form->grid()->setColumnWidth(ColRemark, 99);

        answerExitConfirmation("btnCancel");
        // Cancel in the exit confirmation keeps the window open and writes no widths.
        QVERIFY(!form->close());
        QVERIFY(form->isVisible());
        QVERIFY(!FHome.read("GrdFieldcfg.cfg").contains("[5]"));

        answerExitConfirmation("btnOk");
        // OK closes and writes every column width, the computed address width and the unchanged
        // 151 included.
        QVERIFY(form->close());
        const IniFile widths(FHome.file("GrdFieldcfg.cfg"));
        QCOMPARE(widths.readInteger("TESSRA StringGrid", "FerrumForm.StringGrid1[5]", 0), 99);
        QCOMPARE(widths.readInteger("TESSRA StringGrid", "FerrumForm.StringGrid1[6]", 0), computedAddress);
        QCOMPARE(widths.readInteger("TESSRA StringGrid", "FerrumForm.StringGrid1[7]", 0), 151);
        QFile::remove(FHome.file("GrdFieldcfg.cfg"));
    }

    void minimiseKeepsTheProgramRunning()
    {
        auto form = shownForm();
        QVERIFY(form);
        // Minimized hides the window to the tray when a tray exists, else it minimises it.
        answerExitConfirmation("btnMinimized");
        QVERIFY(!form->close());
        if (FerrumTray::available())
            QVERIFY(!form->isVisible() && form->tray()->visible());
        else
            QTRY_VERIFY(form->isMinimized());
        form->tray()->Restore->trigger();
        QVERIFY(form->isVisible() && !form->isMinimized());
    }

    void theFontCommandStoresAndAppliesTheFont()
    {
        auto form = shownForm();
        QVERIFY(form);
        const int address = form->grid()->columnWidth(ColAddress);
        QFont chosen(QStringLiteral("DejaVu Serif"));
        chosen.setPointSize(16);
        // The larger font is expected to widen the address column as well.
        UserDialogs::queueAnswer(chosen);
        form->actions().Font->trigger();
        const IniFile settings(FHome.file("SYSTEM.CFG"));
        QCOMPARE(settings.readString("Font Option", "FontName"), QByteArray("DejaVu Serif"));
        QCOMPARE(settings.readInteger("Font Option", "FontSize", 0), 16);
        QCOMPARE(form->grid()->font().family(), QStringLiteral("DejaVu Serif"));
        QCOMPARE(form->fileList()->font().pointSize(), 16);
        QVERIFY(form->grid()->columnWidth(ColAddress) > address);

        // A later window starts with the stored font; a cancelled dialog changes nothing.
        form.reset();
        form = shownForm();
        QCOMPARE(form->grid()->font().pointSize(), 16);
        form->actions().Font->trigger();
        QCOMPARE(IniFile(FHome.file("SYSTEM.CFG")).readInteger("Font Option", "FontSize", 0), 16);
        IniFile(FHome.file("SYSTEM.CFG")).eraseKey("Font Option", "FontName");
        IniFile(FHome.file("SYSTEM.CFG")).eraseKey("Font Option", "FontSize");
    }

    void theSkinIsTiledBehindTheToolbars()
    {
        auto form = shownForm();
        QVERIFY(form);
        QVERIFY(form->actions().ChangeSkin->isEnabled());
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(QColor(10, 120, 200));
        QVERIFY(picture.save(FHome.file("blue.jpg"), "JPG"));
        UserDialogs::queueAnswer(FHome.file("blue.jpg"));
        // The chosen picture is copied to SKIN.JPG in the home, which a later window loads again.
        form->actions().ChangeSkin->trigger();
        QVERIFY(QFileInfo(FHome.file("SKIN.JPG")).isFile());
        const QBrush brush = form->actions().LinkBar->palette().brush(QPalette::Window);
        // The texture is the 40 by 30 picture repeated 13 times across and 15 down, 520 by 450.
        QCOMPARE(brush.texture().size(), QSize(40 * 13, 30 * 15));

        form.reset();
        form = shownForm();
        QCOMPARE(form->actions().MainBar->palette().brush(QPalette::Window).texture().size(), QSize(40 * 13, 30 * 15));
        QFile::remove(FHome.file("SKIN.JPG"));
    }

    void logsOpenWithTheDesktopsViewer()
    {
        auto form = shownForm();
        QVERIFY(form);
        UserDialogs::queueAnswer(work("old.LOG"));
        form->actions().ViewLogFile->trigger();
        QCOMPARE(FOpened, QStringList { work("old.LOG") });

        // The day's log is the one the runs write, named by the day of the runs' clock.
        form->statusText().setClock([] { return QDateTime(QDate(2026, 3, 4), QTime(23, 59, 59)); });
        const QString today = work(QStringLiteral("20260304.LOG"));
        FHome.write(QStringLiteral("work/") + QFileInfo(today).fileName(), "run\r\n");
        form->tray()->ViewLogFile->trigger();
        QCOMPARE(FOpened, (QStringList { work("old.LOG"), today }));
        // Only the file prompt of the first command was shown; the tray command opens without
        // asking.
        QCOMPARE(UserDialogs::takeShown().size(), 1);
        QFile::remove(today);
    }

    void aClickOnTheStatusBarShowsTheLineStatus()
    {
        auto form = shownForm();
        QVERIFY(form);
        // A click anywhere on the status bar opens the line status view, listing the one scale
        // address of the stored list.
        QTest::mouseClick(form->statusBar(), Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(form->lineStatusView()->isVisible());
        QCOMPARE(form->lineStatusView()->list()->topLevelItemCount(), 1);
        QCOMPARE(form->lineStatusView()->list()->topLevelItem(0)->text(0), QStringLiteral("10.0.0.2"));
        form->lineStatusView()->close();
    }
};

QTEST_MAIN(TestFerrumForm)
#include "tst_ferrumform.moc"
