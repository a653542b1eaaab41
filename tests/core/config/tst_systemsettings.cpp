/*
 * Tests how SystemSettings::load turns a temporary home folder's SYSTEM.CFG into settings:
 * defaults, parsing rules and repairs written back to disk. It also tests TConfig, TLocalConfig,
 * the barcode element table and the form font helpers, which read and write the same files. Each
 * test makes a fresh TempHome, may write a settings file, and then calls load. It then checks the
 * fields, the list from effectiveValues, or the raw file bytes. Files are read back with IniFile
 * to prove what was or was not written, so the order of steps inside a test matters.
 */
#include "config/CodePage.h"
#include "config/FormFont.h"
#include "config/SystemSettings.h"
#include "config/TConfig.h"
#include "config/TLocalConfig.h"
#include "function/BarcodeElementTable.h"

#include "TempHome.h"

#include <QFile>
#include <QTest>

namespace {

// What the desktop program does to SYSTEM.CFG at start: load the settings, then the switches.
SystemSettings firstStart(const TempHome& home)
{
    // load runs first; it creates the language file and writes name43 before TConfig reads the
    // file.
    SystemSettings settings = SystemSettings::load(home.path());
    // The TConfig object is built only for its effect on SYSTEM.CFG and is then dropped. Tests
    // that check the file after firstStart see what both steps wrote, including the Function
    // switches.
    TConfig config(settings.SettingsFile);
    return settings;
}

} // namespace

// Most tests work with the files on disk, so every test uses its own TempHome to stay apart from
// the others.
class TestSystemSettings : public QObject
{
    Q_OBJECT
private slots:
    // With no files at all, every address has a fixed default. The language fields default to
    // CHINESE and CHINA even though the chosen file is tessra_en.lng.
    void emptyHomeGivesDefaultsAndTheRepairedKeys()
    {
        TempHome home;
        const SystemSettings settings = firstStart(home);
        QCOMPARE(settings.Address.PluBase, 512);
        QCOMPARE(settings.Address.PluBaseExt, 1024);
        QCOMPARE(settings.Address.MessageBase, 312);
        QCOMPARE(settings.Address.LabelFormatBase, 248);
        QCOMPARE(settings.Address.BackgroundBase, 768);
        QCOMPARE(settings.Address.IM, 864);
        QCOMPARE(settings.Address.Font24x24, 2048);
        QCOMPARE(settings.Address.Font24x24Ext, 3840);
        QCOMPARE(settings.Address.Index24x24, 3039);
        QCOMPARE(settings.Address.Index24x24Ext, 4089);
        QCOMPARE(settings.Address.LFZK, 2560);
        QCOMPARE(settings.Address.LFZKExt, 2048);
        QCOMPARE(settings.Address.Font8x16, 256);
        QCOMPARE(settings.Address.Font8x24, 272);
        QCOMPARE(settings.Address.Font16x32, 960);
        // The file name is joined straight onto home.path(), so that path must already end with a
        // separator.
        QCOMPARE(settings.LanguageFile, home.path() + QStringLiteral("tessra_en.lng"));
        QCOMPARE(settings.LanguageCode, QByteArray("CHINESE"));
        QCOMPARE(settings.Area, QByteArray("CHINA"));
        QCOMPARE(settings.City, QByteArray("NULL"));
        QCOMPARE(settings.DecimalPosition, 2);
        QCOMPARE(settings.RetryDelay, 800);
        QCOMPARE(settings.BroadcastDelay, 50);
        QCOMPARE(settings.Clear64KDelay, 4000);
        QCOMPARE(settings.FlashDataDelay, 8000);
        QCOMPARE(settings.ParallelSessions, 8);
        QCOMPARE(settings.CertiStatus, QByteArray("0"));
        QCOMPARE(settings.MainCaption, QByteArray("TESSRA"));
        // This is a byte-exact check: only name43 and eight Function switches are written, in this
        // order, with CRLF endings. Defaults such as the addresses are never saved to the file.
        QCOMPARE(home.read(QStringLiteral("SYSTEM.CFG")),
                 QByteArray("[Set BarCode Language]\r\n"
                            "name43=Barcode chksum2\r\n"
                            "[Function]\r\n"
                            "IsTicketAlign=0\r\n"
                            "isShowIce=0\r\n"
                            "isShowRecomdays=0\r\n"
                            "IsConfirmMakeFont=1\r\n"
                            "isShowTraceCode=0\r\n"
                            "isShowCusHotKeyFun=0\r\n"
                            "isCalibrationRemind=0\r\n"
                            "IsShowPT=0\r\n"));
    }

