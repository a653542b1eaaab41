// Takes the README's pictures: the main window on the demo list, the transfer status window
// after a network test of the simulated scales and after a download where one scale does not
// answer, the demo's broadcast to the scales on its serial line (the progress window while it
// sends, the broadcast log at its end), the groups of the set-function window and the extended
// custom barcodes. Run under a display of 1280x800 (scripts/screenshots
// starts one with Xvfb): tessra-screenshots OUTPUT-FOLDER HOME-FOLDER.

#include "app/TPreferDlg.h"
#include "hotkeys/TFrmHotKeySet.h"
#include "app/DemoSimulators.h"
#include "app/TFerrumForm.h"
#include "common/DesktopOpener.h"
#include "common/TextViewer.h"
#include "common/UserDialogs.h"
#include "function/TFrmOtherBarCodeSet.h"
#include "function/TSetFunForm.h"
#include "sales/SaleGrid.h"
#include "sales/TFrmSaleDetailReport.h"
#include "link/TCommDlg.h"
#include "link/TTestDlg.h"
#include "scalelist/ScaleListGrid.h"
#include "status/TProgressForm.h"
#include "status/TStatusForm.h"
#include "transfer/BroadcastDataDialog.h"
#include "transfer/DownloadDataDialog.h"

#include "app/DemoHome.h"
#include "app/DownloadOptionRules.h"
#include "app/Startup.h"
#include "config/LanguageTable.h"
#include "config/ProgramFolder.h"
#include "config/SystemSettings.h"
#include "sales/SaleGridModel.h"
#include "sales/SalesDatabase.h"
#include "function/BarcodeSetFile.h"
#include "link/SerialPortChoices.h"
#include "scalelist/ScaleListDocument.h"
#include "scalelist/ScaleListLayout.h"
#include "transfer/BroadcastChoice.h"
#include "workflow/WorkflowRunner.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QAction>
#include <cmath>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QApplication>
#include <QTableWidget>
#include <QDeadlineTimer>
#include <QDir>
#include <QPixmap>
#include <QScreen>
#include <QThread>
#include <QTimer>

#include <cstdio>

using namespace ScaleListLayout;

