/*
 * Tests translating a window's controls from a language file and setting its font from SYSTEM.CFG.
 * Form builds a main window with a control of each kind, named as the file's keys expect. Each
 * test writes a language file into the temporary home, builds a LanguageTable from it, applies it
 * and compares texts, tips, icons and fonts. init points the program folder at the home and resets
 * the code page before every test. cleanup drops the process-wide table that applyLanguageAll
 * sets, so no test sees another's language.
 */
#include "LanguageApply.h"
#include "TestFiles.h"

#include "config/CodePage.h"
#include "config/IniFile.h"
#include "config/LanguageTable.h"
#include "config/ProgramFolder.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

namespace {

// Creates a child of parent and sets its object name, which the language file's keys refer to.
template <typename T>
T* named(QWidget* parent, const char* name)
{
    auto* object = new T(parent);
    object->setObjectName(QString::fromLatin1(name));
    return object;
}

// The dialog every case translates: one control of each kind the translation knows.
struct Form {
    // Its object name SetFunForm matches the first section of kEnglishFile.
    QMainWindow window;
    QLabel* label;
    QLabel* twoLines;
    QLabel* untranslated;
    QCheckBox* emptyCheckBox;
    QCheckBox* checkBox;
    QPushButton* button;
    QLineEdit* edit;
    QGroupBox* group;
    QToolButton* toolButton;
    QToolButton* toolButtonWithoutPicture;
    QAction* actionWithTip;
    QAction* actionWithoutTip;
    QMenu* menu;
    QAction* menuItem;
    QTableWidget* table;
    QTreeWidget* tree;
    QTabWidget* tabs;
    QWidget* page;
    QLabel* internal;
    QDialog* childDialog;
    QLabel* childLabel;