    // The repair must be idempotent. A second start must leave both files byte-identical, so no
    // key is added twice and the language file is not rewritten differently.
    void secondStartChangesNothing()
    {
        TempHome home;
        firstStart(home);
        const QByteArray settingsAfterFirst = home.read(QStringLiteral("SYSTEM.CFG"));
        const QByteArray languageAfterFirst = home.read(QStringLiteral("tessra_en.lng"));
        firstStart(home);
        QCOMPARE(home.read(QStringLiteral("SYSTEM.CFG")), settingsAfterFirst);
        QCOMPARE(home.read(QStringLiteral("tessra_en.lng")), languageAfterFirst);
    }

    void fontAreaTables()
    {
        TempHome home;
        // Only the LFZK Ext key, in hexadecimal, and IM are given; every other slot value comes
        // from the address defaults.
        home.write(QStringLiteral("SYSTEM.CFG"), "[Address]\r\nLFZK Ext=0x900\r\nIM=1000\r\n");
        const SystemSettings settings = SystemSettings::load(home.path());
        // These slots are unused and hold -1 in both tables.
        for (int slot : { 0, 1, 2, 5, 6, 13, 14, 23 }) {
            QCOMPARE(settings.FontAreaBase[slot], -1);
            QCOMPARE(settings.FontAreaBaseExt[slot], -1);
        }
        QCOMPARE(settings.FontAreaBase[10], 0);
        QCOMPARE(settings.FontAreaBase[3], 2048);
        QCOMPARE(settings.FontAreaBaseExt[3], 3840);
        QCOMPARE(settings.FontAreaBase[4], 3039);
        QCOMPARE(settings.FontAreaBaseExt[4], 4089);
        // Slots 7 to 9 fill only the Ext table, with the Font8x16, Font8x24 and Font16x32
        // defaults.
        QCOMPARE(settings.FontAreaBaseExt[7], 256);
        QCOMPARE(settings.FontAreaBaseExt[8], 272);
        QCOMPARE(settings.FontAreaBaseExt[9], 960);
        QCOMPARE(settings.FontAreaBase[11], 2560);
        // 0x900 is 2304, read from the hexadecimal text.
        QCOMPARE(settings.FontAreaBaseExt[11], 0x900);
        QCOMPARE(settings.FontAreaBase[12], 1000);
        // Slot 12 carries IM in both tables, so the value 1000 appears twice.
        QCOMPARE(settings.FontAreaBaseExt[12], 1000);
    }

