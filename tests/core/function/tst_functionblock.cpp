/*
 * Tests how FUNCTION.USR is built from SYSTEM.CFG and how a 256-byte block is uploaded back into
 * it. Most tests use FunctionTestHome, which holds a settings directory and a fixed clock. build()
 * and PrepareFunction write the 261-byte packet, and each test compares it with defaultPacket()
 * after patching only the bytes one setting should change. The last two bytes of every packet must
 * equal checksumOf over the first 259. Upload rows place each field 3 bytes lower than its packet
 * offset (weight units sit at 18 in the packet and 15 in the block), and UpLoadFunction's results
 * are read back from [Default].
 */
#include "FunctionTestHome.h"

#include "config/IniFile.h"
#include "function/FunctionBlock.h"

#include <QDir>
#include <QTest>

namespace {

// Every expected byte run in these tests is written as hex text and turned into raw bytes here.
QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

// FUNCTION.USR of an empty SYSTEM.CFG ([Decimal] "Position" 2) at the test clock 2024-03-09 07:05.
QByteArray defaultPacket()
{
    // Starts from 261 zero bytes, so any offset not set below is expected to be zero; bytes 259
    // and 260 are the checksum.
    QByteArray packet(261, '\0');
    // replace with the same length overwrites in place, so the packet stays 261 bytes long.
    const auto set = [&packet](int offset, const QByteArray& bytes) { packet.replace(offset, bytes.size(), bytes); };
    set(0, hex("0e1400"));
    set(3, hex("0903240705"));
    set(8, hex("05030000070600000101" "7f3f023e8000"));
    set(28, hex("02"));
    // These six offsets are the password fields the key rows write to; a password text that cannot
    // be used yields these same two bytes.
    for (int offset : { 30, 32, 34, 36, 45, 58 })
        set(offset, hex("5827"));
    set(39, hex("05"));
    set(68, hex("56"));
    set(70, hex("c0a80164"));
    set(76, hex("01"));
    set(93, hex("01"));
    set(99, hex("01aa01010401"));
    set(259, hex("cb07"));
    return packet;
}

// Adds bytes 0 to 258 as unsigned values into a 16-bit sum that wraps on overflow; the two
// checksum bytes are left out.
quint16 checksumOf(const QByteArray& packet)
{
    quint16 sum = 0;
    for (int i = 0; i < 259; ++i)
        sum += static_cast<quint8>(packet[i]);
    return sum;
}

// Reads the stored checksum low byte first: 0x34 at 259 and 0x12 at 260 give 0x1234.
quint16 storedChecksum(const QByteArray& packet)
{
    return static_cast<quint8>(packet[259]) | static_cast<quint8>(packet[260]) << 8;
}

// Builds a zeroed 256-byte upload block with the given runs patched in; each offset is 3 lower
// than the same field's packet offset.
QByteArray block(const QList<std::pair<int, QByteArray>>& bytes)
{
    QByteArray data(256, '\0');
    for (const auto& [offset, value] : bytes)
        data.replace(offset, value.size(), value);
    return data;
}

} // namespace

// Qt Test runs the private slots in order, and each *_data slot supplies the rows for the slot of
// the same name without the suffix.
class TestFunctionBlock : public QObject
{
    Q_OBJECT
private slots:
    void emptySettingsGiveTheDefaultFile()
    {
        FunctionTestHome home;
        const QByteArray packet = home.build();
        // Comparing spaced hex text makes a failure show which byte differs, not just that the
        // arrays differ.
        QCOMPARE(packet.toHex(' '), defaultPacket().toHex(' '));
        QCOMPARE(storedChecksum(packet), checksumOf(packet));
    }

