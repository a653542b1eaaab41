/*
 * Tests TCustomBarcode, the six elements of a custom barcode layout, in each form it takes. These
 * are the bytes from encode and decode, the [Set BarCode] section of SYSTEM.CFG through writeIni
 * and fromIni, and the element bytes inside FUNCTION.USR. Elements come from a
 * BarcodeElementTable, either built in or taken from the settings, where [Set BarCode Language]
 * can rename them; names in the ini are GBK bytes. UpLoadFunction works the other way, decoding a
 * received block into a barcode and the ini. The process-wide barcode from LoadCustomBarcode and
 * CustomBarcode needs LoadSystemSettings to run first.
 */
#include "FunctionTestHome.h"

#include "config/CodePage.h"
#include "config/IniFile.h"
#include "function/CustomBarcode.h"

#include <QTest>

namespace {

// One position of a custom barcode: element number, Length, Shift.
struct Position {
    int id;
    int length = 0;
    int shift = 0;
};

// Copies each listed element from the built-in table by id, then overrides its Length and Shift.
// Slots past the list keep what a default TCustomBarcode holds. The list may hold at most
// TCustomBarcode::Size positions.
TCustomBarcode barcodeOf(const QList<Position>& positions)
{
    const BarcodeElementTable table = BarcodeElementTable::builtIn();
    TCustomBarcode barcode;
    for (qsizetype i = 0; i < positions.size(); ++i) {
        TSetBarCode element = table.byId(positions[i].id);
        element.Length = static_cast<quint8>(positions[i].length);
        element.Shift = positions[i].shift;
        barcode.Elements[i] = element;
    }
    return barcode;
}

// Element names in the tables and the ini are GBK bytes, so expected names are built here from
// UTF-16 literals.
QByteArray gbk(const char16_t* text)
{
    return CodePage::textToGbk(QStringView(text));
}

} // namespace

// Needed for TCustomBarcode to serve as a QTest data column.
Q_DECLARE_METATYPE(TCustomBarcode)

class TestCustomBarcode : public QObject
{
    Q_OBJECT
private slots:
    void encode_data()
    {
        QTest::addColumn<TCustomBarcode>("barcode");
        QTest::addColumn<QByteArray>("bytes");
        // Each row gives the positions as id, Length and Shift, and the six expected bytes as a
        // hex string; the row name states the rule it checks.
        const auto row = [](const char* name, const QList<Position>& positions, const char* bytes) {
            QTest::newRow(name) << barcodeOf(positions) << QByteArray::fromHex(bytes);
        };
        row("department, item code, weight, checksum", { { 2, 2 }, { 3, 5 }, { 1, 5 }, { 7, 1 }, { 14 }, { 14 } },
            "425505910000");
        row("constant II then unit price", { { 10, 2 }, { 5, 5 }, { 14 }, { 14 }, { 14 }, { 14 } }, "c275d0000000");
        row("digits before the constant are summed", { { 1, 5 }, { 10, 2 }, { 5, 3 } }, "05c273d50000");
        row("digit sum above 15", { { 3, 10 }, { 5, 7 }, { 10, 1 } }, "5a77c1d10000");
        row("constant alone", { { 10, 3 } }, "c3d000000000");
        row("six elements leave no room for the end marker",
            { { 10, 1 }, { 2, 2 }, { 3, 5 }, { 4, 5 }, { 7, 1 }, { 5, 5 } }, "c14255659175");
        // Weight is element 1 and encodes as Shift * 16 + Length, so Shift 2 with Length 5 gives
        // 0x25.
        row("weight with a shift", { { 1, 5, 2 } }, "250000000000");
        row("constant and unit price", { { 6, 9 }, { 5, 7 } }, "897700000000");
        row("fresh-food code, discount, serial number", { { 8, 6 }, { 9, 2 }, { 12, 5 } }, "a6b2f5000000");
        row("PT", { { 42, 3 } }, "4b0000000000");
        row("checksum 2 and pricing mode", { { 43 }, { 11, 1 } }, "4ee000000000");
        row("fixed elements", { { 15, 10 }, { 16, 8 }, { 17, 7 } }, "08090a000000");
        row("special characters and the euro sign", { { 18 }, { 33 }, { 41 } }, "182f41000000");
        row("disabled special character falls to its code times 16", { { 19 } }, "900000000000");
    }
    void encode()
    {
        QFETCH(TCustomBarcode, barcode);
        QFETCH(QByteArray, bytes);
        // Comparing space-separated hex makes a failure show which byte differs.
        QCOMPARE(barcode.encode(BarcodeElementTable::builtIn()).toHex(' '), bytes.toHex(' '));
    }

