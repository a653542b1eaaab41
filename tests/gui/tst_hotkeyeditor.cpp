#include "hotkeys/TFrmHotKeySet.h"
#include "hotkeys/TFrmSelectPlu.h"
#include "hotkeys/TRDPluKeySet.h"

#include "common/UserDialogs.h"

#include "hotkeys/HotkeyLayoutFile.h"

#include "TempHome.h"
#include "TestImageSettings.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPrinter>
#include <QTableWidget>
#include <QTest>

// The hotkey editor window offscreen: the mouse and keyboard gestures select keys, Save writes
// the row's key file, a layout file goes out and comes back the same, and the property panel
// puts PLUs on every selected key.
class TestHotkeyEditor : public QObject
{
    Q_OBJECT

    TempHome FHome;

    QString writePlus(int count)
    {
        QByteArray text;
        for (int n = 1; n <= count; ++n)
            text += "0\tPLU " + QByteArray::number(n) + "\t" + QByteArray::number(100 + n) + "\t0\t7\t" + QByteArray::number(n * 100) + "\t4\r\n";
        FHome.write(QStringLiteral("shop.TXP"), text);
        return FHome.file(QStringLiteral("shop.TXP"));
    }

    static void press(QWidget* key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::mouseClick(key, Qt::LeftButton, modifiers, QPoint(10, 10));
    }