    // Each row puts its lines into [Default]; the file must differ from the default file in
    // exactly the bytes given (and the checksum).
    void keyEncoding_data()
    {
        // Each row gives the lines placed under [Default], the packet offset they should change
        // and the bytes expected there.
        QTest::addColumn<QByteArray>("lines");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QByteArray>("bytes");
        const auto row = [](const char* name, const char* lines, int offset, const char* bytes) {
            QTest::newRow(name) << QByteArray(lines) << offset << hex(bytes);
        };
        row("package tolerance", "Package torlance=12", 8, "0c");
        // 300 is 0x12c, so only the low byte 0x2c is stored.
        row("package tolerance cut to its low byte", "Package torlance=300", 8, "2c");
        row("package tolerance not a number", "Package torlance=twelve", 8, "05");
        // Heat time 0 gives 9 and -9 gives 0, so the stored byte is the value plus 9; for the
        // largest int the sum wraps to 0x80000008, whose low byte is 08.
        row("heat time 0", "Heat time=0", 9, "09");
        row("heat time lowest", "Heat time=-9", 9, "00");
        row("heat time not a number", "Heat time=hot", 9, "03");
        row("heat time of the largest integer wraps", "Heat time=2147483647", 9, "08");
        // Print Background is stored inverted: setting 0 stores 01.
        row("print background off", "Print Background=0", 10, "01");
        row("print background not a number", "Print Background=yes", 10, "00");
        row("only PLU keys", "Only PluKey can be used=1", 11, "01");
        row("any non-zero boolean is true", "Only PluKey can be used=5", 11, "01");
        row("align", "Align=3", 12, "0c");
        row("label type", "Label type=2", 13, "02");
        row("paper type", "Paper type=1", 14, "01");
        row("date format", "Date format=2", 15, "02");
        row("unit of unit price off", "Print weight unit of unit price=0", 16, "00");
        row("unit of weight off", "Print weight unit of weight=0", 17, "00");
        // The low seven bits go in the first byte and the rest in the second: 8191 = 0x1fff gives
        // 0x7f and 8191 >> 7 = 0x3f; 255 gives 0x7f and 1; 128 gives 0 and 1.
        row("weight units 8191", "Weight unit flag=8191", 18, "7f3f");
        row("weight units 255", "Weight unit flag=255", 18, "7f01");
        row("weight unit 7 alone", "Weight unit flag=128", 18, "0001");
        // A leading $ marks hexadecimal, so $41 is 65, which fits entirely in the first byte.
        row("weight units in hexadecimal", "Weight unit flag=$41", 18, "4100");
        row("weight units not a number", "Weight unit flag=all", 18, "7f3f");
        row("decimal position", "Decimal position=3", 20, "03");
        // The AD value is stored high byte first: 1536 = 0x0600; 70000 = 0x11170 keeps its low 16
        // bits 0x1170; a non-number leaves the default bytes.
        row("AD value", "AD value=1536", 21, "0600");
        row("AD value cut to 16 bits", "AD value=70000", 21, "1170");
        row("AD value not a number", "AD value=16k", 21, "3e80");
        row("AD adjustment", "Adjust AD value=12", 23, "0c");
        // -1 is stored as its two's-complement low byte, 0xff.
        row("AD adjustment negative", "Adjust AD value=-1", 23, "ff");
        row("AD adjustment not a number", "Adjust AD value=n/a", 23, "00");
        row("lock system", "Lock system function=1", 24, "01");
        row("lock account", "Lock account function=1", 25, "01");
        row("lock discount", "Lock discount function=1", 26, "01");
        row("lock PLU edit", "Lock PLU edit function=1", 27, "01");
        row("total price precision", "Total price precision=1", 28, "01");
        row("barcode type", "Barcode type=99", 29, "63");
        // Passwords are packed BCD with two digits per byte, so 1234 becomes 12 34 and leading
        // zeros survive as 00 07; five digits keep the last four, and letters, a sign or an empty
        // text give the default password bytes.
        row("system password", "UnLock system password=1234", 30, "1234");
        row("password with leading zeros", "UnLock system password=0007", 30, "0007");
        row("password of letters", "UnLock system password=abcd", 30, "5827");
        row("password of five digits keeps the last four", "UnLock system password=12345", 30, "2345");
        row("negative password", "UnLock system password=-123", 30, "5827");
        row("empty password", "UnLock system password=", 30, "5827");
        row("account password", "UnLock account password=4321", 32, "4321");
        row("discount password", "UnLock discount password=1111", 34, "1111");
        row("PLU edit password", "UnLock PLU edit password=9999", 36, "9999");
        row("print time", "Print Time=1", 38, "01");
        row("rounding", "Rounding=1", 39, "01");
        row("year format", "Year format=1", 40, "01");
        row("print speed", "Print speed=3", 41, "03");
        row("extended hotkeys", "Use extended hotkey=1", 42, "01");
        row("rebate mark off", "Print rebate mark=0", 43, "01");
        row("lock change price", "Lock change price function=1", 44, "01");
        row("change price password", "UnLock change price password=0420", 45, "0420");
        row("original price", "Use original price=1", 47, "01");
        row("print quantity", "Print quantity=1", 48, "01");
        row("message 1", "Message1=7", 49, "07");
        row("message 2", "Message2=8", 50, "08");
        row("18-digit barcode", "18-Barcode=2", 51, "02");
        row("account type", "Account type=1", 52, "01");
        row("print direction", "Print direction=1", 53, "01");
        row("horizontal offset", "Horizontal offset=4", 54, "04");
        row("clock update off", "Update time=0", 55, "01");
        row("anti-wind off", "Anti-wind=0", 56, "01");
        row("lock tare", "Lock tare function=1", 57, "01");
        row("tare password", "UnLock tare password=2468", 58, "2468");
        row("automatic name width off", "Auto Name Width=0", 62, "01");
        row("display darkness", "Display darkness=3", 63, "03");
        row("total price discount", "Total price discount=1", 64, "01");
        row("new shelf mode", "Use new shelf mode=1", 65, "01");
        row("back step", "Back step=2", 66, "02");
        row("lock price", "Lock price=1", 67, "01");
        row("rebate to department 23", "Rebate to 23 department=1", 69, "01");
        // Each dotted part becomes one byte in order; the rows show that texts shorter than eight
        // characters, texts with three parts and non-numeric texts all give one shared set of four
        // bytes, which differs from the default.
        row("server address", "Server IP=172.16.254.3", 70, "ac10fe03");
        row("server address of eight characters", "Server IP=10.0.0.1", 70, "0a000001");
        row("server address of seven characters", "Server IP=1.2.3.4", 70, "000004d2");
        row("server address of three parts", "Server IP=192.168.1", 70, "000004d2");
        row("server address garbage", "Server IP=server.local", 70, "000004d2");
        row("server address empty", "Server IP=", 70, "000004d2");
        row("extended shelf time off", "Use Ext Shelf Time=0", 76, "00");
        row("sale date adjustment", "Sale date adjust=1", 77, "01");
        row("print zero weight", "Allow print zero weight=1", 84, "01");
        row("second message", "Use Message2=1", 86, "01");
        row("re-weighing at zero price off", "Allow zero price Rejigger=0", 93, "00");
        row("barcode type of all PLUs", "All PLU Barcode Type=5", 96, "05");
        row("no EAN-13", "Prohibit printing EAN-13 code=1", 97, "01");
        row("no print after price entry", "Non print after enter price=1", 98, "01");
        row("print at power-on", "Power on Auto Print=1", 100, "00");
        row("no paper-cover print at power-on", "Power on PaperCoverPrn=0", 101, "55");
        row("unit item hidden", "DispUnitItem=0", 102, "00");
        row("backlight", "LcdBackGround=7", 103, "07");
        row("long press off", "Long Press ChangePrice=0", 104, "00");
        // The four ChkSYS_66 keys set bits 1, 3, 5 and 7 of byte 105 (0x02, 0x08, 0x20, 0x80), so
        // all four together give 0xaa; ChkSYS_67 and ChkSYS_68 follow the same pattern at 106 and
        // 107.
        row("option 66 bit 12", "ChkSYS_66_12=1", 105, "02");
        row("option 66 bit 34", "ChkSYS_66_34=1", 105, "08");
        row("option 66 bit 56", "ChkSYS_66_56=1", 105, "20");
        row("option 66 bit 78", "ChkSYS_66_78=1", 105, "80");
        row("option 66 all bits", "ChkSYS_66_12=1\nChkSYS_66_34=1\nChkSYS_66_56=1\nChkSYS_66_78=1", 105, "aa");
        row("option 67 bits", "ChkSYS_67_12=1\nChkSYS_67_78=1", 106, "82");
        row("option 68 bits", "ChkSYS_68_34=1\nChkSYS_68_56=1", 107, "28");
        // Byte 108 holds the barcode type in its low nibble and the label type in its high nibble,
        // so 3 and 2 give 0x23; 20 = 0x14 keeps only its low nibble 4, and in that row the high
        // nibble stays clear.
        row("enabled barcode type", "Enable BarCodeType=3", 108, "03");
        row("enabled label type", "Enable LabelType=2", 108, "20");
        row("enabled types together", "Enable BarCodeType=3\nEnable LabelType=2", 108, "23");
        row("enabled types beyond a nibble", "Enable BarCodeType=20\nEnable LabelType=15", 108, "04");
        row("enabled label type of the largest integer wraps", "Enable LabelType=2147483647", 108, "f0");
        row("barcode type of counted PLUs", "All PCS BarCodeType=4", 109, "04");
        // Label type codes are matched by exact case; a lower-case or unknown code stores 0.
        row("label type C0", "All weight LabelType=C0", 110, "10");
        row("label type E1", "All weight LabelType=E1", 110, "0c");
        row("label type in lower case is no code", "All weight LabelType=c0", 110, "00");
        row("label type unknown", "All weight LabelType=Z9", 110, "00");
        row("counted label type D1", "All PCS LabelType=D1", 111, "80");
        row("counted label type A0", "All PCS LabelType=A0", 111, "01");
        row("sleep time", "Sleep Times=30", 112, "1e");
        row("copies", "Number of copies=2", 113, "02");
        row("ticket alignment", "Tick Align=1", 114, "01");
    }
    void keyEncoding()
    {
        QFETCH(QByteArray, lines);
        QFETCH(int, offset);
        QFETCH(QByteArray, bytes);
        // Rows separate their lines with \n, and these are turned into CRLF to match the file's
        // line ends under the [Default] header.
        FunctionTestHome home("[Default]\r\n" + lines.replace("\n", "\r\n") + "\r\n");
        const QByteArray packet = home.build();
        QByteArray expected = defaultPacket();
        expected.replace(offset, bytes.size(), bytes);
        // Only the first 259 bytes are compared, because any changed field also changes the
        // checksum; the next line checks that the checksum was recomputed.
        QCOMPARE(packet.left(259).toHex(' '), expected.left(259).toHex(' '));
        QCOMPARE(storedChecksum(packet), checksumOf(packet));
    }