    // The weight/quantity element is known by its current (trimmed) name: renamed by
    // [Set BarCode Language], element 1 and any element carrying that name encode as Shift * 16 + Length.
    void encodeMatchesNamesOfTheCurrentLanguage()
    {
        FunctionTestHome home("[Set BarCode Language]\nname1=Weight\n");
        const BarcodeElementTable table = BarcodeElementTable::fromSettings(home.settings);
        TCustomBarcode barcode;
        barcode.Elements[0] = table.byId(1);
        barcode.Elements[0].Length = 4;
        barcode.Elements[0].Shift = 1;
        barcode.Elements[1] = BarcodeElementTable::builtIn().byId(2);
        barcode.Elements[1].Name = " Weight ";
        barcode.Elements[1].Length = 3;
        barcode.Elements[1].Id = 2;
        // Element 0 has Shift 1 and Length 4, giving 1 * 16 + 4 = 0x14. Element 1 keeps Id 2 and
        // encodes as weight only because its trimmed name matches, giving 0 * 16 + 3 = 0x03.
        QCOMPARE(barcode.encode(table).toHex(' '), QByteArray("14 03 00 00 00 00"));
    }

    void decode_data()
    {
        QTest::addColumn<int>("byte");
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("shift");
        QTest::addColumn<bool>("isWeight");
        // The defaults give shift 0 and no weight flag for rows that need neither.
        const auto row = [](const char* name, int byte, int id, int length, int shift = 0, bool isWeight = false) {
            QTest::newRow(name) << byte << id << length << shift << isWeight;
        };
        row("nothing", 0x00, 14, 0);
        row("weight", 0x05, 1, 5, 0, true);
        // 0x25 splits into Shift 2 and Length 5, the reverse of the weight rule that encode uses.
        row("weight with a shift", 0x25, 1, 5, 2, true);
        row("weight with the largest shift", 0x36, 1, 6, 3, true);
        row("3103WWW.WWW", 0x08, 15, 10);
        row("13YYMMDD", 0x09, 16, 8);
        row("93IIIII", 0x0a, 17, 7);
        row("first special character", 24, 18, 0);
        row("last special character of the first group", 31, 25, 0);
        row("plus", 40, 26, 0);
        row("at sign", 47, 33, 0);
        row("opening bracket", 56, 34, 0);
        row("closing brace", 62, 40, 0);
        row("euro sign", 65, 41, 0);
        row("checksum 2", 78, 43, 0);
        row("pricing mode", 0xe0, 11, 1);
        row("PT without digits", 0x48, 42, 0);
        row("PT of five digits", 0x4d, 42, 5);
        row("department", 0x42, 2, 2);
        row("item code of ten digits", 0x5a, 3, 10);
        row("total price with check flag", 0x6d, 4, 13);
        row("constant II", 0xc5, 10, 5);
        row("constant", 0x89, 6, 9);
        row("checksum", 0x91, 7, 1);
        row("serial number", 0xf5, 12, 5);
        row("end marker", 0xd3, 14, 0);
        // As the row name says, a byte whose code no element has still decodes to element 14, as a
        // zero byte does.
        row("no element has code 14", 0xe5, 14, 0);
    }
    void decode()
    {
        QFETCH(int, byte);
        QFETCH(int, id);
        QFETCH(int, length);
        QFETCH(int, shift);
        QFETCH(bool, isWeight);
        const BarcodeElementTable table = BarcodeElementTable::builtIn();
        QByteArray bytes(6, '\0');
        // Only index 2 carries the byte, so a decode that shifted elements or misread neighbouring
        // bytes would fail the checks below.
        bytes[2] = static_cast<char>(byte);
        const TCustomBarcode barcode = TCustomBarcode::decode(bytes, table);
        const TSetBarCode& element = barcode.Elements[2];
        QCOMPARE(element.Id, id);
        // Name and Code must come from the table entry for the decoded id.
        QCOMPARE(element.Name, table.byId(id).Name);
        QCOMPARE(element.Code, table.byId(id).Code);
        QCOMPARE(int(element.Length), length);
        QCOMPARE(element.Shift, shift);
        QCOMPARE(element.IsWeight, isWeight);
        // The zero bytes around index 2 must each decode to element 14.
        for (int i : { 0, 1, 3, 4, 5 })
            QCOMPARE(barcode.Elements[i].Id, 14);
    }