    Form()
    {
        window.setObjectName(QStringLiteral("SetFunForm"));
        window.setWindowTitle(QStringLiteral("design caption"));
        auto* central = new QWidget(&window);
        window.setCentralWidget(central);
        label = named<QLabel>(central, "lblSleep");
        label->setText(QStringLiteral("design label"));
        twoLines = named<QLabel>(central, "lblTwoLines");
        twoLines->setText(QStringLiteral("one line"));
        untranslated = named<QLabel>(central, "lblNotInFile");
        untranslated->setText(QStringLiteral("as designed"));
        // No text is set here although the file has a caption for it; the tests check it stays
        // empty.
        emptyCheckBox = named<QCheckBox>(central, "ChkSYS_66_12");
        checkBox = named<QCheckBox>(central, "ChkPaperCoverPrn");
        checkBox->setText(QStringLiteral("design check"));
        button = named<QPushButton>(central, "btnOtherBarcodeSet");
        button->setText(QStringLiteral("design button"));
        button->setToolTip(QStringLiteral("design tip"));
        edit = named<QLineEdit>(central, "edtTicketAlign");
        edit->setText(QStringLiteral("0"));
        edit->setToolTip(QStringLiteral("design hint"));
        group = named<QGroupBox>(central, "GroupBox1");
        group->setTitle(QStringLiteral("design group"));
        toolButton = named<QToolButton>(central, "tbOpen");
        // No picture file exists for this name, so it must get no icon.
        toolButtonWithoutPicture = named<QToolButton>(central, "tbNoPicture");

        actionWithTip = new QAction(QStringLiteral("design action"), &window);
        actionWithTip->setObjectName(QStringLiteral("N1"));
        actionWithTip->setToolTip(QStringLiteral("design action tip"));
        // N2 has a Hint in the file but no tool tip of its own; the test expects its tip to show
        // the translated caption.
        actionWithoutTip = new QAction(QStringLiteral("&Plain..."), &window);
        actionWithoutTip->setObjectName(QStringLiteral("N2"));
        menu = named<QMenu>(&window, "mnuFile");
        menu->setTitle(QStringLiteral("design menu"));
        menuItem = menu->addAction(QStringLiteral("design item"));
        menuItem->setObjectName(QStringLiteral("NExitApp"));
        window.menuBar()->addMenu(menu);

        table = named<QTableWidget>(central, "cxGrid1");
        table->setColumnCount(3);
        table->setRowCount(1);
        for (int column = 0; column < 3; ++column)
            table->setHorizontalHeaderItem(column, new QTableWidgetItem(QStringLiteral("column %1").arg(column)));
        // Header items carry their key name in Qt::UserRole; the second name has no entry in the
        // file and the third item has no name, so both keep their design text.
        table->horizontalHeaderItem(0)->setData(Qt::UserRole, QStringLiteral("cxGrid1DBTableView1BarcordNo"));
        table->horizontalHeaderItem(1)->setData(Qt::UserRole, QStringLiteral("cxGrid1DBTableView1Missing"));
        table->setVerticalHeaderItem(0, new QTableWidgetItem(QStringLiteral("design row")));
        table->verticalHeaderItem(0)->setData(Qt::UserRole, QStringLiteral("edtRowPluName1"));
        tree = named<QTreeWidget>(central, "lstScales");
        tree->setColumnCount(2);
        tree->setHeaderLabels({ QStringLiteral("design ip"), QStringLiteral("design plu") });
        // Only column 1 of the tree header has a name, so column 0 keeps its design text.
        tree->headerItem()->setData(1, Qt::UserRole, QStringLiteral("colPlu"));

        tabs = named<QTabWidget>(central, "PageControl1");
        // The page has no parent until addTab takes it; its tab text is translated under the
        // page's name.
        page = named<QWidget>(nullptr, "TabProperty");
        tabs->addTab(page, QStringLiteral("design tab"));
        // The file lists qt_inner, yet this label must keep its text.
        internal = named<QLabel>(central, "qt_inner");
        internal->setText(QStringLiteral("inner"));

        // A child dialog of the window with its own section in the file; its label has the same
        // name as the window's label.
        childDialog = named<QDialog>(&window, "ChildDlg");
        childLabel = named<QLabel>(childDialog, "lblSleep");
        childLabel->setText(QStringLiteral("child design"));
    }
};

// Keys are objectName.Property under a section named after the top-level window; a line break is
// written as backslash-r backslash-n, which translation turns into a real CR LF.
const QByteArray kEnglishFile = "[SetFunForm]\r\n"
                                "Caption=Set function\r\n"
                                "lblSleep.Caption=Sleep time:\r\n"
                                "lblTwoLines.Caption=first\\r\\nsecond\r\n"
                                "ChkSYS_66_12.Caption=never shown\r\n"
                                "ChkPaperCoverPrn.Caption=Paper sensor\r\n"
                                "btnOtherBarcodeSet.Caption=Extended custom barcode\r\n"
                                "btnOtherBarcodeSet.Hint=Opens the extended barcodes\r\n"
                                "edtTicketAlign.Caption=1\r\n"
                                "edtTicketAlign.Hint=0:Left \\r\\n1:Middle \\r\\n2:Right\r\n"
                                "GroupBox1.Caption=&Port\r\n"
                                "tbOpen.Caption=Open\r\n"
                                "N1.Caption=Font...\r\n"
                                "N1.Hint=Font of the page\r\n"
                                "N2.Caption=Clear\r\n"
                                "N2.Hint=not applied\r\n"
                                "mnuFile.Caption=&File\r\n"
                                "NExitApp.Caption=Exit\r\n"
                                "cxGrid1DBTableView1BarcordNo.Caption=Barcode No.\r\n"
                                "edtRowPluName1.Properties.Caption=PLU name\r\n"
                                "colPlu.Caption=PLU\r\n"
                                "TabProperty.Caption=Properties\r\n"
                                "qt_inner.Caption=must not change\r\n"
                                "[ChildDlg]\r\n"
                                "lblSleep.Caption=child translated\r\n";

} // namespace

