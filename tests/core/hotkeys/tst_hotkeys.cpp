/*
 * Checks the Hotkey.hex records HotkeyImage::build makes from a key list and the HotkeyKeys
 * readers that produce such lists. keysWith fills a list with "-1" and sets chosen keys by 1-based
 * number; recordsOf splits a built image into 261-byte records and checks each sum. Those two let
 * each layout case compare command, page order and the three bytes of a key at a record offset.
 * The other tests write files into a TempHome to cover key files, key files derived from a PLU
 * text file, the line and value a DataFileError reports, and hotkey functions read from a SQLite
 * database.
 */
#include "TempHome.h"

#include "config/DataFileError.h"
#include "hotkeys/HotkeyImage.h"
#include "hotkeys/HotkeyKeys.h"

#include <SQLiteCpp/Database.h>

#include <QTest>

// Key lists from key files, from PLU text files and from the database's hotkey functions, and
// the Hotkey.hex records built from them for both kinds of memory layout.
namespace {

using HotkeyKeys::KeyList;
using KeySettings = QList<QPair<int, QByteArray>>;
using Places = QList<QPair<int, int>>;

// Key numbers are 1-based: key 1 sets index 0.
KeyList keysWith(const KeySettings& set)
{
    KeyList keys(HotkeyKeys::Count, QByteArrayLiteral("-1"));
    for (const auto& [key, value] : set)
        keys[key - 1] = value;
    return keys;
}

// One record as the scale reads it: command, page, data, the 16-bit sum of the 259 bytes before.
struct Record {
    // Byte 0 is the command; the page is bytes 1 and 2, low byte first.
    quint8 command;
    quint16 page;
    QByteArray data;
    // True when bytes 259 and 260, low byte first, equal the low 16 bits of the sum of bytes 0 to
    // 258.
    bool sumMatches;
};

QList<Record> recordsOf(const QByteArray& image)
{
    QList<Record> records;
    // Trailing bytes too few for a whole record are ignored.
    for (qsizetype at = 0; at + 261 <= image.size(); at += 261) {
        const QByteArray r = image.mid(at, 261);
        // 259 bytes of up to 255 can sum to 66045, beyond 16 bits, hence the wider sum masked to
        // 0xFFFF.
        quint32 sum = 0;
        for (int i = 0; i < 259; ++i)
            sum += static_cast<quint8>(r[i]);
        const quint16 stored = static_cast<quint8>(r[259]) | static_cast<quint8>(r[260]) << 8;
        records.append({ static_cast<quint8>(r[0]), static_cast<quint16>(static_cast<quint8>(r[1]) | static_cast<quint8>(r[2]) << 8),
                         r.mid(3, 256), stored == (sum & 0xFFFF) });
    }
    return records;
}

} // namespace