    void rebuiltFromSetBarCode()
    {
        const QByteArray weight = gbk(u"数(重)量");
        const QByteArray department = gbk(u"部门");
        // BarCodeN holds the element name, with "__" and a shift for the weight element, and
        // BarCodeValueN holds its length. The \r\n line ends must be read as well.
        FunctionTestHome home("[Set BarCode]\r\nBarCode1=" + weight + "__2\r\nBarCodeValue1=5\r\nBarCode2=" + department
                              + "\r\nBarCodeValue2=2\r\nBarCode3=" + weight + "\r\nBarCodeValue3=x\r\nBarCode4=unknown\r\n"
                              "BarCodeValue4=3\r\nBarCode5=" + department + "__\r\n");
        const TCustomBarcode barcode = TCustomBarcode::fromIni(*home.settings.SettingsFile, "Set BarCode",
                                                               BarcodeElementTable::fromSettings(home.settings));
        const TSetBarCode* e = barcode.Elements.data();
        QCOMPARE(e[0].Name, weight);
        QCOMPARE(e[0].Id, 1);
        // "__2" after the weight name gives Shift 2 and sets the weight flag; the value 5 becomes
        // the Length.
        QCOMPARE(e[0].Shift, 2);
        QVERIFY(e[0].IsWeight);
        QCOMPARE(int(e[0].Length), 5);
        QCOMPARE(e[1].Id, 2);
        QCOMPARE(int(e[1].Code), 4);
        QCOMPARE(int(e[1].Length), 2);
        QVERIFY(!e[1].IsWeight);
        QCOMPARE(e[2].Id, 1);
        QVERIFY2(!e[2].IsWeight, "without \"__\" the weight flag stays off");
        // The value "x" is not a number and gives Length 0.
        QCOMPARE(int(e[2].Length), 0);
        // An unknown name gives element 14 with Code 0, but its value still sets Length 3.
        QCOMPARE(e[3].Id, 14);
        QCOMPARE(int(e[3].Code), 0);
        QCOMPARE(int(e[3].Length), 3);
        QCOMPARE(e[4].Id, 2);
        QCOMPARE(e[4].Shift, 0);
        // "__" after a name other than weight sets neither a Shift nor the weight flag.
        QVERIFY(!e[4].IsWeight);
        // With no BarCode6 entry, the slot holds element 14 with an empty name.
        QCOMPARE(e[5].Id, 14);
        QVERIFY(e[5].Name.isEmpty());
        for (const TSetBarCode& element : barcode.Elements)
            QVERIFY(element.Enabled);
    }

    void namesFollowSetBarCodeLanguage()
    {
        FunctionTestHome home("[Set BarCode Language]\nname1=Weight\n[Set BarCode]\nBarCode1=Weight__1\nBarCodeValue1=4\n"
                              "BarCode2=" + gbk(u"数(重)量") + "__0\nBarCodeValue2=5\n");
        const TCustomBarcode barcode = TCustomBarcode::fromIni(*home.settings.SettingsFile, "Set BarCode",
                                                               BarcodeElementTable::fromSettings(home.settings));
        // Once name1 is renamed, "Weight__1" matches element 1, while the built-in GBK name is no
        // longer known and falls to element 14.
        QCOMPARE(barcode.Elements[0].Id, 1);
        QVERIFY(barcode.Elements[0].IsWeight);
        QCOMPARE(barcode.Elements[1].Id, 14);
        QVERIFY(!barcode.Elements[1].IsWeight);
    }

    void writtenAndRebuilt()
    {
        FunctionTestHome home;
        // Covers the elements the ini writes differently: weight with a shift, element 41 whose
        // name is the single byte 0x80, and the empty element 14.
        const TCustomBarcode written = barcodeOf({ { 2, 2 }, { 1, 5, 3 }, { 10, 4 }, { 41 }, { 42, 2 }, { 14 } });
        IniFile& ini = *home.settings.SettingsFile;
        QVERIFY(written.writeIni(ini, "Set BarCode"));
        QCOMPARE(ini.readString("Set BarCode", "BarCode2"), gbk(u"数(重)量") + "__3");
        QCOMPARE(ini.readString("Set BarCode", "BarCodeValue2"), QByteArray("5"));
        QCOMPARE(ini.readString("Set BarCode", "BarCode4"), QByteArray("\x80"));
        // Element 14 is written under the name NULL.
        QCOMPARE(ini.readString("Set BarCode", "BarCode6"), QByteArray("NULL"));
        const TCustomBarcode read = TCustomBarcode::fromIni(ini, "Set BarCode", BarcodeElementTable::builtIn());
        for (int i = 0; i < TCustomBarcode::Size; ++i) {
            QCOMPARE(read.Elements[i].Id, written.Elements[i].Id);
            QCOMPARE(read.Elements[i].Length, written.Elements[i].Length);
            QCOMPARE(read.Elements[i].Shift, written.Elements[i].Shift);
            QCOMPARE(read.Elements[i].IsWeight, written.Elements[i].IsWeight);
        }
        // Identical encode output shows that nothing the bytes depend on was lost on the way
        // through the ini.
        QCOMPARE(read.encode(BarcodeElementTable::builtIn()), written.encode(BarcodeElementTable::builtIn()));
    }