class TestApplyLanguage : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void translatesEveryKindOfControl();
    void leavesChildWindowsToThemselves();
    void emptyCaptionStaysEmpty();
    void escapedLineBreakShowsTwoLines();
    void chineseFile();
    void applyLanguageAll();
    void withoutLanguageNothingChanges();
    void translatingTwiceChangesNothing();

    void formFont_data();
    void formFont();

private:
    // One directory serves every test of this object, so files written by one test, such as the
    // language file and TBOPEN.BMP, are still there for the later ones.
    QTemporaryDir FHome;
};

void TestApplyLanguage::init()
{
    QVERIFY(FHome.isValid());
    // Every test starts with the program folder set to the temporary home and the code page that
    // chineseFile switches away from.
    ProgramFolder::resolve(FHome.path());
    CodePage::select({}, false);
}

void TestApplyLanguage::cleanup()
{
    // Clears the process-wide table set by applyLanguageAll, so later tests start without one.
    setProcessLanguage(nullptr);
}

void TestApplyLanguage::translatesEveryKindOfControl()
{
    const QString path = FHome.filePath(QStringLiteral("tessra_en.lng"));
    QVERIFY(writeFile(path, kEnglishFile));
    QImage picture(16, 16, QImage::Format_RGB32);
    picture.fill(Qt::red);
    // The picture is looked up as the button's name in upper case with a .BMP extension in the
    // program folder; only tbOpen gets one.
    QVERIFY(picture.save(FHome.filePath(QStringLiteral("TBOPEN.BMP")), "BMP"));

    Form form;
    const LanguageTable table(path, "_en");
    ApplyLanguage(&form.window, table);

    QCOMPARE(form.window.windowTitle(), QStringLiteral("Set function"));
    QCOMPARE(form.label->text(), QStringLiteral("Sleep time:"));
    QCOMPARE(form.untranslated->text(), QStringLiteral("as designed"));
    QCOMPARE(form.emptyCheckBox->text(), QString());
    QCOMPARE(form.checkBox->text(), QStringLiteral("Paper sensor"));
    QCOMPARE(form.button->text(), QStringLiteral("Extended custom barcode"));
    QCOMPARE(form.button->toolTip(), QStringLiteral("Opens the extended barcodes"));
    QCOMPARE(form.edit->text(), QStringLiteral("1"));
    // The escaped breaks in the Hint become real CR LF pairs.
    QCOMPARE(form.edit->toolTip(), QStringLiteral("0:Left \r\n1:Middle \r\n2:Right"));
    // The & is kept in the title as Qt's mnemonic marker.
    QCOMPARE(form.group->title(), QStringLiteral("&Port"));
    QVERIFY(!form.toolButton->icon().isNull());
    QVERIFY(form.toolButtonWithoutPicture->icon().isNull());
    // With a picture, the button shows no text although the file has a caption for it.
    QCOMPARE(form.toolButton->text(), QString());
    QCOMPARE(form.actionWithTip->text(), QStringLiteral("Font..."));
    QCOMPARE(form.actionWithTip->toolTip(), QStringLiteral("Font of the page"));
    QCOMPARE(form.actionWithoutTip->text(), QStringLiteral("Clear"));
    // N2's Hint from the file is not used; the tip shown is the translated text, which is what Qt
    // reports for an action with no tool tip set.
    QCOMPARE(form.actionWithoutTip->toolTip(), QStringLiteral("Clear"));
    QCOMPARE(form.menu->title(), QStringLiteral("&File"));
    QCOMPARE(form.menuItem->text(), QStringLiteral("Exit"));
    QCOMPARE(form.table->horizontalHeaderItem(0)->text(), QStringLiteral("Barcode No."));
    // Column 1's name is not in the file and column 2 has no name, so both keep their design text.
    QCOMPARE(form.table->horizontalHeaderItem(1)->text(), QStringLiteral("column 1"));
    QCOMPARE(form.table->horizontalHeaderItem(2)->text(), QStringLiteral("column 2"));
    QCOMPARE(form.table->verticalHeaderItem(0)->text(), QStringLiteral("PLU name"));
    QCOMPARE(form.tree->headerItem()->text(0), QStringLiteral("design ip"));
    QCOMPARE(form.tree->headerItem()->text(1), QStringLiteral("PLU"));
    QCOMPARE(form.tabs->tabText(0), QStringLiteral("Properties"));
    // Listed in the file under qt_inner, yet the label keeps its text.
    QCOMPARE(form.internal->text(), QStringLiteral("inner"));
}

