#include "config/DataFileError.h"
#include "hotkeys/HotkeyBoard.h"
#include "hotkeys/HotkeyKeys.h"
#include "hotkeys/HotkeyLayoutFile.h"
#include "hotkeys/HotkeyPluList.h"
#include "hotkeys/KeySelection.h"

#include "TempHome.h"
#include "TestImageSettings.h"

#include <QTest>

// The hotkey editor's keyboard: what a key file, the automatic layout and the import put on
// which key page, the key file it saves, the layout file both ways, and the selection gestures.
namespace {

QList<HotkeyPlu> plus(int count)
{
    QList<HotkeyPlu> list;
    for (int n = 1; n <= count; ++n)
        list.append({ QByteArray::number(n), "PLU " + QByteArray::number(n), n * 0.5, QByteArray::number(n * 0.5, 'f', 2), -1 });
    return list;
}

HotkeyKeys::KeyList keyFile(std::initializer_list<std::pair<int, QByteArray>> lines)
{
    HotkeyKeys::KeyList keys(HotkeyKeys::Count, "-1");
    for (const auto& [line, value] : lines)
        keys[line] = value;
    return keys;
}

} // namespace

class TestHotkeyBoard : public QObject
{
    Q_OBJECT
private slots:
    // A key file's line i goes on key i mod 112; lines naming no PLU of the file leave their page
    // empty; a second-page line switches the second page on.
    void showKeyFile()
    {
        QList<HotkeyPlu> list = plus(5);
        HotkeyBoard board;
        board.showKeyFile(keyFile({ { 0, "3" }, { 1, "-1" }, { 2, "0" }, { 3, "99" }, { 112, "5" }, { 223, "1" } }), list);
        QCOMPARE(board.key(0).pages[0].pluNumber, QByteArray("3"));
        QCOMPARE(board.key(0).pages[0].name, QByteArray("PLU 3"));
        QCOMPARE(board.key(0).pages[0].price, 1.5);
        QVERIFY(!board.key(3).isUseSecond);
        for (int key : { 1, 2, 3 })
            QVERIFY(!board.key(key).pages[0].hasPlu());
        QCOMPARE(board.key(0).pages[1].pluNumber, QByteArray("5"));
        QVERIFY(board.key(0).isUseSecond);
        QCOMPARE(board.key(111).pages[1].pluNumber, QByteArray("1"));
        QCOMPARE(list[2].hotkey, 1);
        QCOMPARE(list[4].hotkey, 113);
        QCOMPARE(list[0].hotkey, 224);
        QCOMPARE(list[1].hotkey, -1);
    }

    // Saving an untouched board gives back the key file's assignments in exactly 224 lines, "-1"
    // for every empty page (also for the lines that named no PLU of the file).
    void saveReproducesTheKeyFile()
    {
        QList<HotkeyPlu> list = plus(5);
        HotkeyBoard board;
        board.showKeyFile(keyFile({ { 0, "3" }, { 2, "0" }, { 3, "99" }, { 112, "5" } }), list);
        const HotkeyKeys::KeyList saved = board.keyList();
        QCOMPARE(saved, keyFile({ { 0, "3" }, { 112, "5" } }));
        const QByteArray text = board.keyFileText();
        QCOMPARE(text.count("\r\n"), 224);
        QVERIFY(text.startsWith("3\r\n-1\r\n"));
        TempHome home;
        home.write(QStringLiteral("shop.KEY"), text);
        QCOMPARE(HotkeyKeys::readKeyFile(home.file(QStringLiteral("shop.KEY"))), saved);
    }

    // With 230 PLUs the last six go over the second pages of keys 1 to 6.
    void automaticLayout()
    {
        HotkeyBoard board;
        board.key(50).isShowPrice = true;
        board.autoLayout(plus(230));
        QVERIFY(!board.key(50).isShowPrice);
        QCOMPARE(board.key(0).pages[0].pluNumber, QByteArray("1"));
        QCOMPARE(board.key(111).pages[0].pluNumber, QByteArray("112"));
        QCOMPARE(board.key(0).pages[1].pluNumber, QByteArray("225"));
        QCOMPARE(board.key(5).pages[1].pluNumber, QByteArray("230"));
        QCOMPARE(board.key(6).pages[1].pluNumber, QByteArray("119"));
        QVERIFY(board.key(0).isUseSecond);
    }