    // Rows set keys outside [Default], or flags that override a [Default] key, and name the packet
    // byte they decide.
    void settingsOutsideTheSection_data()
    {
        QTest::addColumn<QByteArray>("systemCfg");
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("expected");
        QTest::newRow("decimal position follows [Decimal]") << QByteArray("[Decimal]\nPosition=1\n") << 20 << 1;
        // A [Decimal] Position outside the accepted range, 5 here, is read as 2.
        QTest::newRow("[Decimal] out of range reads as 2") << QByteArray("[Decimal]\nPosition=5\n") << 20 << 2;
        QTest::newRow("key wins over [Decimal]")
            << QByteArray("[Decimal]\nPosition=1\n[Default]\nDecimal position=0\n") << 20 << 0;
        QTest::newRow("tare lock") << QByteArray("[Default]\nLock tare function=1\n") << 57 << 1;
        // LockTareFlag in [Default] forces byte 57 to 0 even when Lock tare function is 1.
        QTest::newRow("tare lock forced off by LockTareFlag")
            << QByteArray("[Default]\nLockTareFlag=1\nLock tare function=1\n") << 57 << 0;
        QTest::newRow("double-byte coding mode") << QByteArray("[Language]\nisFullCode=1\n") << 61 << 1;
    }
    void settingsOutsideTheSection()
    {
        QFETCH(QByteArray, systemCfg);
        QFETCH(int, offset);
        QFETCH(int, expected);
        FunctionTestHome home(systemCfg);
        // The cast to quint8 makes bytes above 0x7f compare as positive ints.
        QCOMPARE(static_cast<quint8>(home.build().at(offset)), expected);
    }

