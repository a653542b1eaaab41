/*
 * Tests the sale detail windows, the main form's sale menu actions and the calibration reminder on
 * one temporary home. initTestCase writes a SYSTEM.CFG whose WorkDir is "work", loads system
 * settings and fills DB/TESSRA.db with three sale rows once for all tests. Scripted UserDialogs
 * records messages, and a DesktopOpener handler records paths instead of opening them; init clears
 * both records before each test. Modal dialogs are driven by whenDialogShows, which polls from a
 * timer because exec keeps the test's own code from running until the dialog closes.
 */
#include "../core/sales/SalesFixture.h"

#include "app/TFerrumForm.h"
#include "common/DesktopOpener.h"
#include "common/UserDialogs.h"
#include "config/IniFile.h"
#include "config/SystemSettings.h"
#include "config/TConfig.h"
#include "sales/SaleGrid.h"
#include "sales/SaleGridModel.h"
#include "sales/SaleReportPanel.h"
#include "sales/TFrmGridFieldSet.h"
#include "sales/TFrmSaleDetailReport.h"
#include "sales/TFrmWeightCalibrationRemindSet.h"

#include "TempHome.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <functional>

namespace {

// window() queries midnight to 23:59:59 of this day, and the calibration reminder is built with
// it, proposing a date six months on.
const QDate Day(2024, 3, 15);

// Two rows share the first scale and one sits on the second, so grouping by scale gives two
// groups. Fields not set here keep the SaleFixtureRow defaults, which the sums checked in
// groupsByADroppedColumnWithSums depend on.
QList<SaleFixtureRow> twoScales()
{
    QList<SaleFixtureRow> rows(3);
    rows[0].scale = "192.168.0.2";
    rows[1].scale = "192.168.0.2";
    rows[1].lfcode = 2;
    rows[1].weight = 0.5;
    rows[1].total = 1.25;
    rows[2].scale = "192.168.0.3";
    rows[2].packWeight = 0.0; // abnormal in the Kestrel view
    return rows;
}

} // namespace

// The sale windows on a home of their own with a small sales database.
class TestSaleViewWindows : public QObject
{
    Q_OBJECT

private:
    // One home for the whole class, set up in initTestCase and reused by every test.
    TempHome FHome;
    // Paths handed to the desktop opener handler, in call order.
    QStringList FOpened;

    // Acts on the modal dialog of that name once it is up.
    void whenDialogShows(const QString& name, std::function<void(QDialog*)> act)
    {
        // The timer is parented to the test object and fires every 10 ms until the named dialog is
        // the active modal widget; other modal dialogs are ignored.
        auto* timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [timer, name, act] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog || dialog->objectName() != name)
                return;
            timer->stop();
            timer->deleteLater();
            // act runs inside the dialog's event loop, so it must close the dialog or the
            // triggering call never returns.
            act(dialog);
        });
        timer->start(10);
    }

    // The footer sums are read right after this returns, so it waits for the model's totals before
    // handing over the form.
    std::unique_ptr<TFrmSaleDetailReport> window(SaleView view)
    {
        auto form = std::make_unique<TFrmSaleDetailReport>(view, FHome.path());
        form->setPeriod(QDateTime(Day, QTime(0, 0)), QDateTime(Day, QTime(23, 59, 59)));
        form->query();
        form->model()->waitForTotals();
        return form;
    }