class TestHotkeys : public QObject
{
    Q_OBJECT

private slots:
    void keyValues_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("lfcodeLen");
        QTest::addColumn<QByteArray>("bytes");
        // With lfcodeLen 6, up to six digits are packed as BCD into three bytes: "123" gives 00 01
        // 23.
        QTest::newRow("BCD") << QByteArray("123") << 6 << QByteArray::fromHex("000123");
        QTest::newRow("six digits") << QByteArray("987654") << 6 << QByteArray::fromHex("987654");
        // Seven digits, or lfcodeLen 7, give big-endian binary: 1234567 is 0x12D687 and 123 is
        // 0x7B.
        QTest::newRow("seven digits: binary") << QByteArray("1234567") << 6 << QByteArray::fromHex("12d687");
        QTest::newRow("PLU numbers of 7 digits: binary") << QByteArray("123") << 7 << QByteArray::fromHex("00007b");
        // "-1", empty, non-numeric and negative texts all give three zero bytes.
        QTest::newRow("-1") << QByteArray("-1") << 6 << QByteArray(3, '\0');
        QTest::newRow("empty") << QByteArray() << 6 << QByteArray(3, '\0');
        QTest::newRow("not a number") << QByteArray("abc") << 6 << QByteArray(3, '\0');
        QTest::newRow("negative") << QByteArray("-5") << 6 << QByteArray(3, '\0');
        // Blanks around the digits are trimmed before packing.
        QTest::newRow("blanks around") << QByteArray(" 42 ") << 6 << QByteArray::fromHex("000042");
    }
    void keyValues()
    {
        QFETCH(QByteArray, value);
        QFETCH(int, lfcodeLen);
        QFETCH(QByteArray, bytes);
        // Only key 2 is set, so its bytes sit at data offset 3, the second three-byte slot, of the
        // single record.
        const QList<Record> records = recordsOf(HotkeyImage::build(keysWith({ { 2, value } }), PluClass::Plu5120, lfcodeLen, QStringLiteral("k.KEY")));
        QCOMPARE(records.size(), 1);
        QCOMPARE(records[0].data.mid(3, 3), bytes);
    }

    void layouts_data()
    {
        QTest::addColumn<int>("pluClass");
        QTest::addColumn<KeySettings>("set");
        QTest::addColumn<QList<int>>("pages");
        // Each key of set is expected at (record, offset).
        QTest::addColumn<Places>("places");
        // Keys at each edge of the groups of 84: each key takes three bytes, so key 84 lands at
        // offset 83 * 3 = 249.
        const KeySettings all { { 1, "1" }, { 84, "84" }, { 85, "85" }, { 168, "168" }, { 169, "169" }, { 224, "224" } };
        // Key 224 is the 56th key of the third group: offset 55 * 3 = 165.
        QTest::newRow("no limit") << int(PluClass::NoLimit) << all << QList<int> { 0x03F8, 0x03F9, 0x03FA }
                                  << Places { { 0, 0 }, { 0, 249 }, { 1, 0 }, { 1, 249 }, { 2, 0 }, { 2, 165 } };
        // Only the first four keys of set are checked; this layout writes two records, page 0x01FD
        // before 0x00FD.
        QTest::newRow("5120, second group used") << int(PluClass::Plu5120) << all << QList<int> { 0x01FD, 0x00FD }
                                                 << Places { { 0, 0 }, { 0, 249 }, { 1, 0 }, { 1, 249 } };
        // One record only; key 200 falls in no checked place.
        QTest::newRow("1024, first group only") << int(PluClass::Plu1024) << KeySettings { { 1, "1" }, { 200, "200" } }
                                                << QList<int> { 0x01FD } << Places { { 0, 0 } };
    }
    void layouts()
    {
        QFETCH(int, pluClass);
        QFETCH(KeySettings, set);
        QFETCH(QList<int>, pages);
        QFETCH(Places, places);
        const QList<Record> records = recordsOf(HotkeyImage::build(keysWith(set), static_cast<PluClass>(pluClass), 6, QStringLiteral("k.KEY")));
        QList<int> written;
        for (const Record& record : records) {
            QCOMPARE(record.command, quint8(0x02));
            QVERIFY(record.sumMatches);
            written << record.page;
        }
        QCOMPARE(written, pages);
        for (int i = 0; i < places.size(); ++i) {
            const auto [record, offset] = places.at(i);
            // The expected bytes are the value's digits zero-padded to six hex digits, the BCD
            // form: "84" gives 00 00 84.
            QCOMPARE(records[record].data.mid(offset, 3), QByteArray::fromHex(set.at(i).second.rightJustified(6, '0')));
        }
        // The four bytes after each group of 84 keys stay zero.
        QCOMPARE(records[0].data.mid(252, 4), QByteArray(4, '\0'));
    }

    // 16777216 is 2 to the 24th, one more than three bytes hold; the error names the file, the key
    // number as line and the value.
    void aPluNumberNoKeyHoldsIsRefused()
    {
        try {
            HotkeyImage::build(keysWith({ { 7, "16777216" } }), PluClass::NoLimit, 6, QStringLiteral("big.KEY"));
            QFAIL("no error");
        } catch (const DataFileError& error) {
            QCOMPARE(error.file(), QStringLiteral("big.KEY"));
            QCOMPARE(error.line(), 7);
            QCOMPARE(error.value(), QByteArray("16777216"));
        }
    }

    void keyFiles()
    {
        TempHome home;
        QByteArray text;
        // 230 lines, of which only the first 224 are kept, so the last key is 1224.
        for (int k = 1; k <= 230; ++k)
            text += QByteArray::number(1000 + k) + "\r\n";
        home.write(QStringLiteral("long.key"), text);
        // LF-only endings are read, a blank line stays an empty value, and keys past the file's
        // end are "-1".
        home.write(QStringLiteral("short.KEY"), "5\n\n7");
        const KeyList longKeys = HotkeyKeys::readKeyFile(home.file(QStringLiteral("long.key")));
        QCOMPARE(longKeys.size(), 224);
        QCOMPARE(longKeys.last(), QByteArray("1224"));
        const KeyList shortKeys = HotkeyKeys::readKeyFile(home.file(QStringLiteral("short.KEY")));
        QCOMPARE(shortKeys.mid(0, 4), (KeyList { "5", "", "7", "-1" }));
        QVERIFY(HotkeyKeys::isKeyFile(home.file(QStringLiteral("long.key"))));
        QVERIFY(!HotkeyKeys::isKeyFile(home.file(QStringLiteral("shop.HotKey"))));
        // keyListOf throws DataFileError for shop.TXP, which this test never writes.
        QVERIFY_THROWS_EXCEPTION(DataFileError, HotkeyKeys::keyListOf(home.file(QStringLiteral("shop.TXP")), {}));
    }

    void keysMadeFromAPluTextFile_data()
    {
        QTest::addColumn<QByteArray>("plu");
        QTest::addColumn<KeyList>("first");
        // Columns: hotkey, name, PLU number, and two more.
        QTest::newRow("by the hotkey column") << QByteArray("3\tApple\t501\tx\ty\r\n\r\n1\tPear\t502\tx\ty\r\n300\tFig\t503\tx\ty\r\n")
                                              << KeyList { "502", "-1", "501", "-1" };
        // With every hotkey 0, PLU number n goes to key n: 2 on key 2 and 4 on key 4.
        QTest::newRow("no hotkey column: PLU n on key n") << QByteArray("0\tApple\t2\tx\ty\n0\tPear\t4\tx\ty\n0\tFig\t900\tx\ty\n")
                                                          << KeyList { "-1", "2", "-1", "4" };
        // Reading stops at "short", so Pear never reaches key 2.
        QTest::newRow("a short line ends the reading") << QByteArray("1\tApple\t501\tx\ty\nshort\n2\tPear\t502\tx\ty\n")
                                                       << KeyList { "501", "-1", "-1", "-1" };
    }
    void keysMadeFromAPluTextFile()
    {
        QFETCH(QByteArray, plu);
        QFETCH(KeyList, first);
        TempHome home;
        home.write(QStringLiteral("shop.TXP"), plu);
        // Preset with other content to show deriveKeyFile rewrites tempRdKey.Key with 224 lines
        // that read back as the returned keys.
        home.write(QStringLiteral("tempRdKey.Key"), "stale");
        const KeyList keys = HotkeyKeys::deriveKeyFile(home.file(QStringLiteral("shop.TXP")), home.path());
        QCOMPARE(keys.mid(0, 4), first);
        const QByteArray written = home.read(QStringLiteral("tempRdKey.Key"));
        QCOMPARE(written.count("\r\n"), 224);
        QCOMPARE(HotkeyKeys::readKeyFile(home.file(QStringLiteral("tempRdKey.Key"))), keys);
    }

    void aHotkeyNumberThatIsNoNumberStopsTheKeyFile()
    {
        TempHome home;
        // The second line's hotkey column is "first", not a number.
        home.write(QStringLiteral("shop.TXP"), "1\tApple\t501\tx\ty\nfirst\tPear\t502\tx\ty\n");
        try {
            HotkeyKeys::deriveKeyFile(home.file(QStringLiteral("shop.TXP")), home.path());
            QFAIL("no error");
        } catch (const DataFileError& error) {
            QCOMPARE(error.line(), 2);
            QCOMPARE(error.value(), QByteArray("first"));
        }
    }

    void hotkeyFunctionsOfTheDatabase()
    {
        TempHome home;
        const QString path = home.file(QStringLiteral("TESSRA.db"));
        KeyList keys = keysWith({ { 1, "11" }, { 2, "12" } });
        // The database file does not exist yet, and the keys stay unchanged.
        HotkeyKeys::applyHotkeyFunctions(keys, path);
        QCOMPARE(keys.mid(0, 2), (KeyList { "11", "12" }));
        {
            SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
            db.exec("create table Sales(ID integer)");
        }
        // A database without a HotkeyFunDetail table also leaves the keys unchanged.
        HotkeyKeys::applyHotkeyFunctions(keys, path);
        QCOMPARE(keys.mid(0, 2), (KeyList { "11", "12" }));
        {
            SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE);
            db.exec("create table HotkeyFunDetail(iHotKey integer, KeyValue text)");
            db.exec("insert into HotkeyFunDetail values(2, '900'), (0, '1'), (225, '2'), (224, '7')");
        }
        // Row iHotKey 2 sets key 2 and row 224 sets the last key; key 1 keeps "11", so row 0 does
        // not land on it.
        HotkeyKeys::applyHotkeyFunctions(keys, path);
        QCOMPARE(keys.mid(0, 2), (KeyList { "11", "900" }));
        QCOMPARE(keys.last(), QByteArray("7"));
    }
};

QTEST_GUILESS_MAIN(TestHotkeys)
#include "tst_hotkeys.moc"