void TestApplyLanguage::leavesChildWindowsToThemselves()
{
    const QString path = FHome.filePath(QStringLiteral("tessra_en.lng"));
    QVERIFY(writeFile(path, kEnglishFile));
    Form form;
    const LanguageTable table(path, "_en");
    ApplyLanguage(&form.window, table);
    // Translating the window does not reach into the child dialog; the dialog's own call then
    // translates it from its own section.
    QCOMPARE(form.childLabel->text(), QStringLiteral("child design"));
    ApplyLanguage(form.childDialog, table);
    QCOMPARE(form.childLabel->text(), QStringLiteral("child translated"));
}

void TestApplyLanguage::emptyCaptionStaysEmpty()
{
    const QString path = FHome.filePath(QStringLiteral("tessra_en.lng"));
    QVERIFY(writeFile(path, kEnglishFile));
    Form form;
    form.window.setWindowTitle(QString());
    ApplyLanguage(&form.window, LanguageTable(path, "_en"));
    // The file has a caption for the form, yet a title that was empty before translation stays
    // empty.
    QCOMPARE(form.window.windowTitle(), QString());
    QCOMPARE(form.emptyCheckBox->text(), QString());
}

void TestApplyLanguage::escapedLineBreakShowsTwoLines()
{
    const QString path = FHome.filePath(QStringLiteral("tessra_en.lng"));
    QVERIFY(writeFile(path, kEnglishFile));
    Form form;
    const int oneLineHeight = form.twoLines->sizeHint().height();
    ApplyLanguage(&form.window, LanguageTable(path, "_en"));
    QCOMPARE(form.twoLines->text(), QStringLiteral("first\r\nsecond"));
    // Measured against the height before translation: at least one and a half times that height
    // shows the text really takes two lines.
    QVERIFY(form.twoLines->sizeHint().height() >= oneLineHeight * 3 / 2);
}

void TestApplyLanguage::chineseFile()
{
    const QString path = FHome.filePath(QStringLiteral("tessra_cn.lng"));
    // The file is stored in GBK, so the Chinese code page must be selected before the table reads
    // it. It is switched back at the end, and init resets it anyway if a comparison fails first.
    QVERIFY(writeFile(path, "[SetFunForm]\r\nCaption=" + CodePage::textToGbk(u"功能设置") + "\r\nlblSleep.Caption="
                        + CodePage::textToGbk(u"休眠时间:") + "\r\n"));
    CodePage::select({}, true);
    Form form;
    ApplyLanguage(&form.window, LanguageTable(path, "_cn"));
    QCOMPARE(form.window.windowTitle(), QStringLiteral("功能设置"));
    QCOMPARE(form.label->text(), QStringLiteral("休眠时间:"));
    CodePage::select({}, false);
}

void TestApplyLanguage::applyLanguageAll()
{
    const QString path = FHome.filePath(QStringLiteral("tessra_en.lng"));
    QVERIFY(writeFile(path, kEnglishFile));
    // ApplyLanguageAll uses the table set for the process instead of one passed in.
    setProcessLanguage(std::make_shared<LanguageTable>(path, "_en"));
    Form form;
    QWidget other;
    // A top-level widget outside Form with the ChildDlg name; its label is translated too, so
    // matching goes by object name, not by which object was built as the dialog.
    other.setObjectName(QStringLiteral("ChildDlg"));
    auto* otherLabel = named<QLabel>(&other, "lblSleep");
    otherLabel->setText(QStringLiteral("design"));

    ApplyLanguageAll();
    QCOMPARE(form.label->text(), QStringLiteral("Sleep time:"));
    QCOMPARE(form.menuItem->text(), QStringLiteral("Exit"));
    QCOMPARE(form.childLabel->text(), QStringLiteral("child translated"));
    QCOMPARE(otherLabel->text(), QStringLiteral("child translated"));
}