    void clockIsPackedBcd_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QByteArray>("bytes");
        // Each field is packed BCD in the order day, month, last two year digits, hour, minute;
        // seconds are dropped.
        QTest::newRow("end of a year") << QDateTime(QDate(2019, 12, 31), QTime(23, 59, 58)) << hex("3112192359");
        QTest::newRow("turn of the century") << QDateTime(QDate(2000, 1, 1), QTime(0, 0)) << hex("0101000000");
    }
    void clockIsPackedBcd()
    {
        QFETCH(QDateTime, now);
        QFETCH(QByteArray, bytes);
        FunctionTestHome home;
        // PrepareFunction is called directly, so the row's clock is used instead of the home's
        // fixed one; false asks for the normal packet rather than the factory variant.
        QVERIFY(PrepareFunction(home.settings, {}, false, now, {}).written);
        // The clock occupies packet bytes 3 to 7.
        QCOMPARE(home.readFile(QStringLiteral("FUNCTION.USR")).mid(3, 5).toHex(), bytes.toHex());
    }

    void factoryVariant()
    {
        FunctionTestHome home;
        const QByteArray packet = home.build({}, true);
        // The factory packet differs only in byte 0, and its checksum is recomputed over the
        // changed first byte.
        QCOMPARE(static_cast<quint8>(packet[0]), 0x54);
        QCOMPARE(packet.mid(1, 258), defaultPacket().mid(1, 258));
        QCOMPARE(storedChecksum(packet), checksumOf(packet));
    }

    void sectionChoice_data()
    {
        QTest::addColumn<QByteArray>("systemCfg");
        QTest::addColumn<QByteArray>("section");
        QTest::addColumn<QByteArray>("chosen");
        // The shared [Default] sets a tolerance and a password, so a file built from any other
        // section differs from the default file.
        const QByteArray shared = "[Default]\nPackage torlance=9\nUnLock system password=1111\n";
        // With no name, [Default] is used; a scale section that has keys is used, and
        // result.section echoes the name as the caller gave it, even when its case differs from
        // the file.
        QTest::newRow("no name") << shared << QByteArray() << QByteArray("Default");
        QTest::newRow("scale section with keys")
            << shared + "[10.0.0.5]\nRounding=1\n" << QByteArray("10.0.0.5") << QByteArray("10.0.0.5");
        QTest::newRow("section name without regard to case")
            << shared + "[Scale-A]\nRounding=1\n" << QByteArray("SCALE-a") << QByteArray("SCALE-a");
        // A scale section with only a comment, a missing section, and [TESSRA] Use Same Setting=1
        // all fall back to [Default].
        QTest::newRow("keyless scale section")
            << shared + "[10.0.0.5]\n; kept for later\n" << QByteArray("10.0.0.5") << QByteArray("Default");
        QTest::newRow("missing scale section") << shared << QByteArray("10.0.0.5") << QByteArray("Default");
        QTest::newRow("use same setting")
            << "[TESSRA]\nUse Same Setting=1\n" + shared + "[10.0.0.5]\nRounding=1\n" << QByteArray("10.0.0.5")
            << QByteArray("Default");
    }
    void sectionChoice()
    {
        QFETCH(QByteArray, systemCfg);
        QFETCH(QByteArray, section);
        QFETCH(QByteArray, chosen);
        FunctionTestHome home(systemCfg);
        // result.section reports the section that was actually used.
        const PrepareFunctionResult result = PrepareFunction(home.settings, section, false, home.clock(), {});
        QVERIFY(result.written);
        QCOMPARE(result.section, chosen);
        const QByteArray scaleFile = home.readFile(QStringLiteral("FUNCTION.USR"));
        // A second build with no name overwrites the same FUNCTION.USR, and the two files are
        // equal exactly when the first build chose Default.
        QVERIFY(PrepareFunction(home.settings, {}, false, home.clock(), {}).written);
        const QByteArray defaultFile = home.readFile(QStringLiteral("FUNCTION.USR"));
        QCOMPARE(scaleFile == defaultFile, chosen == "Default");
    }

    // A scale's own section does not inherit from [Default]: keys it lacks take the table defaults.
    void scaleSectionKeysLackingTakeTableDefaults()
    {
        FunctionTestHome home("[Default]\nPackage torlance=9\n[10.0.0.5]\nRounding=1\n");
        const QByteArray packet = home.build("10.0.0.5");
        // Byte 39 comes from the scale section's Rounding, while byte 8 keeps the table default 5
        // rather than the 9 from [Default].
        QCOMPARE(static_cast<quint8>(packet[39]), 1);
        QCOMPARE(static_cast<quint8>(packet[8]), 5);
    }

    void fileReplacedAtomically()
    {
        FunctionTestHome home;
        // A lower-case function.usr longer than the packet is placed first.
        QVERIFY(writeFile(home.path(QStringLiteral("function.usr")),
                          "stale data of an earlier build, longer than the packet itself will be ..."
                          "................................................................................"
                          "................................................................................"
                          "................................................................................"));
        const PrepareFunctionResult result = PrepareFunction(home.settings, {}, false, home.clock(), {});
        QVERIFY(result.written);
        // The existing file name, including its case, is reused and reported in result.path.
        QCOMPARE(QFileInfo(result.path).fileName(), QStringLiteral("function.usr"));
        // The whole file equals the packet, so none of the longer stale text is left at the end.
        QCOMPARE(home.readFile(QStringLiteral("function.usr")), defaultPacket());
        // Exactly one .usr file remains, so no upper-case copy or leftover file is left beside it.
        QCOMPARE(QDir(home.dir.path()).entryList({ QStringLiteral("*.usr"), QStringLiteral("*.USR") }, QDir::Files).size(), 1);
    }

    void unwritableFileIsReported()
    {
        FunctionTestHome home;
        // A directory named FUNCTION.USR makes the file impossible to write, and the error text
        // must name the file.
        QVERIFY(QDir(home.dir.path()).mkdir(QStringLiteral("FUNCTION.USR")));
        const PrepareFunctionResult result = PrepareFunction(home.settings, {}, false, home.clock(), {});
        QVERIFY(!result.written);
        QVERIFY2(result.error.contains(QStringLiteral("FUNCTION.USR")), qPrintable(result.error));
    }

    void blockReadBack_data()
    {
        // Each row gives a block, the [Default] key to read and the text expected for it.
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("expected");
        const auto row = [](const char* name, QList<std::pair<int, QByteArray>> bytes, const char* key,
                            const char* expected) {
            QTest::newRow(name) << block(bytes) << QByteArray(key) << QByteArray(expected);
        };
        row("weight units 8191", { { 15, hex("7f3f") } }, "Weight unit flag", "8191");
        row("weight units 255", { { 15, hex("7f01") } }, "Weight unit flag", "255");
        // Bits 6 and 7 of the second byte 0xc1 are ignored, leaving 1, so the value is (1 << 7) +
        // 1 = 129.
        row("weight units: bits 6 and 7 of the second byte ignored", { { 15, hex("01c1") } }, "Weight unit flag", "129");
        row("password", { { 27, hex("1234") } }, "UnLock system password", "1234");
        row("password with leading zeros", { { 29, hex("0007") } }, "UnLock account password", "0007");
        // A byte pair that is not valid BCD is written back as its hex text.
        row("password of a byte that is no BCD", { { 55, hex("ab01") } }, "UnLock tare password", "ab01");
        // 0 reads as -9, which reverses the plus-9 encoding.
        row("heat time", { { 6, hex("00") } }, "Heat time", "-9");
        row("align", { { 9, hex("0c") } }, "Align", "3");
        row("integer", { { 100, hex("ff") } }, "LcdBackGround", "255");
        row("AD value", { { 18, hex("3e80") } }, "AD value", "16000");
        // The adjustment reads back unsigned, as 255 rather than -1.
        row("AD adjustment", { { 20, hex("ff") } }, "Adjust AD value", "255");
        // Flag rules differ per key: Print Background is true only at 0, Only PluKey is false at 2
        // while the weight-unit and shelf-time flags are true at 2, power-on print is true at 00
        // and false at aa, and paper-cover print is false at 55 and true at 01.
        row("inverted flag at 0", { { 7, hex("00") } }, "Print Background", "1");
        row("inverted flag at 2", { { 7, hex("02") } }, "Print Background", "0");
        row("flag at 2 is false", { { 8, hex("02") } }, "Only PluKey can be used", "0");
        row("unit of unit price at 2 is true", { { 13, hex("02") } }, "Print weight unit of unit price", "1");
        row("extended shelf time at 2 is true", { { 73, hex("02") } }, "Use Ext Shelf Time", "1");
        row("power-on print at 0", { { 97, hex("00") } }, "Power on Auto Print", "1");
        row("power-on print at AA", { { 97, hex("aa") } }, "Power on Auto Print", "0");
        row("paper-cover print at 55", { { 98, hex("55") } }, "Power on PaperCoverPrn", "0");
        row("paper-cover print at 01", { { 98, hex("01") } }, "Power on PaperCoverPrn", "1");
        row("server address", { { 67, hex("c0a80a02") } }, "Server IP", "192.168.10.2");
        row("option bit 34", { { 103, hex("08") } }, "ChkSYS_67_34", "1");
        row("option bit 34 among others", { { 103, hex("f7") } }, "ChkSYS_67_34", "0");
        // 0xa5 splits into barcode type 5 from the low nibble and label type 10 from the high
        // nibble.
        row("enabled barcode type", { { 105, hex("a5") } }, "Enable BarCodeType", "5");
        row("enabled label type", { { 105, hex("a5") } }, "Enable LabelType", "10");
        row("label type C0", { { 107, hex("10") } }, "All weight LabelType", "C0");
        row("label type E1", { { 108, hex("0c") } }, "All PCS LabelType", "E1");
        // A byte that matches no label code reads back as empty text.
        row("label type of no code", { { 107, hex("05") } }, "All weight LabelType", "");
    }
    void blockReadBack()
    {
        QFETCH(QByteArray, data);
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, expected);
        FunctionTestHome home;
        TCustomBarcode barcode;
        QString error;
        QVERIFY2(UpLoadFunction(home.settings, data, &barcode, &error), qPrintable(error));
        // valueExists is checked first, so an empty expected text is told apart from a key that
        // was never written.
        QVERIFY(home.settings.SettingsFile->valueExists("Default", key));
        QCOMPARE(home.settings.SettingsFile->readString("Default", key), expected);
    }

    void uploadKeepsTheBlockAndLeavesClockAndModeAlone()
    {
        FunctionTestHome home("[Language]\nisFullCode=0\n[Default]\nLockTareFlag=1\n");
        // The block carries a clock at 0, a 01 at 58 (packet byte 61, the double-byte mode) and a
        // byte at 65 (packet byte 68); none of these may become a setting.
        QByteArray data = block({ { 0, hex("0903240705") }, { 58, hex("01") }, { 65, hex("56") } });
        // nullptr is accepted for both the barcode and the error output.
        QVERIFY(UpLoadFunction(home.settings, data, nullptr, nullptr));
        // The block is kept byte for byte in UpLoadParameter.hex.
        QCOMPARE(home.readFile(QStringLiteral("UpLoadParameter.hex")), data);
        const IniFile& ini = *home.settings.SettingsFile;
        // isFullCode stays 0 even though the block's mode byte is 1.
        QCOMPARE(ini.readString("Language", "isFullCode"), QByteArray("0"));
        QCOMPARE(ini.readString("Default", "LockTareFlag"), QByteArray("1"));
        // The table's keys and [Default] "LockTareFlag", nothing for the clock, mode or constant bytes.
        QCOMPARE(ini.keyNames("Default").size(), 86);
        // [Set BarCode] gets exactly 12 keys.
        QCOMPARE(ini.keyNames("Set BarCode").size(), 12);
    }

    void uploadRefusesWhatItCannotKeep_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("blockCopyBlocked");
        // A 255- or 261-byte block is refused for its length; a 256-byte block is valid, but a
        // directory named UpLoadParameter.hex keeps its copy from being saved.
        QTest::newRow("short block") << QByteArray(255, '\x01') << false;
        QTest::newRow("long block") << QByteArray(261, '\x01') << false;
        QTest::newRow("copy cannot be saved") << QByteArray(256, '\x01') << true;
    }
    void uploadRefusesWhatItCannotKeep()
    {
        QFETCH(QByteArray, data);
        QFETCH(bool, blockCopyBlocked);
        FunctionTestHome home("[Default]\nRounding=3\n");
        if (blockCopyBlocked)
            QVERIFY(QDir(home.dir.path()).mkdir(QStringLiteral("UpLoadParameter.hex")));
        const QByteArray before = home.readFile(QStringLiteral("SYSTEM.CFG"));
        QString error;
        QVERIFY(!UpLoadFunction(home.settings, data, nullptr, &error));
        QVERIFY(!error.isEmpty());
        // No refusal may change SYSTEM.CFG.
        QCOMPARE(home.readFile(QStringLiteral("SYSTEM.CFG")), before);
        if (!blockCopyBlocked)
            QVERIFY(!QFile::exists(home.path(QStringLiteral("UpLoadParameter.hex"))));
    }
};

// Supplies main() with a QCoreApplication and no GUI; the moc include is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(TestFunctionBlock)
#include "tst_functionblock.moc"