    // The import resets the board and puts each PLU on the page of its hotkey; a page that
    // already holds a name keeps it, and a hotkey above 112 switches the second page on.
    void importPluHotkeys()
    {
        QList<HotkeyPlu> list = plus(5);
        list[0].hotkey = 7;
        list[1].hotkey = 7; // the page already holds PLU 1
        list[2].hotkey = 119; // key 7, second page
        list[3].hotkey = 0;
        list[4].hotkey = 225;
        HotkeyBoard board;
        board.placePlu(20, 0, list[4]);
        board.importPluHotkeys(list);
        QCOMPARE(board.key(6).pages[0].pluNumber, QByteArray("1"));
        QCOMPARE(board.key(6).pages[1].pluNumber, QByteArray("3"));
        QVERIFY(board.key(6).isUseSecond);
        QVERIFY(!board.key(20).pages[0].hasPlu());
        QCOMPARE(board.keyList().count(QByteArrayLiteral("-1")), 222);
    }

    // Field runs: two TABs after fields 2 and 12, five after 13, one after the others; key
    // position 112 and a page other than 1 or 2 are left out.
    void layoutLines()
    {
        const auto line = [](const QByteArray& number, const QByteArray& name, int position, int page, const QByteArray& picture) {
            return number + "\t" + name + "\t\t" + "2.5\t255\t" + QByteArray::number(position) + "\t1\tArial\t12\t\t3\t65280\t\t\t1"
                + QByteArray(5 + 10, '\t') + QByteArray::number(page) + "\t" + picture + "\t\t\t";
        };
        const QByteArray text = line("42", "", 0, 1, "") + "\r\n" + line("43", "Pear", 0, 2, "c:\\a.bmp") + "\r\n" + line("44", "Plum", 112, 1, "")
            + "\r\n" + line("45", "Fig", 3, 3, "") + "\r\n";
        const HotkeyBoard board = HotkeyLayoutFile::parse(text);
        const HotkeyKey& key = board.key(0);
        QCOMPARE(key.pages[0].pluNumber, QByteArray("42"));
        QCOMPARE(key.pages[0].name, QByteArray());
        QCOMPARE(key.pages[0].price, 2.5);
        QCOMPARE(key.pages[0].background, qRgb(255, 0, 0));
        QCOMPARE(key.pages[0].font.name, QByteArray("Arial"));
        QCOMPARE(key.pages[0].font.size, 12);
        QCOMPARE(key.pages[0].font.style, KeyFont::Bold | KeyFont::Italic);
        QCOMPARE(key.pages[0].font.color, qRgb(0, 255, 0));
        QCOMPARE(key.pages[1].name, QByteArray("Pear"));
        QVERIFY(key.isUseSecond);
        QVERIFY(key.isUse);
        QVERIFY(key.isShowImage);
        QCOMPARE(key.imagePath, QStringLiteral("c:\\a.bmp"));
        HotkeyBoard expected;
        expected.key(0) = key;
        QCOMPARE(board, expected);
    }

    // A board written as a layout file reads back the same, and a layout file in a scale row
    // gives the key file its layout holds.
    void layoutRoundTrip()
    {
        HotkeyBoard board;
        board.autoLayout(plus(120));
        board.key(3).pages[0].background = qRgb(10, 20, 30);
        board.key(3).pages[1].font = { "Courier", 14, KeyFont::Underline | KeyFont::StrikeOut, qRgb(1, 2, 3) };
        board.key(3).isUseSecond = true;
        board.key(9).isShowImage = true;
        board.key(9).imagePath = QStringLiteral("/srv/shop/apple.png");
        board.key(10).pages[0].name = "A name without PLU";
        board.key(10).isUse = true;
        const QByteArray text = HotkeyLayoutFile::format(board);
        QCOMPARE(HotkeyLayoutFile::parse(text), board);

        TempHome home;
        home.write(QStringLiteral("shop.HotKey"), text);
        QCOMPARE(HotkeyKeys::keyListOf(home.file(QStringLiteral("shop.HotKey")), {}), board.keyList());
        home.write(QStringLiteral("shop.txt"), "1\r\n");
        QVERIFY_THROWS_EXCEPTION(DataFileError, HotkeyKeys::keyListOf(home.file(QStringLiteral("shop.txt")), {}));
    }