private slots:
    void initTestCase()
    {
        // WorkDir is relative and the folder is created, since the sale report panel later looks
        // for salelist.txt there.
        FHome.write("SYSTEM.CFG", "[TESSRA]\r\nWorkDir=work\r\n");
        QDir(FHome.path()).mkpath(QStringLiteral("work"));
        LoadSystemSettings(FHome.path());
        insertSales(FHome.file(QStringLiteral("DB/TESSRA.db")), twoScales());
        UserDialogs::setScripted(true);
        // Returning true reports the open as successful, so code under test goes on as if a viewer
        // started.
        DesktopOpener::setHandler([this](const QString& path) {
            FOpened.append(path);
            return true;
        });
    }

    void init()
    {
        // Drops messages left from an earlier test so each comparison sees only its own.
        UserDialogs::takeShown();
        FOpened.clear();
    }

    void groupsByADroppedColumnWithSums()
    {
        auto form = window(SaleView::Standard);
        SaleGridModel* model = form->model();
        QCOMPARE(model->rowCount(), 3);
        auto* hint = form->grid()->groupBox()->findChild<QLabel*>();
        QVERIFY(hint);
        QCOMPARE(hint->text(), QStringLiteral("Drag a column header here to group by that column"));
        const SaleViewDefinition& view = saleView(SaleView::Standard);
        // Emitting columnDropped stands in for dragging a header. Grid columns are view indices
        // plus 1 because column 0 is the row indicator, hence every "+ 1" below.
        emit form->grid()->groupBox()->columnDropped(view.indexOf("ScaleId"));
        QCOMPARE(model->grouping(), QList<int> { view.indexOf("ScaleId") });
        QVERIFY(hint->isHidden());
        // Three rows over two scales collapse to two group rows.
        QCOMPARE(model->rowCount(), 2);
        // The first group's row carries the sum of its members' TotalPrice, 3.75.
        QCOMPARE(model->index(0, view.indexOf("TotalPrice") + 1).data().toString(), QStringLiteral("3.75"));
        auto* footer = form->grid()->findChild<QTreeWidget*>(QStringLiteral("footer"));
        QVERIFY(footer);
        QCOMPARE(footer->topLevelItem(0)->text(view.indexOf("Weight") + 1), QStringLiteral("2.500"));
        // Under ScaleId the footer shows the row count, 3, while under Weight it shows the sum.
        QCOMPARE(footer->topLevelItem(0)->text(view.indexOf("ScaleId") + 1), QStringLiteral("3"));
        // The ID is hidden as designed, the row indicator shown.
        QVERIFY(form->grid()->view()->isColumnHidden(view.indexOf("ID") + 1));
        QVERIFY(!form->grid()->view()->isColumnHidden(0));

        // group0 is the button for the first grouped column; clicking it restores the flat three
        // rows.
        auto* remove = form->grid()->groupBox()->findChild<QPushButton*>(QStringLiteral("group0"));
        QVERIFY(remove);
        remove->click();
        QVERIFY(model->grouping().isEmpty());
        QCOMPARE(model->rowCount(), 3);
    }

    void columnChoiceStaysWithItsView()
    {
        const SaleViewDefinition& view = saleView(SaleView::Standard);
        const int weight = view.indexOf("Weight") + 1;
        {
            auto form = window(SaleView::Standard);
            // Unticks Weight and clicks Button1 to accept; the check inside runs while the dialog
            // is up.
            whenDialogShows(QStringLiteral("FrmGridFieldSet"), [](QDialog* dialog) {
                auto* list = dialog->findChild<QListWidget*>();
                for (int row = 0; row < list->count(); ++row)
                    if (list->item(row)->text() == QLatin1String("Weight"))
                        list->item(row)->setCheckState(Qt::Unchecked);
                // "User" is never offered.
                QVERIFY(list->findItems(QStringLiteral("User"), Qt::MatchExactly).isEmpty());
                dialog->findChild<QPushButton*>(QStringLiteral("Button1"))->click();
            });
            form->findChild<QPushButton*>(QStringLiteral("btnFieldSet"))->click();
            QVERIFY(form->grid()->view()->isColumnHidden(weight));
        }
        // A fresh window of the same view still hides Weight, so the choice is persisted; the
        // other view keeps its own.
        QVERIFY(window(SaleView::Standard)->grid()->view()->isColumnHidden(weight));
        QVERIFY(!window(SaleView::Singapore)->grid()->view()->isColumnHidden(saleView(SaleView::Singapore).indexOf("Weight") + 1));
        // Erases the stored choice so later tests open Standard with Weight visible.
        IniFile(FHome.file(QStringLiteral("GrdFieldcfg.cfg"))).eraseKey("FrmSaleDetailReport", "cxGrid1DBBandedTableView1Weight.Visible");
    }

    void kestrelStatusShownForExport()
    {
        auto form = window(SaleView::Kestrel);
        const SaleViewDefinition& view = saleView(SaleView::Kestrel);
        const int status = view.indexOf("Status") + 1;
        // Status starts hidden in this view, which also has no LFCode1Ed field.
        QVERIFY(form->grid()->view()->isColumnHidden(status));
        QVERIFY(form->findChild<QLineEdit*>(QStringLiteral("LFCode1Ed")) == nullptr);
        const QString path = FHome.file(QStringLiteral("kestrel.txt"));
        // The export writes Status even though it is hidden, and leaves it hidden afterwards.
        QVERIFY(form->exportTo(path));
        QVERIFY(form->grid()->view()->isColumnHidden(status));
        const QList<QByteArray> lines = FHome.read(QStringLiteral("kestrel.txt")).split('\n');
        QVERIFY(lines.first().contains("\tStatus"));
        // The third data row is the one with packWeight 0; with no language file the word may
        // appear as its key or its text.
        QVERIFY(lines.at(3).contains("\tsAbnormal") || lines.at(3).contains("\tAbnormal"));
        // CheckBox1 is what reveals the Status column.
        form->findChild<QCheckBox*>(QStringLiteral("CheckBox1"))->setChecked(true);
        QVERIFY(!form->grid()->view()->isColumnHidden(status));
    }

    void menuOpensTheViewOfTheCustomerSetting_data()
    {
        QTest::addColumn<QByteArray>("company");
        QTest::addColumn<QString>("detail");
        // Rows map a company ID to the object names of the dialogs the detail and report actions
        // open.
        QTest::addColumn<QString>("report"); // empty: the selection panel
        QTest::newRow("standard") << QByteArray("") << QStringLiteral("FrmSaleDetailReport") << QString();
        QTest::newRow("kestrel") << QByteArray("KESTREL") << QStringLiteral("FrmKestrelSaleDetailReportForm") << QString();
        QTest::newRow("singapore") << QByteArray("SINGAPORE") << QStringLiteral("FrmSingaporeSaleDetailReport")
                                   << QStringLiteral("FrmSingaporeSaleGSTTotalReport");
    }

    void menuOpensTheViewOfTheCustomerSetting()
    {
        QFETCH(QByteArray, company);
        QFETCH(QString, detail);
        QFETCH(QString, report);
        // The company ID is set on the global config before the form is built and reset to empty
        // at the end for the other tests.
        GetConfig().SetCompanyID(company);
        TFerrumForm form(TFerrumForm::Options {});
        QVERIFY(form.actions().SaleDetail->isEnabled());
        QVERIFY(form.actions().SaleReport->isEnabled());
        QString opened;
        // The callback rejects the dialog so that trigger returns and the name can be compared.
        whenDialogShows(detail, [&opened](QDialog* dialog) {
            opened = dialog->objectName();
            dialog->reject();
        });
        form.actions().SaleDetail->trigger();
        QCOMPARE(opened, detail);
        if (report.isEmpty()) {
            form.actions().SaleReport->trigger();
            QVERIFY(form.saleReportPanel()->isVisibleTo(&form));
        } else {
            opened.clear();
            whenDialogShows(report, [&opened](QDialog* dialog) {
                opened = dialog->objectName();
                dialog->reject();
            });
            form.actions().SaleReport->trigger();
            QCOMPARE(opened, report);
        }
        GetConfig().SetCompanyID("");
    }

    void saleReportPanelWritesAndOpensTheReport()
    {
        TFerrumForm form(TFerrumForm::Options {});
        SaleReportPanel* panel = form.saleReportPanel();
        form.actions().SaleReport->trigger();
        // Without work/salelist.txt, run fails with a message, writes no SalesR1.txt and leaves
        // the panel open.
        QVERIFY(!panel->run()); // no salelist.txt yet
        QCOMPARE(UserDialogs::takeShown(), QStringList { QStringLiteral("The account file salelist.txt does not exist!") });
        QVERIFY(!QFile::exists(FHome.file(QStringLiteral("SalesR1.txt"))));
        QVERIFY(panel->isVisibleTo(&form));

        FHome.write("work/salelist.txt", "header\r\n");
        // With the list present, run writes SalesR1.txt in the home, hands it to the desktop
        // opener and hides the panel.
        QVERIFY(panel->run());
        QCOMPARE(FOpened, QStringList { FHome.file(QStringLiteral("SalesR1.txt")) });
        QVERIFY(FHome.read(QStringLiteral("SalesR1.txt")).startsWith("Sale report\r\nScale No: \r\n"));
        QVERIFY(!panel->isVisibleTo(&form));
        // Removed so a later panel run starts without the list again.
        QFile::remove(FHome.file(QStringLiteral("work/salelist.txt")));
    }

    void calibrationReminderKeepsTheChosenDate()
    {
        TFrmWeightCalibrationRemindSet dialog(FHome.path(), Day);
        QCOMPARE(dialog.nextDate()->date(), QDate(2024, 9, 15));
        dialog.nextDate()->setDate(QDate(2024, 10, 1));
        dialog.findChild<QPushButton*>(QStringLiteral("Button1"))->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // The chosen date is stored in ISO form with a CRLF, and the file is removed so later
        // tests start without it.
        QCOMPARE(FHome.read(QStringLiteral("DB/CalibtrationRemind.dat")), QByteArray("2024-10-01\r\n"));
        QFile::remove(FHome.file(QStringLiteral("DB/CalibtrationRemind.dat")));
    }
};

QTEST_MAIN(TestSaleViewWindows)
#include "tst_saleviewwindows.moc"