    // In FUNCTION.USR the element bytes sit at offsets 78..83; a marker that would follow a sixth
    // element falls on offset 84, which holds "Allow print zero weight".
    void elementsInTheFile_data()
    {
        QTest::addColumn<TCustomBarcode>("barcode");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("five elements and the marker")
            << barcodeOf({ { 10, 1 }, { 2, 2 }, { 3, 5 }, { 4, 5 }, { 7, 1 } }) << QByteArray::fromHex("c142556591d007");
        QTest::newRow("six elements")
            << barcodeOf({ { 10, 1 }, { 2, 2 }, { 3, 5 }, { 4, 5 }, { 7, 1 }, { 5, 5 } })
            << QByteArray::fromHex("c1425565917507");
    }
    void elementsInTheFile()
    {
        QFETCH(TCustomBarcode, barcode);
        QFETCH(QByteArray, bytes);
        FunctionTestHome home("[Default]\nAllow print zero weight=7\n");
        // build writes FUNCTION.USR with this barcode. The seven bytes from offset 78 are the six
        // element bytes and the Allow print zero weight byte, which stays 07 in both rows as the
        // ini sets it.
        QCOMPARE(home.build({}, false, barcode).mid(78, 7).toHex(' '), bytes.toHex(' '));
    }

    void uploadWritesSetBarCode()
    {
        FunctionTestHome home;
        QByteArray block(256, '\0');
        // In an uploaded block, the element bytes start at offset 75.
        block.replace(75, 6, QByteArray::fromHex("c27542d00000"));
        TCustomBarcode barcode;
        // Besides returning the decoded barcode, the upload writes [Set BarCode] into the settings
        // file.
        QVERIFY(UpLoadFunction(home.settings, block, &barcode, nullptr));
        QCOMPARE(barcode.Elements[0].Id, 10);
        QCOMPARE(barcode.Elements[1].Id, 5);
        QCOMPARE(barcode.Elements[2].Id, 2);
        QCOMPARE(barcode.Elements[3].Id, 14);
        const IniFile& ini = *home.settings.SettingsFile;
        // The entries hold the GBK names of the built-in elements with their lengths as values;
        // unused slots hold NULL with 0.
        const QByteArray expected[][2] = {
            { gbk(u"常数II"), "2" }, { gbk(u"单价"), "5" }, { gbk(u"部门"), "2" },
            { "NULL", "0" }, { "NULL", "0" }, { "NULL", "0" },
        };
        for (int i = 0; i < 6; ++i) {
            QCOMPARE(ini.readString("Set BarCode", "BarCode" + QByteArray::number(i + 1)), expected[i][0]);
            QCOMPARE(ini.readString("Set BarCode", "BarCodeValue" + QByteArray::number(i + 1)), expected[i][1]);
        }
    }

    // The process-wide barcode: rebuilt at start-up, replaced by an upload, kept by a refused one.
    void processWideBarcode()
    {
        FunctionTestHome home("[Set BarCode]\nBarCode1=" + gbk(u"货号") + "\nBarCodeValue1=6\n");
        // The settings must be loaded process-wide before LoadCustomBarcode reads them through
        // systemSettings().
        LoadSystemSettings(home.dir.path());
        LoadCustomBarcode(systemSettings());
        // The single [Set BarCode] entry, with value 6, is rebuilt as element 3 of Length 6.
        QCOMPARE(CustomBarcode().Elements[0].Id, 3);
        QCOMPARE(int(CustomBarcode().Elements[0].Length), 6);

        QByteArray block(256, '\0');
        block[75] = '\x42';
        // A 200-byte block is refused and leaves the process-wide barcode as it was.
        QVERIFY(!UpLoadFunction(block.left(200)));
        QCOMPARE(CustomBarcode().Elements[0].Id, 3);
        // The full 256-byte block is taken: byte 0x42 at offset 75, the department byte in the
        // decode rows, becomes element 2 of Length 2.
        QVERIFY(UpLoadFunction(block));
        QCOMPARE(CustomBarcode().Elements[0].Id, 2);
        QCOMPARE(int(CustomBarcode().Elements[0].Length), 2);
    }
};

QTEST_GUILESS_MAIN(TestCustomBarcode)
#include "tst_custombarcode.moc"