    // A drag with the button held from one key to another: the press grabs the mouse, so the
    // move arrives at the first key with the position of the second.
    static void drag(QWidget* from, QWidget* to)
    {
        QTest::mousePress(from, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        const QPointF at = from->mapFromGlobal(to->mapToGlobal(QPointF(10, 10)));
        QMouseEvent move(QEvent::MouseMove, at, from->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(from, &move);
        QTest::mouseRelease(from, Qt::LeftButton, Qt::NoModifier, at.toPoint());
    }

private slots:
    void init() { UserDialogs::setScripted(true); }
    void cleanup()
    {
        UserDialogs::takeShown();
        UserDialogs::setScripted(false);
    }

    void selectionGestures()
    {
        TFrmHotKeySet editor(englishImageSettings(FHome.path()), 2);
        QVERIFY(editor.load(writePlus(3), FHome.file(QStringLiteral("none.KEY"))));
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        QCOMPARE(editor.selection().selected(), QList<int> { 0 });

        press(editor.keyPanel(5));
        press(editor.keyPanel(9), Qt::ControlModifier);
        QCOMPARE(editor.selection().selected(), (QList<int> { 5, 9 }));
        press(editor.keyPanel(5), Qt::ControlModifier);
        QCOMPARE(editor.selection().selected(), QList<int> { 9 });
        press(editor.keyPanel(12), Qt::ShiftModifier);
        QCOMPARE(editor.selection().selected(), (QList<int> { 9, 10, 11, 12 }));
        // Row 0 column 2 to row 2 column 0: columns 0..2 of rows 0..2.
        drag(editor.keyPanel(2), editor.keyPanel(28));
        QCOMPARE(editor.selection().selected(), (QList<int> { 0, 1, 2, 14, 15, 16, 28, 29, 30 }));
        QTest::keyClick(&editor, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(editor.selection().count(), 112);
    }

    // Save writes the row's key file: 224 lines, "-1" for every empty page, the key file's own
    // assignments when nothing was changed; the property panel puts a PLU on every selected key.
    void saveWritesTheKeyFile()
    {
        FHome.write(QStringLiteral("shop.KEY"), "102\r\n-1\r\n0\r\n999\r\n");
        TFrmHotKeySet editor(englishImageSettings(FHome.path()), 2);
        QVERIFY(editor.load(writePlus(3), FHome.file(QStringLiteral("shop.KEY"))));
        QCOMPARE(editor.windowTitle(), QDir::toNativeSeparators(FHome.file(QStringLiteral("shop.KEY"))));
        QVERIFY(editor.save());
        QByteArray expected = "102\r\n";
        for (int line = 1; line < 224; ++line)
            expected += "-1\r\n";
        QCOMPARE(FHome.read(QStringLiteral("shop.KEY")), expected);

        editor.clickKey(20);
        editor.ctrlClickKey(21);
        auto* name = editor.findChild<QWidget*>(QStringLiteral("gbPage2"))->findChild<QComboBox*>(QStringLiteral("cbName"));
        QCOMPARE(name->count(), 3);
        editor.choosePlu(1, 2);
        QVERIFY(editor.board().key(21).isUseSecond);
        QVERIFY(editor.findChild<QCheckBox*>(QStringLiteral("cbUseSecond"))->isChecked());
        editor.typePluNumber(0, QStringLiteral("101"));
        QVERIFY(editor.save());
        const QByteArrayList lines = FHome.read(QStringLiteral("shop.KEY")).split('\n');
        QCOMPARE(lines.size(), 225);
        QCOMPARE(lines[20], QByteArray("101\r"));
        QCOMPARE(lines[21], QByteArray("101\r"));
        QCOMPARE(lines[112 + 20], QByteArray("103\r"));
        QCOMPARE(lines[112 + 21], QByteArray("103\r"));
    }

    // A layout opened and saved as a layout file comes back the same; the overlay prints.
    void layoutRoundTrip()
    {
        TFrmHotKeySet editor(englishImageSettings(FHome.path()), 2);
        QVERIFY(editor.load(writePlus(120), FHome.file(QStringLiteral("none.KEY"))));
        editor.autoLayout();
        editor.selectAll();
        editor.toggleShowPrice();
        UserDialogs::queueAnswer(FHome.file(QStringLiteral("first.HotKey")));
        QVERIFY(editor.saveAs());
        const HotkeyBoard written = editor.board();

        TFrmHotKeySet other(englishImageSettings(FHome.path()), 2);
        QVERIFY(other.load(writePlus(120), FHome.file(QStringLiteral("none.KEY"))));
        UserDialogs::queueAnswer(FHome.file(QStringLiteral("first.HotKey")));
        other.openLayout();
        UserDialogs::queueAnswer(FHome.file(QStringLiteral("second.HotKey")));
        QVERIFY(other.saveAs());
        QCOMPARE(FHome.read(QStringLiteral("second.HotKey")), FHome.read(QStringLiteral("first.HotKey")));
        QCOMPARE(other.board().key(0).pages[1].pluNumber, QByteArray("213"));
        // The price shown on a key is not part of the layout file.
        HotkeyBoard withoutPrices = written;
        for (int k = 0; k < HotkeyBoard::Keys; ++k)
            withoutPrices.key(k).isShowPrice = false;
        QCOMPARE(other.board(), withoutPrices);

        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(FHome.file(QStringLiteral("overlay.pdf")));
        other.printTo(printer);
        QVERIFY(FHome.read(QStringLiteral("overlay.pdf")).startsWith("%PDF"));
    }

    // The PLU choice window filters by name or number and refuses OK with nothing checked.
    void pluChoice()
    {
        QList<HotkeyPlu> plus { { "7", "Apple", 1, "1.00", -1 }, { "17", "Pear", 2, "2.00", -1 }, { "8", "Plum", 3, "3.00", -1 } };
        TFrmSelectPlu choice(plus);
        choice.search()->setText(QStringLiteral("7"));
        QVERIFY(!choice.table()->isRowHidden(0));
        QVERIFY(!choice.table()->isRowHidden(1));
        QVERIFY(choice.table()->isRowHidden(2));
        choice.search()->setText(QStringLiteral("pe"));
        QVERIFY(choice.table()->isRowHidden(0));
        QVERIFY(!choice.table()->isRowHidden(1));
        QVERIFY(choice.table()->isRowHidden(2));
        choice.open();
        choice.accept();
        QVERIFY(choice.isVisible());
        QCOMPARE(UserDialogs::takeShown(), QStringList { QStringLiteral("sNoPluChosen") });
        choice.table()->item(2, 0)->setCheckState(Qt::Checked);
        choice.table()->item(0, 0)->setCheckState(Qt::Checked);
        choice.accept();
        QVERIFY(!choice.isVisible());
        QCOMPARE(choice.checked(), (QList<int> { 0, 2 }));
    }
};

QTEST_MAIN(TestHotkeyEditor)
#include "tst_hotkeyeditor.moc"
