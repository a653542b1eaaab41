/*
 * Tests the function-settings editor. FunctionEditor opens a FunctionPage from SystemSettings, the
 * page holds each key within its control's range, and closing, exporting or loading writes or
 * reads INI files in the SYSTEM.CFG format. FunctionPageRules takes an Installation (language
 * code, scale model and switches) and decides which keys are visible, which weight units are
 * hidden and which values apply() forces. Some tests build FUNCTION.USR after editing to check
 * that the written values reach the packet.
 */
#include "FunctionTestHome.h"

#include "config/CodePage.h"
#include "config/IniFile.h"
#include "function/FunctionEditor.h"
#include "function/FunctionPage.h"
#include "function/FunctionPageRules.h"

#include <QTest>

namespace {

// Element names in SYSTEM.CFG are compared as GBK bytes, so expected names are converted through
// CodePage.
QByteArray gbk(const char16_t* text)
{
    return CodePage::textToGbk(QStringView(text));
}

// Dereferences SettingsFile; the tests read what the editor and upload wrote through this same
// object.
IniFile& ini(FunctionTestHome& home)
{
    return *home.settings.SettingsFile;
}

// The model defaults to LS, and the other Installation fields keep their defaults.
FunctionPageRules rulesFor(const QByteArray& code, const QByteArray& model = "LS")
{
    FunctionPageRules::Installation installation;
    installation.languageCode = code;
    installation.scaleModel = model;
    return FunctionPageRules(installation);
}

} // namespace

class TestFunctionPage : public QObject
{
    Q_OBJECT
private slots:
    // A SYSTEM.CFG without [Default] opens with the editor's defaults, and closing writes them.
    void editorDefaultsAreWrittenOnClose()
    {
        FunctionTestHome home("[Decimal]\r\nPosition=1\r\n");
        FunctionPage page = FunctionEditor::open(home.settings);
        QCOMPARE(page.number("Package torlance"), 1);
        QCOMPARE(page.number("Date format"), 1);
        QCOMPARE(page.text("AD value"), QByteArray("1536"));
        // The page shows decimal position 2 even though [Decimal] holds 1.
        QCOMPARE(page.number("Decimal position"), 2);
        // The default units are bits 1, 4 and 10, so 2 + 16 + 1024 = 1042 is written as "1042".
        QCOMPARE(page.number("Weight unit flag"), (1 << 1) | (1 << 4) | (1 << 10));
        // The box shows unticked yet is written as "1", so this control stores the inverse of its
        // tick.
        QVERIFY(!page.ticked("Allow zero price Rejigger"));
        QCOMPARE(page.text("UnLock tare password"), QByteArray("5827"));

        QString error;
        // true keeps the same-setting switches as they are.
        QVERIFY2(FunctionEditor::close(page, home.settings, true, &error), qPrintable(error));
        const IniFile& file = ini(home);
        QCOMPARE(file.readString("Default", "Package torlance"), QByteArray("1"));
        QCOMPARE(file.readString("Default", "Date format"), QByteArray("1"));
        QCOMPARE(file.readString("Default", "AD value"), QByteArray("1536"));
        QCOMPARE(file.readString("Default", "Weight unit flag"), QByteArray("1042"));
        QCOMPARE(file.readString("Default", "Allow zero price Rejigger"), QByteArray("1"));
        // No label type is written as an empty value.
        QCOMPARE(file.readString("Default", "All weight LabelType"), QByteArray());

        // Those values now make FUNCTION.USR.
        const QByteArray packet = home.build();
        QCOMPARE(int(static_cast<quint8>(packet[8])), 1);
        QCOMPARE(int(static_cast<quint8>(packet[15])), 1);
        QCOMPARE(packet.mid(21, 2).toHex(), QByteArray("0600"));
        // 1042 splits as 1042 & 0x7f = 18 = 0x12 and 1042 >> 7 = 8, giving 12 08 at bytes 18 and
        // 19.
        QCOMPARE(packet.mid(18, 2).toHex(), QByteArray("1208"));
    }