    void pluList_data()
    {
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QByteArray>("price");
        QTest::newRow("0 decimals") << 0 << QByteArray("1250");
        QTest::newRow("1 decimal") << 1 << QByteArray("125.0");
        QTest::newRow("2 decimals") << 2 << QByteArray("12.50");
        QTest::newRow("3 decimals") << 3 << QByteArray("1.250");
    }
    // The PLUs with a name, in file order, priced by the decimal position.
    void pluList()
    {
        QFETCH(int, decimals);
        QFETCH(QByteArray, price);
        TempHome home;
        home.write(QStringLiteral("shop.TXP"), "1\tApple\t11\t123\t7\t1250\t4\r\n\r\n2\t\t12\t0\t7\t300\t4\r\n3\tPear\t13\t0\t7\t300\t4\r\n");
        const QList<HotkeyPlu> list = HotkeyPluList::read(home.file(QStringLiteral("shop.TXP")), englishImageSettings(home.path()), decimals);
        QCOMPARE(list.size(), 2);
        QCOMPARE(list[0].number, QByteArray("11"));
        QCOMPARE(list[0].name, QByteArray("Apple"));
        QCOMPARE(list[0].priceText, price);
        QCOMPARE(list[1].number, QByteArray("13"));
    }

    void selection_data()
    {
        QTest::addColumn<QList<QList<int>>>("gestures"); // { kind, key[, key] }: 0 click, 1 ctrl, 2 shift, 3 drag, 4 all
        QTest::addColumn<QList<int>>("selected");
        QTest::newRow("click replaces") << QList<QList<int>> { { 0, 5 }, { 0, 9 } } << QList<int> { 9 };
        QTest::newRow("ctrl toggles") << QList<QList<int>> { { 0, 5 }, { 1, 9 }, { 1, 20 }, { 1, 5 } } << QList<int> { 9, 20 };
        QTest::newRow("shift takes the range in key order") << QList<QList<int>> { { 0, 12 }, { 2, 16 } } << QList<int> { 12, 13, 14, 15, 16 };
        QTest::newRow("shift backwards from the last ctrl key") << QList<QList<int>> { { 0, 1 }, { 1, 4 }, { 2, 2 } } << QList<int> { 2, 3, 4 };
        QTest::newRow("shift from the last key selected, not one unselected")
            << QList<QList<int>> { { 0, 3 }, { 1, 6 }, { 1, 3 }, { 2, 8 } } << QList<int> { 6, 7, 8 };
        // From row 0 column 12 to row 1 column 1: columns 1..12 of both rows.
        QList<int> rectangle;
        for (int row = 0; row < 2; ++row)
            for (int column = 1; column <= 12; ++column)
                rectangle.append(row * 14 + column);
        QTest::newRow("drag takes the rectangle") << QList<QList<int>> { { 0, 50 }, { 3, 12, 15 } } << rectangle;
        QList<int> all;
        for (int k = 0; k < 112; ++k)
            all.append(k);
        QTest::newRow("ctrl+a") << QList<QList<int>> { { 0, 3 }, { 4 } } << all;
    }
    void selection()
    {
        QFETCH(QList<QList<int>>, gestures);
        QFETCH(QList<int>, selected);
        KeySelection selection;
        for (const QList<int>& g : gestures) {
            switch (g[0]) {
            case 0: selection.click(g[1]); break;
            case 1: selection.ctrlClick(g[1]); break;
            case 2: selection.shiftClick(g[1]); break;
            case 3: selection.drag(g[1], g[2]); break;
            default: selection.selectAll(); break;
            }
        }
        QCOMPARE(selection.selected(), selected);
    }
};

QTEST_GUILESS_MAIN(TestHotkeyBoard)
#include "tst_hotkeyboard.moc"