void TestApplyLanguage::withoutLanguageNothingChanges()
{
    Form form;
    // No process language is set (cleanup clears it), so these calls must leave every text as
    // designed.
    ApplyLanguage(&form.window);
    ApplyLanguageAll();
    ApplyGridFilterTexts();
    QCOMPARE(form.window.windowTitle(), QStringLiteral("design caption"));
    QCOMPARE(form.label->text(), QStringLiteral("design label"));
}

void TestApplyLanguage::translatingTwiceChangesNothing()
{
    const QString path = FHome.filePath(QStringLiteral("tessra_en.lng"));
    QVERIFY(writeFile(path, kEnglishFile));
    Form form;
    const LanguageTable table(path, "_en");
    ApplyLanguage(&form.window, table);
    // A second pass over texts that are already translated must give the same result as the first.
    ApplyLanguage(&form.window, table);
    QCOMPARE(form.label->text(), QStringLiteral("Sleep time:"));
    QCOMPARE(form.actionWithoutTip->toolTip(), QStringLiteral("Clear"));
    QCOMPARE(form.tabs->tabText(0), QStringLiteral("Properties"));
}

void TestApplyLanguage::formFont_data()
{
    QTest::addColumn<QByteArray>("systemCfg");
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("pointSize");

    // Each row gives the SYSTEM.CFG content, the size passed in, and the family and point size the
    // button must end with; a negative point size means the size must stay as it was.
    QTest::newRow("defaults") << QByteArray() << 0 << QStringLiteral("Arial") << 9;
    QTest::newRow("stored size") << QByteArray("[Font Option]\r\nFontName=Tahoma\r\nFontSize=11\r\n") << 0
                                 << QStringLiteral("Tahoma") << 11;
    QTest::newRow("size wins") << QByteArray("[Font Option]\r\nFontName=Tahoma\r\nFontSize=11\r\n") << 12
                               << QStringLiteral("Tahoma") << 12;
    // A stored size of 0 is ignored: the family falls back to Arial and the size is left alone.
    QTest::newRow("stored size not positive") << QByteArray("[Font Option]\r\nFontSize=0\r\n") << 0 << QStringLiteral("Arial") << -2;
}

void TestApplyLanguage::formFont()
{
    QFETCH(QByteArray, systemCfg);
    QFETCH(int, size);
    QFETCH(QString, family);
    QFETCH(int, pointSize);

    const QString cfg = FHome.filePath(QStringLiteral("SYSTEM.CFG"));
    // Removed first because the file stays in the shared temporary home between rows, and the
    // defaults row needs it absent.
    QFile::remove(cfg);
    if (!systemCfg.isEmpty())
        QVERIFY(writeFile(cfg, systemCfg));

    Form form;
    QFont keptFont(QStringLiteral("Courier"), 21);
    // A "tag" of -1 exempts the label, so it must keep its Courier 21 font.
    form.label->setProperty("tag", -1);
    form.label->setFont(keptFont);
    const int unchangedSize = form.button->font().pointSize();

    ApplyFormFont(&form.window, size, IniFile(cfg));
    QCOMPARE(form.button->font().family(), family);
    QCOMPARE(form.button->font().pointSize(), pointSize < 0 ? unchangedSize : pointSize);
    QCOMPARE(form.edit->font().family(), family);
    QCOMPARE(form.label->font(), keptFont);
    // ApplyFormFont on the window must not reach the child dialog's label.
    QVERIFY(form.childLabel->font().family() != family);
}

// QTEST_MAIN provides the QApplication the widgets need.
QTEST_MAIN(TestApplyLanguage)
#include "tst_applylanguage.moc"