    void valuesTakenIntoTheControls_data()
    {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<int>("shown");
        // A stored value outside a control's range is clamped: tolerance 25 shows 20 and 0 shows
        // 1, a date format past its list shows 2, and paper type 4 is within range.
        QTest::newRow("tolerance above its range") << QByteArray("Package torlance") << QByteArray("25") << 20;
        QTest::newRow("tolerance below its range") << QByteArray("Package torlance") << QByteArray("0") << 1;
        QTest::newRow("rounding of 0") << QByteArray("Rounding") << QByteArray("0") << 1;
        QTest::newRow("alignment") << QByteArray("Align") << QByteArray("-9") << -8;
        QTest::newRow("heat time") << QByteArray("Heat time") << QByteArray("0") << -4;
        QTest::newRow("date format past the list") << QByteArray("Date format") << QByteArray("7") << 2;
        QTest::newRow("paper type 4 is taken") << QByteArray("Paper type") << QByteArray("4") << 4;
        // $69 is read as hex, giving 105.
        QTest::newRow("barcode type of all PLUs") << QByteArray("All PLU Barcode Type") << QByteArray("$69") << 105;
        // A number followed by other text reads as 0.
        QTest::newRow("not a number") << QByteArray("Back step") << QByteArray("12x") << 0;
        // Only the 13 unit bits are kept: 9000 & 0x1fff = 9000 - 8192 = 808, and -1 has every bit
        // set, giving 8191.
        QTest::newRow("units above bit 12 are no boxes") << QByteArray("Weight unit flag") << QByteArray("9000") << 808;
        QTest::newRow("all units") << QByteArray("Weight unit flag") << QByteArray("-1") << 8191;
    }
    void valuesTakenIntoTheControls()
    {
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, stored);
        QFETCH(int, shown);
        FunctionTestHome home("[Default]\r\n" + key + "=" + stored + "\r\n");
        QCOMPARE(FunctionEditor::open(home.settings).number(key), shown);
    }

    // A password field holds one to four digits; a stored text it cannot hold shows the digits
    // the scale would get from it.
    void passwords_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QByteArray>("shown");
        QTest::newRow("four digits") << QByteArray("0420") << QByteArray("0420");
        QTest::newRow("one digit") << QByteArray("7") << QByteArray("7");
        // As in the packet, five digits keep the last four, and letters, a sign or an empty text
        // show the default password.
        QTest::newRow("five digits") << QByteArray("12345") << QByteArray("2345");
        QTest::newRow("letters") << QByteArray("12ab") << QByteArray("5827");
        QTest::newRow("negative") << QByteArray("-12") << QByteArray("5827");
        QTest::newRow("empty") << QByteArray("") << QByteArray("5827");
    }
    void passwords()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QByteArray, shown);
        FunctionTestHome home("[Default]\r\nUnLock system password=" + stored + "\r\n");
        FunctionPage page = FunctionEditor::open(home.settings);
        QCOMPARE(page.text("UnLock system password"), shown);
    }

    void refusedTexts_data()
    {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("accepted");
        // setText returns false and keeps the old text on refusal: the AD value takes 19999 but
        // not 20000 or 0, the adjustment takes -128 but not 128, and an empty label type is
        // accepted while an unknown code is refused.
        QTest::newRow("password of four digits") << QByteArray("UnLock PLU edit password") << QByteArray("0001") << true;
        QTest::newRow("password of five digits") << QByteArray("UnLock PLU edit password") << QByteArray("12345") << false;
        QTest::newRow("password with a letter") << QByteArray("UnLock PLU edit password") << QByteArray("12a") << false;
        QTest::newRow("empty password") << QByteArray("UnLock PLU edit password") << QByteArray() << false;
        QTest::newRow("AD value") << QByteArray("AD value") << QByteArray("19999") << true;
        QTest::newRow("AD value of 20000") << QByteArray("AD value") << QByteArray("20000") << false;
        QTest::newRow("AD value of 0") << QByteArray("AD value") << QByteArray("0") << false;
        QTest::newRow("AD adjustment") << QByteArray("Adjust AD value") << QByteArray("-128") << true;
        QTest::newRow("AD adjustment of 128") << QByteArray("Adjust AD value") << QByteArray("128") << false;
        QTest::newRow("label type") << QByteArray("All PCS LabelType") << QByteArray("E1") << true;
        QTest::newRow("no label type") << QByteArray("All PCS LabelType") << QByteArray() << true;
        QTest::newRow("unknown label type") << QByteArray("All PCS LabelType") << QByteArray("F0") << false;
    }
    void refusedTexts()
    {
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, text);
        QFETCH(bool, accepted);
        FunctionPage page;
        // The text is taken from a fresh page, so a refusal must leave the page's default in
        // place.
        const QByteArray before = page.text(key);
        QCOMPARE(page.setText(key, text), accepted);
        QCOMPARE(page.text(key), accepted ? text : before);
    }

    // Whatever a page holds is read back the same from the section it was written to.
    void writtenPageReadsBackEqual()
    {
        FunctionTestHome home;
        const BarcodeElementTable table = BarcodeElementTable::builtIn();
        FunctionPage page;
        for (const FunctionBindings::Binding& binding : FunctionBindings::all()) {
            using FunctionBindings::Control;
            // Ticks a box only where its fallback is 0 and sets every number and choice to its
            // maximum, moving the values away from the usual defaults.
            if (binding.control == Control::Check || binding.control == Control::InvertedCheck)
                page.setTicked(binding.key, binding.fallback == 0);
            else if (binding.control == Control::Number || binding.control == Control::Choice)
                page.setNumber(binding.key, binding.maximum);
        }
        // 0x1555 sets every other bit across the 13 units.
        page.setNumber("Weight unit flag", 0x1555);
        QVERIFY(page.setText("UnLock account password", "0042"));
        QVERIFY(page.setText("All weight LabelType", "C1"));
        QVERIFY(page.setText("AD value", "8000"));
        QVERIFY(page.setText("Server IP", "10.0.0.9"));
        // Elements are copied from the built-in table by id; element 1 then gets shift 2 and is
        // marked as a weight.
        page.Barcode.Elements[0] = table.byId(2);
        page.Barcode.Elements[0].Length = 2;
        page.Barcode.Elements[1] = table.byId(1);
        page.Barcode.Elements[1].Length = 5;
        page.Barcode.Elements[1].Shift = 2;
        page.Barcode.Elements[1].IsWeight = true;
        page.Barcode.Elements[2] = table.byId(14);
        QVERIFY(page.write(ini(home), "Default"));

        const FunctionPage read = FunctionPage::load(ini(home), "Default", table, TCustomBarcode());
        // Loading [Default] alone does not give the page back, but loadExported does.
        QVERIFY(!(read == page));
        QCOMPARE(FunctionPage::loadExported(ini(home), table, TCustomBarcode()), page);
        const IniFile& file = ini(home);
        // BarCode2 holds element 1: its GBK name, then "__" and its shift 2.
        QCOMPARE(file.readString("Set BarCode", "BarCode2"), gbk(u"数(重)量") + "__2");
        QCOMPARE(file.readString("Default", "Print Background"), QByteArray("0"));
        QCOMPARE(file.readString("Default", "Allow zero price Rejigger"), QByteArray("0"));
    }

    // "default setting": [DefaultValue] and [SetDefaultBarCode]; a missing element is "NULL".
    void factoryValues()
    {
        // Rounding=9 in [Default] must be ignored, because factory values come from [DefaultValue]
        // and [SetDefaultBarCode].
        FunctionTestHome home("[Default]\r\nRounding=9\r\n[DefaultValue]\r\nRounding=7\r\nPrint Background=0\r\n"
                              "[SetDefaultBarCode]\r\nBarCode1=" + gbk(u"部门") + "\r\nBarCodeValue1=2\r\nBarCode2="
                              + gbk(u"数(重)量") + "__1\r\nBarCodeValue2=5\r\n");
        const FunctionPage page = FunctionEditor::factoryValues(home.settings);
        QCOMPARE(page.number("Rounding"), 7);
        QVERIFY(!page.ticked("Print Background"));
        // Date format is absent from [DefaultValue], so it takes the editor default 1.
        QCOMPARE(page.number("Date format"), 1);
        QCOMPARE(page.Barcode.Elements[0].Id, 2);
        // BarCodeValue1=2 becomes the first element's length, and the "__1" after the second name
        // becomes that element's shift.
        QCOMPARE(int(page.Barcode.Elements[0].Length), 2);
        QCOMPARE(page.Barcode.Elements[1].Id, 1);
        QCOMPARE(page.Barcode.Elements[1].Shift, 1);
        // Elements 2 to 5 are not listed, so each is id 14 named "NULL".
        for (int i = 2; i < 6; ++i) {
            QCOMPARE(page.Barcode.Elements[i].Id, 14);
            QCOMPARE(page.Barcode.Elements[i].Name, QByteArray("NULL"));
        }
    }

    // Export then Load gives the page back, custom barcode included; a file without
    // [Set BarCode] keeps the barcode shown.
    void exportedAndLoaded()
    {
        FunctionTestHome home;
        const BarcodeElementTable table = BarcodeElementTable::builtIn();
        FunctionPage page = FunctionEditor::open(home.settings);
        page.setNumber("Label type", 3);
        page.Barcode.Elements[0] = table.byId(3);
        page.Barcode.Elements[0].Length = 5;
        QString error;
        const QString exported = home.path(QStringLiteral("shop.cfg"));
        QVERIFY2(FunctionEditor::exportFile(page, exported, &error), qPrintable(error));
        // exportFile writes only the chosen file.
        QVERIFY2(!readFile(home.path(QStringLiteral("SYSTEM.CFG"))).contains("Label type"), "an export leaves SYSTEM.CFG");

        const FunctionPage other = FunctionEditor::open(home.settings);
        // The loaded page equals the exported one, custom barcode included.
        const auto loaded = FunctionEditor::loadFile(home.settings, other, exported, &error);
        QVERIFY2(loaded, qPrintable(error));
        QCOMPARE(*loaded, page);

        QVERIFY(writeFile(home.path(QStringLiteral("plain.cfg")), "[Default]\r\nLabel type=2\r\n"));
        // plain.cfg has no [Set BarCode], so element 0 keeps id 3 from the page passed in.
        const auto plain = FunctionEditor::loadFile(home.settings, page, home.path(QStringLiteral("plain.cfg")), &error);
        QVERIFY2(plain, qPrintable(error));
        QCOMPARE(plain->number("Label type"), 2);
        QCOMPARE(plain->Barcode.Elements[0].Id, 3);

        // Loading a missing file fails, and the error names the file.
        QVERIFY(!FunctionEditor::loadFile(home.settings, page, home.path(QStringLiteral("none.cfg")), &error));
        QVERIFY2(error.contains(QStringLiteral("none.cfg")), qPrintable(error));
    }

    // Closing writes [Default] only; "Use Message2" reaches the settings; the same-setting
    // switches are turned off unless kept.
    void closing_data()
    {
        QTest::addColumn<bool>("keepSameSetting");
        QTest::newRow("kept") << true;
        QTest::newRow("turned off") << false;
    }
    void closing()
    {
        QFETCH(bool, keepSameSetting);
        // Two same-setting sections and a scale section are present before closing.
        FunctionTestHome home("[TESSRA]\r\nUse Same Setting=1\r\n[FERRUM]\r\nUse Same Setting=1\r\n"
                              "[10.0.0.5]\r\nRounding=3\r\n");
        FunctionPage page = FunctionEditor::open(home.settings);
        page.setTicked("Use Message2", true);
        // UseMessage2 reaches the settings only on close, not on setTicked.
        QVERIFY(!home.settings.UseMessage2);
        QString error;
        QVERIFY2(FunctionEditor::close(page, home.settings, keepSameSetting, &error), qPrintable(error));
        QVERIFY(home.settings.UseMessage2);
        const IniFile& file = ini(home);
        QCOMPARE(file.readBool("TESSRA", "Use Same Setting", false), keepSameSetting);
        QCOMPARE(file.readBool("FERRUM", "Use Same Setting", false), keepSameSetting);
        // The scale section still holds only its Rounding key.
        QCOMPARE(file.keyNames("10.0.0.5"), QList<QByteArray> { "Rounding" });
    }

    void closingWithSettingsThatCannotBeSaved()
    {
        FunctionTestHome home;
        const QString path = home.path(QStringLiteral("SYSTEM.CFG"));
        // The explicit length of 17 keeps the NUL byte and the text after it, which a plain char*
        // conversion would cut off.
        QVERIFY(writeFile(path, QByteArray("[Default]\r\n\0binary", 17)));
        // Settings are reloaded so they read the new file.
        home.settings = SystemSettings::load(home.dir.path());
        QString error;
        QVERIFY(!FunctionEditor::close(FunctionEditor::open(home.settings), home.settings, true, &error));
        QVERIFY2(error.contains(QStringLiteral("SYSTEM.CFG")), qPrintable(error));
        // A failed close leaves the file byte for byte as it was.
        QCOMPARE(readFile(path), QByteArray("[Default]\r\n\0binary", 17));
    }

    void visibility_data()
    {
        QTest::addColumn<QByteArray>("code");
        QTest::addColumn<QByteArray>("model");
        QTest::addColumn<QList<QByteArray>>("hidden");
        QTest::addColumn<QList<QByteArray>>("shown");
        QTest::addColumn<int>("hiddenUnits");
        const QList<QByteArray> importUnitsHidden { "Allow print zero weight", "Package torlance", "Rounding",
                                                    "Print weight unit of unit price", "Total price discount", "Account type" };
        // These units are bits 0, 1, 2, 4, 6, 7, 8, 9, 11 and 12; BRAZIL and AUSTRALIA also hide
        // bit 5, while VENEZUELA keeps it.
        const int units = 0b1101111010111;
        QTest::newRow("BRAZIL") << QByteArray("BRAZIL") << QByteArray("LS") << importUnitsHidden + QList<QByteArray> { "Sale date adjust" }
                                << QList<QByteArray> { "Message2", "Decimal position" } << (units | (1 << 5));
        // With an LP scale, BRAZIL also hides Message2.
        QTest::newRow("BRAZIL with an LP scale") << QByteArray("BRAZIL") << QByteArray("LP") << QList<QByteArray> { "Message2" }
                                                 << QList<QByteArray> {} << (units | (1 << 5));
        QTest::newRow("VENEZUELA keeps Lb") << QByteArray("VENEZUELA") << QByteArray("LB")
                                            << importUnitsHidden + QList<QByteArray> { "Decimal position" }
                                            << QList<QByteArray> { "Message2" } << units;
        QTest::newRow("AUSTRALIA") << QByteArray("AUSTRALIA") << QByteArray("LS") << QList<QByteArray> { "Allow print zero weight" }
                                   << QList<QByteArray> {} << (units | (1 << 5));
        // ENGLISH and SOUTH AFRICA hide no unit.
        QTest::newRow("ENGLISH") << QByteArray("ENGLISH") << QByteArray("LS") << QList<QByteArray> { "Enable BarCodeType", "All PCS LabelType" }
                                 << QList<QByteArray> { "Sale date adjust", "Rounding", "Package torlance" } << 0;
        QTest::newRow("SOUTH AFRICA") << QByteArray("SOUTH AFRICA") << QByteArray("LS") << QList<QByteArray> {}
                                      << QList<QByteArray> { "Sale date adjust" } << 0;
        QTest::newRow("CHINESE") << QByteArray("CHINESE") << QByteArray("LS")
                                 << QList<QByteArray> { "Sale date adjust", "Heat time", "AD value", "Adjust AD value", "Server IP",
                                                        "Tick Align", "ChkSYS_66_12" }
                                 << QList<QByteArray> { "Enable BarCodeType", "All PLU Barcode Type", "All weight LabelType",
                                                        "Lock tare function", "UnLock tare password" }
                                 << 0;
    }
    void visibility()
    {
        QFETCH(QByteArray, code);
        QFETCH(QByteArray, model);
        QFETCH(QList<QByteArray>, hidden);
        QFETCH(QList<QByteArray>, shown);
        QFETCH(int, hiddenUnits);
        const FunctionPageRules rules = rulesFor(code, model);
        // The key is the failure message, so a failing row names the key.
        for (const QByteArray& key : hidden)
            QVERIFY2(!rules.visible(key), key.constData());
        for (const QByteArray& key : shown)
            QVERIFY2(rules.visible(key), key.constData());
        QCOMPARE(rules.hiddenUnits(), hiddenUnits);
    }

    void switchesOfTheInstallation()
    {
        // lockTareFlag hides both tare keys, and ticketAlign shows Tick Align, which CHINESE
        // otherwise hides; the listed option box is shown while the unlisted ChkSYS_67_78 stays
        // hidden.
        FunctionPageRules::Installation installation;
        installation.languageCode = "CHINESE";
        installation.lockTareFlag = true;
        installation.ticketAlign = true;
        installation.captionedOptionBoxes = { "ChkSYS_67_56" };
        const FunctionPageRules rules(installation);
        QVERIFY(!rules.visible("Lock tare function"));
        QVERIFY(!rules.visible("UnLock tare password"));
        QVERIFY(rules.visible("Tick Align"));
        QVERIFY(rules.visible("ChkSYS_67_56"));
        QVERIFY(!rules.visible("ChkSYS_67_78"));
    }

    // Hidden units are cleared, a hidden rounding is rule 5 and a hidden decimal position 2.
    void valuesForcedByTheInstallation()
    {
        FunctionPage page;
        page.setNumber("Weight unit flag", 8191);
        page.setNumber("Rounding", 9);
        page.setNumber("Decimal position", 3);
        // apply clears the hidden units, so 8191 minus VENEZUELA's mask leaves bits 3, 5 and 10;
        // that language hides rounding and decimal position, so they are forced to 5 and 2.
        rulesFor("VENEZUELA").apply(page);
        QCOMPARE(page.number("Weight unit flag"), (1 << 3) | (1 << 5) | (1 << 10));
        QCOMPARE(page.number("Rounding"), 5);
        QCOMPARE(page.number("Decimal position"), 2);

        page.setNumber("Rounding", 9);
        page.setNumber("Decimal position", 3);
        // ENGLISH shows both keys, so apply leaves 9 and 3 untouched.
        rulesFor("ENGLISH").apply(page);
        QCOMPARE(page.number("Rounding"), 9);
        QCOMPARE(page.number("Decimal position"), 3);
    }

    // The option boxes follow the captions of the language file.
    void optionBoxCaptionsFromTheLanguageFile()
    {
        FunctionTestHome home;
        // The caption is written into [SetFunForm] of the language file, and the settings are
        // reloaded so the rules see it.
        IniFile(home.settings.LanguageFile).writeString("SetFunForm", "ChkSYS_68_34.Caption", "Beep on print");
        home.settings = SystemSettings::load(home.dir.path());
        const FunctionPageRules rules = FunctionEditor::rules(home.settings);
        QVERIFY(rules.visible("ChkSYS_68_34"));
        QVERIFY(!rules.visible("ChkSYS_68_12"));
    }
};

QTEST_GUILESS_MAIN(TestFunctionPage)
#include "tst_functionpage.moc"