    void settingRules_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("expected");
        // When IM is absent it follows the background area: 1200 + 96 = 1296. The defaults fit the
        // same rule: 768 + 96 = 864.
        QTest::newRow("IM follows a moved background area") << QByteArray("[Address]\r\nBackground Base=1200\r\n") << QByteArray("Address/IM") << QByteArray("1296");
        QTest::newRow("IM given wins") << QByteArray("[Address]\r\nBackground Base=1200\r\nIM=900\r\n") << QByteArray("Address/IM") << QByteArray("900");
        // The 0x prefix means hexadecimal: 0x300 = 768.
        QTest::newRow("hexadecimal PLU Base") << QByteArray("[Address]\r\nPLU Base=0x300\r\n") << QByteArray("Address/PLU Base") << QByteArray("768");
        // A value that is not a whole number, not even the leading 12, falls back to the default
        // 512.
        QTest::newRow("garbage PLU Base") << QByteArray("[Address]\r\nPLU Base=12x\r\n") << QByteArray("Address/PLU Base") << QByteArray("512");
        // The area is matched without regard to case and is then replaced by TAIWAN.
        QTest::newRow("hongkong read as TAIWAN") << QByteArray("[Language]\r\nArea=hongKong\r\n") << QByteArray("Language/Area") << QByteArray("TAIWAN");
        QTest::newRow("area upper-cased") << QByteArray("[Language]\r\nArea=india\r\n") << QByteArray("Language/Area") << QByteArray("INDIA");
        QTest::newRow("code upper-cased") << QByteArray("[Language]\r\nCode=south africa\r\n") << QByteArray("Language/Code") << QByteArray("SOUTH AFRICA");
        QTest::newRow("city upper-cased") << QByteArray("[Language]\r\nCity=Szechwan\r\n") << QByteArray("Language/City") << QByteArray("SZECHWAN");
        QTest::newRow("suffix kept as written") << QByteArray("[Language]\r\nlngstr=_De\r\n") << QByteArray("Language/lngstr") << QByteArray("_De");
        // Position 5 and position -1 both fall back to the default 2, while 0 is kept.
        QTest::newRow("decimal position 5") << QByteArray("[Decimal]\r\nPosition=5\r\n") << QByteArray("Decimal/Position") << QByteArray("2");
        QTest::newRow("decimal position -1") << QByteArray("[Decimal]\r\nPosition=-1\r\n") << QByteArray("Decimal/Position") << QByteArray("2");
        QTest::newRow("decimal position 0") << QByteArray("[Decimal]\r\nPosition=0\r\n") << QByteArray("Decimal/Position") << QByteArray("0");
        QTest::newRow("company upper-cased") << QByteArray("[Version]\r\nCompanyID=kestrel\r\n") << QByteArray("Version/CompanyID") << QByteArray("KESTREL");
        // A $ prefix also means hexadecimal: $100 = 256.
        QTest::newRow("retry delay") << QByteArray("[Comm]\r\nRetry delay=$100\r\n") << QByteArray("Comm/Retry delay") << QByteArray("256");
        // Any non-zero value is stored as 1.
        QTest::newRow("boolean non-zero") << QByteArray("[Language]\r\nisFullCode=7\r\n") << QByteArray("Language/isFullCode") << QByteArray("1");
        QTest::newRow("code page override") << QByteArray("[Language]\r\nCodePage=Big5\r\n") << QByteArray("Language/CodePage") << QByteArray("Big5");
        // With no CodePage key, the _cn suffix selects GBK.
        QTest::newRow("chinese suffix selects GBK") << QByteArray("[Language]\r\nlngstr=_cn\r\n") << QByteArray("Language/CodePage") << QByteArray("GBK");
        // The 29 bytes contain NULs and bytes that are not text, so the key cannot be read and the
        // default 800 remains.
        QTest::newRow("binary junk") << QByteArray("\x00\xff[Comm\x00\r\nRetry delay=\x01\x02\r\n\xfe", 29) << QByteArray("Comm/Retry delay") << QByteArray("800");
    }
    void settingRules()
    {
        QFETCH(QByteArray, content);
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, expected);
        TempHome home;
        home.write(QStringLiteral("SYSTEM.CFG"), content);
        const SystemSettings settings = SystemSettings::load(home.path());
        // The marker tells an absent key apart from an empty value. If a name appears twice, the
        // last match wins.
        QByteArray actual = "<missing>";
        for (const auto& [name, value] : settings.effectiveValues()) {
            if (name == key)
                actual = value;
        }
        QCOMPARE(actual, expected);
    }

    // The empty suffix and _cn in either case count as Chinese; any other suffix does not. Path
    // separators become underscores, so "/../x" gives tessra_.._x.lng inside the home folder.
    void languageSuffixChoosesFileAndDefaults_data()
    {
        QTest::addColumn<QByteArray>("suffix");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<bool>("chinese");
        QTest::newRow("_cn") << QByteArray("_cn") << QStringLiteral("tessra_cn.lng") << true;
        QTest::newRow("_CN") << QByteArray("_CN") << QStringLiteral("tessra_CN.lng") << true;
        QTest::newRow("empty") << QByteArray("") << QStringLiteral("tessra.lng") << true;
        QTest::newRow("_en") << QByteArray("_en") << QStringLiteral("tessra_en.lng") << false;
        QTest::newRow("_de") << QByteArray("_de") << QStringLiteral("tessra_de.lng") << false;
        QTest::newRow("path separators stay in the folder") << QByteArray("/../x") << QStringLiteral("tessra_.._x.lng") << false;
    }
    void languageSuffixChoosesFileAndDefaults()
    {
        QFETCH(QByteArray, suffix);
        QFETCH(QString, fileName);
        QFETCH(bool, chinese);
        TempHome home;
        home.write(QStringLiteral("SYSTEM.CFG"), "[Language]\r\nlngstr=" + suffix + "\r\n");
        const SystemSettings settings = SystemSettings::load(home.path());
        QCOMPARE(settings.LanguageFile, home.path() + fileName);
        // A missing language file is created by load.
        QVERIFY(QFile::exists(settings.LanguageFile));
        QCOMPARE(settings.chineseLanguage(), chinese);
        IniFile written(home.file(QStringLiteral("SYSTEM.CFG")));
        // For Chinese suffixes, the repaired name43 is written as GBK text; otherwise it is
        // written in English.
        QCOMPARE(written.readString("Set BarCode Language", "name43"),
                 chinese ? CodePage::textToGbk(u"条码校验和2") : QByteArray("Barcode chksum2"));
        // The created language file's button text matches the chosen language as well.
        const QByteArray ok = IniFile(settings.LanguageFile).readString("Strings", "sButtonOK");
        QCOMPARE(ok, chinese ? CodePage::textToGbk(u"确定") : QByteArray("Ok"));
    }

    // The default name is lower-case, yet an existing upper-case file is found. Its content is
    // used as it stands, not replaced.
    void languageFileFoundWithoutRegardToCase()
    {
        TempHome home;
        home.write(QStringLiteral("TESSRA_EN.LNG"), "[Strings]\r\nsButtonOK=Fine\r\n");
        const SystemSettings settings = SystemSettings::load(home.path());
        QCOMPARE(settings.LanguageFile, home.path() + QStringLiteral("TESSRA_EN.LNG"));
        QCOMPARE(settings.Language->GetLangText("sButtonOK"), QStringLiteral("Fine"));
    }

    void barcodeElementNames()
    {
        TempHome home;
        home.write(QStringLiteral("SYSTEM.CFG"),
                   "[Set BarCode Language]\r\nname1=Weight\r\nname2=\r\nname43=Check 2\r\n[Language]\r\nCode=South Africa\r\n");
        const SystemSettings settings = SystemSettings::load(home.path());
        const BarcodeElementTable table = BarcodeElementTable::fromSettings(settings);
        QCOMPARE(table.byId(1).Name, QByteArray("Weight"));
        // An empty name in the file keeps the built-in name for that id.
        QCOMPARE(table.byId(2).Name, CodePage::textToGbk(u"部门"));
        QCOMPARE(table.byId(43).Name, QByteArray("Check 2"));
        // Ids missing from the file keep their built-in names.
        QCOMPARE(table.byId(41).Name, QByteArray("\x80"));
        // After fromSettings every entry is enabled, even id 19, which is disabled in the built-in
        // table.
        for (const TSetBarCode& element : table.entries())
            QVERIFY2(element.Enabled, qPrintable(QString::number(element.Id)));
        QVERIFY(!BarcodeElementTable::builtIn().byId(19).Enabled);
        // An unknown id does not fail; it returns the entry whose Id is 14.
        QCOMPARE(table.byId(99).Id, 14);
        // An existing name43 is not overwritten by the repair.
        QCOMPARE(IniFile(home.file(QStringLiteral("SYSTEM.CFG"))).readString("Set BarCode Language", "name43"), QByteArray("Check 2"));
    }

    // isShowIce=1 and IsConfirmMakeFont=0 are valid and kept. IsShowPT=abc and the blank
    // isShowTraceCode count as missing: they are read as false and rewritten as 0.
    void switchesRepairedOnlyWhenMissing()
    {
        TempHome home;
        home.write(QStringLiteral("SYSTEM.CFG"),
                   "[Function]\r\nisShowIce=1\r\nIsConfirmMakeFont=0\r\nIsShowPT=abc\r\nisShowTraceCode= \r\n");
        const SystemSettings settings = SystemSettings::load(home.path());
        const TConfig config(settings.SettingsFile);
        QVERIFY(config.isShowIce);
        QVERIFY(!config.IsConfirmMakeFont);
        QVERIFY(!config.IsShowPT);
        QVERIFY(!config.isShowTraceCode);
        IniFile ini(home.file(QStringLiteral("SYSTEM.CFG")));
        QCOMPARE(ini.readString("Function", "isShowIce"), QByteArray("1"));
        QCOMPARE(ini.readString("Function", "IsConfirmMakeFont"), QByteArray("0"));
        QCOMPARE(ini.readString("Function", "IsShowPT"), QByteArray("0"));
        QCOMPARE(ini.readString("Function", "isShowTraceCode"), QByteArray("0"));
        // Keys absent from the file take their TConfig defaults.
        QCOMPARE(config.LfcodeLen, 6);
        QCOMPARE(config.CboxTolerance, QByteArray("13"));
        QCOMPARE(config.PluAppName, QByteArray("NORPLU.exe"));
        QVERIFY(config.isShowDisDecPoint);
    }

    // The company name is upper-cased on load. TConfig then turns GREECE into isShowRecomdays=1
    // and leaves CompanyID empty, both in memory and in the file.
    void greeceTurnsIntoRecommendedDays()
    {
        TempHome home;
        home.write(QStringLiteral("SYSTEM.CFG"), "[Version]\r\nCompanyID=greece\r\n");
        SystemSettings settings = SystemSettings::load(home.path());
        QCOMPARE(settings.CompanyID, QByteArray("GREECE"));
        const TConfig config(settings.SettingsFile);
        QVERIFY(config.isShowRecomdays);
        QCOMPARE(config.CompanyID, QByteArray());
        IniFile ini(home.file(QStringLiteral("SYSTEM.CFG")));
        // The "<missing>" default is not returned, so the key still exists, now with an empty
        // value.
        QCOMPARE(ini.readString("Version", "CompanyID", "<missing>"), QByteArray());
        QCOMPARE(ini.readString("Function", "isShowRecomdays"), QByteArray("1"));
    }

    // Setters compare with the current value. Setting the same values leaves the file bytes
    // untouched, and only a real change is written.
    void setterWritesOnlyChanges()
    {
        TempHome home;
        SystemSettings settings = SystemSettings::load(home.path());
        TConfig config(settings.SettingsFile);
        const QByteArray before = home.read(QStringLiteral("SYSTEM.CFG"));
        config.SetCompanyID({});
        config.SetShowRecomdays(false);
        QCOMPARE(home.read(QStringLiteral("SYSTEM.CFG")), before);
        config.SetCompanyID("KESTREL");
        QCOMPARE(IniFile(home.file(QStringLiteral("SYSTEM.CFG"))).readString("Version", "CompanyID"), QByteArray("KESTREL"));
    }

    void localConfigTraceCodeDir()
    {
        TempHome home;
        {
            TLocalConfig local(home.file(QStringLiteral("ParamCfg.dat")));
            // With no file, the folder is empty.
            QCOMPARE(local.TraceCodeDir(), QByteArray());
            local.SetTraceCodeDir({});
            // Setting the empty value that is already current creates no file.
            QVERIFY(!QFile::exists(home.file(QStringLiteral("ParamCfg.dat"))));
            local.SetTraceCodeDir("D:\\trace");
        }
        // The file is checked after the object has left scope; it holds the single [set] section.
        QCOMPARE(home.read(QStringLiteral("ParamCfg.dat")), QByteArray("[set]\r\nTraceCodeDir=D:\\trace\r\n"));
        QCOMPARE(TLocalConfig(home.file(QStringLiteral("ParamCfg.dat"))).TraceCodeDir(), QByteArray("D:\\trace"));
    }

    void formFont()
    {
        TempHome home;
        home.write(QStringLiteral("SYSTEM.CFG"), "[Font Option]\r\nFontSize=11\r\n");
        IniFile ini(home.file(QStringLiteral("SYSTEM.CFG")));
        // Font name and charset come from defaults (Arial, 1) while the size 11 comes from the
        // file.
        const FormFont dialog = readFormFont(ini, 0);
        QCOMPARE(dialog.name, QByteArray("Arial"));
        QCOMPARE(dialog.size, 11);
        QCOMPARE(dialog.charset, 1);
        // A non-zero second argument wins over the FontSize in the file.
        QCOMPARE(readFormFont(ini, 12).size, 12);
        const FormFont main = readMainWindowFont(ini);
        QCOMPARE(main.name, QByteArray("MS Sans Serif"));
        QCOMPARE(main.size, 11);
        // The main window font and the form font share keys, so this write changes what
        // readFormFont returns.
        writeMainWindowFont(ini, { "WenQuanYi Zen Hei", 12, 134 });
        QCOMPARE(readFormFont(ini, 0).name, QByteArray("WenQuanYi Zen Hei"));
        QCOMPARE(readFormFont(ini, 0).charset, 134);
    }
};

// No application object is created, and none of these tests needs one.
QTEST_APPLESS_MAIN(TestSystemSettings)
#include "tst_systemsettings.moc"