namespace {

constexpr QSize kWindowSize(1280, 800);

// Polls done() while pumping the event loop, so timers, queued signals and repaints keep running
// while the tool waits. It returns true as soon as done() holds and false once timeoutMs has
// passed. Each round handles events for at most 20 ms and then sleeps 10 ms, so a condition is
// seen late by up to about 30 ms.
bool waitFor(const std::function<bool()>& done, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    return true;
}

// The condition never holds, so this always waits the full 400 ms. That gives layouts, animations
// and repaints time to finish before a widget is grabbed.
void settle()
{
    waitFor([] { return false; }, 400);
}

// Closes a dialog with OK once it is up, after ticking the named options.
void acceptWhenShown(QDialog* dialog, const QStringList& ticked = {})
{
    // The timer is armed before the action that opens the dialog, so it fires 500 ms later from
    // within whatever event loop the dialog runs. Because the timer is parented to the dialog, it
    // is dropped if the dialog goes away first. Options are looked up by object name, and a name
    // with no matching check box is skipped silently.
    QTimer::singleShot(500, dialog, [dialog, ticked] {
        for (const QString& name : ticked) {
            if (auto* option = dialog->findChild<QCheckBox*>(name))
                option->setChecked(true);
        }
        dialog->accept();
    });
}

bool save(QWidget* window, const QString& path)
{
    // grab renders the widget itself rather than the screen, so the file has the widget's own size
    // whatever lies on top of it.
    const QPixmap picture = window->grab();
    if (!picture.save(path)) {
        std::fprintf(stderr, "tessra-screenshots: cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("wrote %s (%dx%d)\n", qPrintable(path), picture.width(), picture.height());
    return true;
}

// A day of a small shop in DB/TESSRA.db: sales of three scales, and tickets with GST.
void writeShopDay(const QString& programFolder, const QDate& day)
{
    const QString path = QDir(programFolder).filePath(QStringLiteral("DB/TESSRA.db"));
    SalesDatabase { path };
    // The file is opened without a create flag, so it must exist by this point; SQLiteCpp throws
    // otherwise.
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE);
    SQLite::Statement sale(db, "insert into Sales(ScaleId,User,Lfcode,PluName,UnitPrice,WeightUnit,TotalPrice,Weight,Saletime,rebate,quantity,Clerk) "
                               "values(?,0,?,?,?,?,?,?,?,0,1,?)");
    const char* scales[] = { "192.168.0.2", "192.168.0.3", "192.168.0.4" };
    const char* names[] = { "Apples", "Pears", "Salmon", "Cheese", "Ham", "Grapes" };
    const double prices[] = { 2.49, 3.10, 24.90, 18.50, 15.20, 5.99 };
    // Writes 36 sales, one per scale in turn. Since 7 leaves 1 over 6, plu equals i % 6. Worked
    // example for i=8: Salmon, code 103, weight 0.25+8*0.115=1.17, total
    // round(1.17*24.90*100)/100=29.13, time 08:05 plus 6488 s = 09:53:08. Clerks cycle through 1
    // to 4.
    for (int i = 0; i < 36; ++i) {
        const int plu = (i * 7) % 6;
        const double weight = 0.25 + (i % 9) * 0.115;
        const QByteArray time = QDateTime(day, QTime(8, 5).addSecs(i * 811)).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toLatin1();
        sale.bind(1, scales[i % 3]);
        sale.bind(2, plu + 101);
        sale.bind(3, names[plu]);
        sale.bind(4, prices[plu]);
        sale.bind(5, 4);
        sale.bind(6, std::round(weight * prices[plu] * 100) / 100);
        sale.bind(7, weight);
        sale.bind(8, time.toStdString());
        sale.bind(9, 1 + i % 4);
        sale.exec();
        sale.reset();
    }
    SQLite::Statement ticket(db, "insert into SalesMaster(ScaleIp,TickNo,Saletime,TotalMoney,CGSTMoney,SGSTMoney,RoundingMoney,Weight) "
                                 "values(?,?,?,?,?,?,?,?)");
    // Writes 12 tickets. The tax is 4.5% of the total rounded to cents and is written to both CGST
    // and SGST. For i=2 the total is 20.00 and each tax is 0.90, with time 09:00 plus 3826 s =
    // 10:03:46. The ticket number is the time as yyyyMMddHHmmss followed by i+1 padded to five
    // digits, here 00003. Every third ticket rounds by -0.02 and the others by 0.01.
    for (int i = 0; i < 12; ++i) {
        const QDateTime when(day, QTime(9, 0).addSecs(i * 1913));
        const double total = 12.5 + i * 3.75;
        const double tax = std::round(total * 4.5) / 100;
        ticket.bind(1, scales[i % 3]);
        ticket.bind(2, (when.toString(QStringLiteral("yyyyMMddHHmmss")) + QString::number(i + 1).rightJustified(5, QLatin1Char('0'))).toStdString());
        ticket.bind(3, when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString());
        ticket.bind(4, total);
        ticket.bind(5, tax);
        ticket.bind(6, tax);
        ticket.bind(7, i % 3 == 0 ? -0.02 : 0.01);
        ticket.bind(8, 0.5 + i * 0.25);
        ticket.exec();
        ticket.reset();
    }
}

// The standard detail view grouped by scale with one group opened, and the GST total view.
bool saveSalePictures(const QString& programFolder, const QDir& output)
{
    const QDate today = QDate::currentDate();
    writeShopDay(programFolder, today);
    {
        TFrmSaleDetailReport view(SaleView::Standard, programFolder);
        view.model()->waitForTotals();
        // Groups by scale by emitting the signal a column drop onto the group box gives, with the
        // index of ScaleId in the standard view. The view then expands the second top-level group
        // and makes its third child row, column 1, current.
        emit view.grid()->groupBox()->columnDropped(saleView(SaleView::Standard).indexOf("ScaleId"));
        view.grid()->view()->expand(view.model()->index(1, 0));
        view.grid()->view()->setCurrentIndex(view.model()->index(2, 1, view.model()->index(1, 0)));
        view.setGeometry(QRect(QPoint(0, 0), QSize(1180, 640)));
        view.show();
        settle();
        if (!save(&view, output.filePath(QStringLiteral("sales-grouped.png"))))
            return false;
    }
    TFrmSaleDetailReport gst(SaleView::GstTotal, programFolder);
    gst.model()->waitForTotals();
    gst.setGeometry(QRect(QPoint(0, 0), QSize(1180, 480)));
    gst.show();
    settle();
    return save(&gst, output.filePath(QStringLiteral("sales-gst-total.png")));
}

// The set-function window scrolled to its first group and to its end, with a custom barcode chosen as an
// operator would, and the extended custom barcodes of a shop.
bool saveFunctionPictures(TSetFunForm* form, const QDir& output)
{
    form->prepare(true);
    // Six custom barcode elements, each given as an element id and a length. Each element list is
    // set by item data. activated is emitted by hand because setCurrentIndex alone never emits it.
    // An id that is not found gives index -1, which clears the list. The length is set only while
    // the length box is visible.
    const struct {
        int id;
        int length;
    } barcode[] = { { 10, 2 }, { 2, 2 }, { 3, 5 }, { 1, 5 }, { 7, 1 }, { 14, 0 } };
    for (int i = 0; i < 6; ++i) {
        QComboBox* list = form->elementList(i);
        const int index = list->findData(barcode[i].id);
        list->setCurrentIndex(index);
        emit list->activated(index);
        if (form->lengthBox()->isVisibleTo(form))
            form->lengthBox()->setValue(barcode[i].length);
    }
    form->selectPosition(3);
    form->fitInto(QRect(QPoint(0, 0), kWindowSize));
    form->move(0, 0);
    form->show();
    settle();
    const struct {
        int group;
        const char* file;
    } pictures[] = { { 0, "setfun-basic.png" }, { 3, "setfun-barcode.png" } };
    // The scroll bar value becomes the group's top offset inside the content widget, which puts
    // the group at the top of the view. QScrollBar clamps the value to its range, so a group near
    // the end shows the end of the form.
    for (const auto& picture : pictures) {
        QScrollArea* scroll = form->scrollArea();
        scroll->verticalScrollBar()->setValue(form->group(picture.group)->mapTo(scroll->widget(), QPoint(0, 0)).y());
        settle();
        if (!save(form, output.filePath(QString::fromLatin1(picture.file))))
            return false;
    }

    // Indexing [0] to [2] needs completed to return at least three records. The first three are
    // replaced, the file is saved, and loadTable reads it back into the dialog. Both dialogs are
    // rejected afterwards, and the result of save alone is returned.
    QList<ExtendedBarcodeRecord> records = ExtendedBarcodes::completed({});
    records[0] = { 101, 13, "21IIIIIPPPPPC", 0 };
    records[1] = { 102, 13, "20LLLLLWWWWWC", 3 };
    records[2] = { 103, 18, "22DDIIIIIIIICPPPPP", 0 };
    QString error;
    if (!BarcodeSetFile::save(BarcodeSetFile::path(systemSettings().ProgramFolder), records, &error)) {
        std::fprintf(stderr, "tessra-screenshots: %s\n", qPrintable(error));
        return false;
    }
    TFrmOtherBarCodeSet* barcodes = form->extendedBarcodes();
    if (!barcodes->loadTable())
        return false;
    barcodes->move(40, 40);
    barcodes->show();
    settle();
    const bool saved = save(barcodes, output.filePath(QStringLiteral("extended-barcodes.png")));
    barcodes->reject();
    form->reject();
    settle();
    return saved;
}

// The hotkey editor on the demo's PLU file laid out automatically, and every tab of the
// preferences.
bool saveHotkeyAndPreferencePictures(TFerrumForm& window, const QDir& output)
{
    const QDir work(window.workDirectory());
    // Row 1's hotkey-file cell is set to DEMO.KEY before the editor opens that file from the work
    // directory.
    window.scaleList().setCell(1, ColHotkeyFile, "DEMO.KEY");
    window.openHotkeyEditor(1, work.filePath(QStringLiteral("DEMO.KEY")));
    TFrmHotKeySet* editor = window.hotkeyEditor();
    editor->showNormal();
    editor->setGeometry(QRect(QPoint(0, 0), kWindowSize));
    editor->autoLayout();
    editor->clickKey(2);
    editor->ctrlClickKey(5);
    editor->setUseSecond(true);
    editor->choosePlu(1, 6);
    editor->clickKey(16);
    editor->shiftClickKey(19);
    settle();
    if (!save(editor, output.filePath(QStringLiteral("hotkey-editor.png"))))
        return false;
    editor->close();

    window.openPreferences(TPreferDlg::General);
    TPreferDlg* preferences = window.preferencesDialog();
    const struct {
        TPreferDlg::Tab tab;
        const char* file;
    } tabs[] = { { TPreferDlg::General, "preferences-general.png" }, { TPreferDlg::WeightUnit, "preferences-weight-unit.png" },
                 { TPreferDlg::ScaleFonts, "preferences-scale-fonts.png" }, { TPreferDlg::Schedule, "preferences-schedule.png" },
                 { TPreferDlg::TcpIp, "preferences-tcpip.png" }, { TPreferDlg::Ftp, "preferences-ftp.png" },
                 { TPreferDlg::ExternalProgram, "preferences-external-program.png" } };
    // Every tab is shot at the same 640x480.
    preferences->resize(640, 480);
    for (const auto& picture : tabs) {
        preferences->showTab(picture.tab);
        settle();
        if (!save(preferences, output.filePath(QString::fromLatin1(picture.file))))
            return false;
    }
    preferences->reject();
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("TESSRA"));
    QApplication::setApplicationVersion(QStringLiteral(TESSRA_VERSION));
    const QStringList arguments = QApplication::arguments();
    // Exactly two arguments are accepted. The tool exits with 2 on a usage error and with 1 on any
    // later failure of a picture the README uses.
    if (arguments.size() != 3) {
        std::fprintf(stderr, "usage: tessra-screenshots OUTPUT-FOLDER HOME-FOLDER\n");
        return 2;
    }
    const QDir output(arguments.at(1));
    const QString folder = ProgramFolder::resolve(arguments.at(2));
    QString error;
    if (!DemoHome::prepare(folder, &error)) {
        std::fprintf(stderr, "tessra-screenshots: %s\n", qPrintable(error));
        return 1;
    }
    startProgram(folder);

    DemoSimulators simulators(folder);
    // start failing short-circuits the wait. Otherwise every simulated scale must report ready
    // within 10 s.
    if (!simulators.start() || !waitFor([&] { return simulators.readyCount() == simulators.count(); }, 10000)) {
        std::fprintf(stderr, "tessra-screenshots: the simulated scales did not start\n");
        return 1;
    }

    TFerrumForm window({ QString(), StartupReport() });
    window.resize(kWindowSize);
    window.move(0, 0);
    window.show();
    settle();
    window.grid()->setPosition({ 3, 4 });
    // The result is ignored, so the picture is taken even if the online text never appears within
    // 5 s.
    waitFor([&] { return window.onlineText().endsWith(QStringLiteral("online")); }, 5000);
    settle();
    if (!save(&window, output.filePath(QStringLiteral("main-window.png"))))
        return 1;

    // The report a network test hands over is not opened here.
    QString report;
    // The handler only records the report path instead of opening it, and returning true reports
    // success. The test counts as finished once a path has arrived and the runner is idle.
    DesktopOpener::setHandler([&report](const QString& path) {
        report = path;
        return true;
    });
    window.actions().TestNetwork->trigger();
    if (!waitFor([&] { return !report.isEmpty() && !window.runner().isBusy(); }, 30000)) {
        std::fprintf(stderr, "tessra-screenshots: the network test did not finish\n");
        return 1;
    }
    TStatusForm* status = window.statusForm();
    status->setGeometry(QRect(QPoint(0, 0), kWindowSize));
    // Selects row 0, column 1 and scrolls to the top so that the picture starts at the first row.
    status->grid()->setCurrentCell(0, 1);
    status->grid()->scrollToTop();
    settle();
    if (!save(status, output.filePath(QStringLiteral("network-test.png"))))
        return 1;
    status->close();
    settle();

    // A download to the demo list with one more scale that does not answer: the status window
    // at the end shows that row, the summary line and Close.
    window.scaleList().setCell(5, ColSelectionMark, "Y");
    window.scaleList().setCell(5, ColLabelScale, "Spare");
    window.scaleList().setCell(5, ColAddress, "127.0.0.9");
    acceptWhenShown(window.downloadDialog());
    window.actions().DownloadData->trigger();
    // runOver is awaited as well as an idle runner, because the summary line and Close appear only
    // once the status window has been told the run is over.
    if (!waitFor([&] { return !window.runner().isBusy() && status->runOver(); }, 120000)) {
        std::fprintf(stderr, "tessra-screenshots: the download did not finish\n");
        return 1;
    }
    status->setGeometry(QRect(QPoint(0, 0), kWindowSize));
    settle();
    if (!save(status, output.filePath(QStringLiteral("download-failed-scale.png"))))
        return 1;
    status->close();
    settle();

    // The broadcast to the serial line's scales: their list, the dialog, the question, the
    // progress window while it sends, and the log it hands over at the end (shown in the
    // program's own viewer here).
    if (!window.document().Open(QDir(window.workDirectory()).filePath(QString::fromLatin1(DemoHome::SerialListFile)))) {
        std::fprintf(stderr, "tessra-screenshots: %s\n", qPrintable(window.document().lastError().text()));
        return 1;
    }
    // The handler returns false, so the log is not handed to the desktop. Scripted dialogs answer
    // the broadcast's question from the single queued answer, true.
    DesktopOpener::setHandler([](const QString&) { return false; });
    UserDialogs::setScripted(true);
    UserDialogs::queueAnswer(true);
    TProgressForm* progress = window.progressForm();
    progress->move(360, 300);
    // cbLabelD0 is the object name of the dialog's Label-D0 option, so that option is ticked
    // before OK.
    acceptWhenShown(window.broadcastDialog(), { QStringLiteral("cbLabelD0") });
    window.actions().BroadcastData->trigger();
    const QString sending = GetLangText("sBroadcasting");
    // The picture is taken mid-send: the window is visible, its status text starts with the
    // localised broadcasting text, and its current text reads at least 20. toInt gives 0 for text
    // that is not a number, so the wait simply goes on.
    if (!waitFor([&] { return progress->isVisible() && progress->statusText().startsWith(sending) && progress->currentText().toInt() >= 20; },
                 60000)) {
        std::fprintf(stderr, "tessra-screenshots: the broadcast did not start\n");
        return 1;
    }
    if (!save(progress, output.filePath(QStringLiteral("broadcast-progress.png"))))
        return 1;
    TextViewer* log = nullptr;
    // Each round scans the top-level widgets for a visible TextViewer, with the last match
    // winning. The wait ends only when one has been found and the runner is idle.
    if (!waitFor([&] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                if (auto* viewer = qobject_cast<TextViewer*>(top); viewer && viewer->isVisible())
                    log = viewer;
            }
            return log && !window.runner().isBusy();
        }, 120000)) {
        std::fprintf(stderr, "tessra-screenshots: the broadcast did not finish\n");
        return 1;
    }
    log->setGeometry(QRect(0, 0, 820, 560));
    settle();
    if (!save(log, output.filePath(QStringLiteral("broadcast-log.png"))))
        return 1;
    log->close();
    // Restores unscripted dialogs and an empty opener handler before the dialog checks.
    UserDialogs::setScripted(false);
    DesktopOpener::setHandler({});

    // Pictures of dialogs, for checking their layout (not shown in the README).
    TCommDlg* comm = window.commDialog();
    comm->load(SerialPortChoices::systemPorts());
    comm->show();
    settle();
    save(comm, output.filePath(QStringLiteral("check-comm-dialog.png")));
    comm->hide();
    const SystemSettings& settings = systemSettings();
    DownloadDataDialog* download = window.downloadDialog();
    // The download options are worked out from the language code, the area and the scale kind of
    // the last run.
    download->load(DownloadOptionRules::of(settings.LanguageCode, settings.Area, window.runner().lastCapabilities().scaleKind, false));
    download->show();
    settle();
    save(download, output.filePath(QStringLiteral("check-download-dialog.png")));
    download->hide();
    BroadcastDataDialog* broadcast = window.broadcastDialog();
    // The broadcast dialog starts from the files of the first selected row of the current list.
    broadcast->load(BroadcastChoice::withFilesOfFirstSelectedRow(window.document().snapshot()), settings.LanguageCode, window.workDirectory());
    broadcast->show();
    settle();
    save(broadcast, output.filePath(QStringLiteral("check-broadcast-dialog.png")));
    broadcast->hide();
    TTestDlg* cycle = window.cycleTestDialog();
    cycle->showFor(window.document().snapshot());
    waitFor([&] { return cycle->slotState(3) != QChar(); }, 10000);
    settle();
    save(cycle, output.filePath(QStringLiteral("check-cycle-test.png")));
    cycle->reject();
    settle();

    // The hotkey and preference pictures come first and the sales pictures last. Any failure here
    // ends with exit code 1.
    if (!saveHotkeyAndPreferencePictures(window, output))
        return 1;
    if (!saveFunctionPictures(window.setFunctionForm(), output))
        return 1;
    if (!saveSalePictures(window.programFolder(), output))
        return 1;
    return 0;
}
