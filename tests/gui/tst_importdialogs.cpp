/*
 * Drives the data-import dialog and the unit-value dialog offscreen against a SYSTEM.CFG kept in a
 * temporary home. Message boxes are scripted through UserDialogs: answers are queued before a
 * call, and every message shown is collected and taken afterwards. Desktop opens are recorded in
 * FOpened instead of starting anything. Each test begins from a freshly written config with its
 * import settings reloaded. A missing ImportPluSet section in that config is then the sign that
 * nothing was stored.
 */
#include "TempHome.h"

#include "common/DesktopOpener.h"
#include "common/UserDialogs.h"
#include "import/TFrmImportPluSet.h"
#include "import/TFrmWeightUnitSet.h"

#include "config/IniFile.h"
#include "config/SystemSettings.h"
#include "config/TConfig.h"
#include "import/ImportSettings.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <functional>

using Edit = std::function<void(TFrmImportPluSet&)>;
// Lets QTest::addColumn<Edit> and QFETCH carry a std::function through the data table of
// saveRefusesInOrder; without the declaration neither compiles.
Q_DECLARE_METATYPE(Edit)

namespace {

// Finds a dialog child by object name. In debug builds the assert stops at the lookup when a
// widget name no longer matches, instead of later at a null dereference.
template<typename T>
T* control(QWidget& dialog, const char* name)
{
    auto* found = dialog.findChild<T*>(QString::fromLatin1(name));
    Q_ASSERT(found);
    return found;
}

// Ten TAB-separated lines of a supplier; line 3 carries the given price.
QByteArray supplierFile(const QByteArray& priceOfLine3 = "3.50")
{
    QByteArray text;
    for (int i = 1; i <= 10; ++i)
        text += "0\tArticle\t" + QByteArray::number(1000 + i) + "\t88\t\t" + (i == 3 ? priceOfLine3 : QByteArray("1.25")) + "\tkg\r\n";
    return text;
}

} // namespace

// The "Data import" and "Unit value setting" dialogs on the program's own SYSTEM.CFG: what Save
// refuses and in which order, the file check with the values shown, what is stored and how.
class TestImportDialogs : public QObject
{
    Q_OBJECT
private:
    // Its file() and read() paths are what the dialogs write to, so tests read results back
    // through it.
    TempHome FHome;
    // The settings object from LoadSystemSettings; the dialogs get this same pointer, so tests
    // read stored values from it directly.
    std::shared_ptr<IniFile> FSettings;
    // Paths handed to the desktop opener, in order.
    QStringList FOpened;

    // The reload keeps GetConfig() in step with the rewritten file. The default text has no
    // ImportPluSet section.
    void resetSettings(const QByteArray& text = "[TESSRA]\r\nWorkDir=work\r\n")
    {
        FHome.write("SYSTEM.CFG", text);
        GetConfig().ReloadImportSettings();
    }

private slots:
    // The work directory must exist because supplier and output files are written under work/.
    // LoadSystemSettings must run before SettingsFile is taken.
    void initTestCase()
    {
        FHome.write("SYSTEM.CFG", "[TESSRA]\r\nWorkDir=work\r\n");
        QDir(FHome.path()).mkdir(QStringLiteral("work"));
        LoadSystemSettings(FHome.path());
        FSettings = systemSettings().SettingsFile;
        UserDialogs::setScripted(true);
        // Returning true makes the dialog treat each open as successful.
        DesktopOpener::setHandler([this](const QString& path) {
            FOpened.append(path);
            return true;
        });
    }

    void init()
    {
        resetSettings();
        // Drops messages left over from an earlier test so each comparison sees only its own.
        UserDialogs::takeShown();
        FOpened.clear();
    }

    // Each row applies an edit and names the one message Save must show and the widget that must
    // get focus. Rows stack several faults to fix the order: "no name, before everything" also
    // clears LFCode and empties the separator, yet only the name message appears.
    void saveRefusesInOrder_data()
    {
        QTest::addColumn<Edit>("edit");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");

        auto tick = [](const char* name, bool on) {
            // The name is a string literal, so capturing the pointer is enough.
            return [name, on](TFrmImportPluSet& d) { control<QCheckBox>(d, name)->setChecked(on); };
        };
        auto noPosition = [](ImportField field) { return [field](TFrmImportPluSet& d) { d.positionList(field)->setCurrentIndex(-1); }; };
        auto customEmpty = [](TFrmImportPluSet& d) {
            // Two spaces are expected to count as empty, per the message in the last row.
            control<QComboBox>(d, "CboxPluSep")->setCurrentIndex(ImportSettings::Custom);
            control<QLineEdit>(d, "edtCustSep")->setText(QStringLiteral("  "));
        };
        auto all = [](std::initializer_list<Edit> edits) {
            // The braced list's backing array ends with the full-expression, so the edits are
            // copied into a QList that lives in the returned function.
            return Edit([edits = QList<Edit>(edits)](TFrmImportPluSet& d) {
                for (const Edit& e : edits)
                    e(d);
            });
        };
        QTest::newRow("no name, before everything") << all({ tick("ChkPluName", false), tick("ChkLfCode", false), customEmpty })
                                                    << QStringLiteral("PluName Can Not be empty") << QStringLiteral("ChkPluName");
        QTest::newRow("no name position") << all({ noPosition(ImportField::PluName), tick("ChkLfCode", false) })
                                          << QStringLiteral("plu name of the position must be greater than 0") << QStringLiteral("CboxPluName");
        QTest::newRow("no LFCode") << all({ tick("ChkLfCode", false), noPosition(ImportField::LfCode), customEmpty })
                                   << QStringLiteral("LFCode can not be empty") << QStringLiteral("ChkLfCode");
        QTest::newRow("no LFCode position") << all({ noPosition(ImportField::LfCode), customEmpty })
                                            << QStringLiteral("LFCode of the position must be greater than 0") << QStringLiteral("CboxLfcode");
        QTest::newRow("empty custom separator") << Edit(customEmpty) << QStringLiteral("Custom separator cannot be empty")
                                                << QStringLiteral("edtCustSep");
    }

    void saveRefusesInOrder()
    {
        QFETCH(Edit, edit);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        // Taken before the dialog exists so the file can be compared byte for byte after the
        // refusal.
        const QByteArray before = FHome.read("SYSTEM.CFG");
        TFrmImportPluSet dialog(FSettings, FHome.path());
        dialog.load({});
        dialog.show();
        edit(dialog);
        dialog.save();
        // Exactly one message: a refusal stops at the first fault found.
        QCOMPARE(UserDialogs::takeShown(), QStringList { message });
        QCOMPARE(dialog.focusWidget()->objectName(), focus);
        QVERIFY(dialog.isVisible());
        QCOMPARE(FHome.read("SYSTEM.CFG"), before);
        // Leaving without saving after a refusal tells the caller so.
        UserDialogs::queueAnswer(false);
        // With the queued "no" to the save question, the dialog closes with Refused rather than
        // NotSaved.
        dialog.reject();
        QCOMPARE(dialog.result(), int(TFrmImportPluSet::Refused));
    }

    void aBadFilePutsTheFocusOnTheFieldAtFault()
    {
        FHome.write("work/supplier.txt", supplierFile("1000000"));
        TFrmImportPluSet dialog(FSettings, FHome.path());
        dialog.load(FHome.file("work/supplier.txt"));
        dialog.show();

        // Read with commas, a TAB line has no LFCode field.
        dialog.save();
        QCOMPARE(UserDialogs::takeShown(), QStringList { QStringLiteral("Did not find the Lfcode field (line 1)") });
        // The default separator in the freshly written config is expected to read the TAB line as
        // one field, hence the LFCode complaint.
        QCOMPARE(dialog.focusWidget(), dialog.positionList(ImportField::LfCode));

        control<QComboBox>(dialog, "CboxPluSep")->setCurrentIndex(ImportSettings::Tab);
        dialog.save();
        QCOMPARE(UserDialogs::takeShown(),
                 QStringList { QStringLiteral("The [3] line of the UnitPrice[1000000] error, the value range should be 0 to 999999.99, "
                                              "please confirm the location is wrong Or plu file is wrong?") });
        QCOMPARE(dialog.focusWidget(), dialog.positionList(ImportField::UnitPrice));
        // A refused Save writes no section, even after the separator was changed.
        QVERIFY(!FSettings->sectionExists("ImportPluSet"));

        // Taking the price off lets the file pass; the values shown are stored.
        control<QCheckBox>(dialog, "ChkUnitPrice")->setChecked(false);
        dialog.save();
        QCOMPARE(UserDialogs::takeShown(), QStringList());
        QCOMPARE(dialog.result(), int(TFrmImportPluSet::Saved));
        // Stored as the combo index; Tab reads back as 1 in both the file and GetConfig().
        QCOMPARE(FSettings->readInteger("ImportPluSet", "CboxPluSep", -1), 1);
        QCOMPARE(FSettings->readString("ImportPluSet", "ChkUnitPrice"), QByteArray("0"));
        QCOMPARE(GetConfig().CboxPluSep, 1);
        QCOMPARE(GetConfig().ChkUnitPrice, false);
    }

    void theDialogBoundsTheLfCodeByItsDigitSetting()
    {
        // LfcodeLen=7 widens the allowed code, and CboxPluSep=1 preselects the TAB separator.
        resetSettings("[TESSRA]\r\nWorkDir=work\r\n[ImportPluSet]\r\nCboxPluSep=1\r\n[PLU]\r\nLfcodeLen=7\r\n");
        QByteArray text = supplierFile();
        text.replace("1004", "2000000");
        FHome.write("work/supplier.txt", text);
        TFrmImportPluSet dialog(FSettings, FHome.path());
        dialog.load(FHome.file("work/supplier.txt"));
        dialog.save();
        QCOMPARE(UserDialogs::takeShown(), QStringList());
        QCOMPARE(dialog.result(), int(TFrmImportPluSet::Saved));
    }

    void valuesAreStoredByTag()
    {
        TFrmImportPluSet dialog(FSettings, FHome.path());
        dialog.load({});
        control<QCheckBox>(dialog, "ChkHotKey")->setChecked(true);
        control<QComboBox>(dialog, "CboxHotKey")->setCurrentText(QStringLiteral("12"));
        control<QComboBox>(dialog, "CboxPluSep")->setCurrentIndex(ImportSettings::FixedWidth);
        control<QComboBox>(dialog, "HotKey_Len")->setCurrentText(QStringLiteral("4"));
        control<QCheckBox>(dialog, "ChkDiv1000")->setChecked(true);
        control<QCheckBox>(dialog, "ChkFixWeightUnit")->setChecked(true);
        control<QComboBox>(dialog, "CboxFixWeightUnit")->setCurrentIndex(9);
        QVERIFY(dialog.modified());
        dialog.save();
        QCOMPARE(dialog.result(), int(TFrmImportPluSet::Saved));

        // A separate IniFile read from disk proves the values reached the file, not just the
        // shared object.
        const IniFile stored(FHome.file("SYSTEM.CFG"));
        // Untouched controls are stored too: ChkDiv100 reads "0" because ticking ChkDiv1000
        // cleared it, and PluName_Len and edtCustSep are stored as empty.
        const std::pair<const char*, QByteArray> expected[] = {
            { "ChkHotKey", "1" }, { "CboxHotKey", "12" }, { "HotKey_Len", "4" }, { "PluName_Len", "" },
            { "CboxPluSep", "4" }, { "ChkDiv100", "0" }, { "ChkDiv1000", "1" }, { "ChkFixWeightUnit", "1" },
            { "ChkWeightUnit", "0" }, { "CboxFixWeightUnit", "9" }, { "CboxWeightPos", "7" }, { "edtCustSep", "" },
        };
        for (const auto& [key, value] : expected)
            QCOMPARE(stored.readString("ImportPluSet", key, "missing"), value);

        // Shown again as stored, and what the import now takes.
        TFrmImportPluSet again(FSettings, FHome.path());
        again.load({});
        QCOMPARE(control<QComboBox>(again, "CboxHotKey")->currentText(), QStringLiteral("12"));
        QCOMPARE(control<QComboBox>(again, "HotKey_Len")->currentText(), QStringLiteral("4"));
        // Unit index 9 is shown as the text "PCS(g)".
        QCOMPARE(control<QComboBox>(again, "CboxFixWeightUnit")->currentText(), QStringLiteral("PCS(g)"));
        // A dialog freshly loaded from stored values starts unmodified.
        QVERIFY(!again.modified());
        // The process-wide settings now follow what was stored: FixedWidth, HotKey length 4 and
        // only the ×1000 option.
        const ImportSettings taken = ImportSettings::fromProcess();
        QCOMPARE(taken.separatorChoice, int(ImportSettings::FixedWidth));
        QCOMPARE(taken.field(ImportField::HotKey).length, 4);
        QCOMPARE(taken.fixedWeightUnitIndex, 9);
        QVERIFY(!taken.multiplyBy100 && taken.multiplyBy1000 && taken.fixedWeightUnit);
    }

    void optionsClearEachOtherAndFollowTheSeparator()
    {
        TFrmImportPluSet dialog(FSettings, FHome.path());
        dialog.load({});
        dialog.show();
        auto* div100 = control<QCheckBox>(dialog, "ChkDiv100");
        auto* div1000 = control<QCheckBox>(dialog, "ChkDiv1000");
        auto* fixed = control<QCheckBox>(dialog, "ChkFixWeightUnit");
        auto* byText = control<QCheckBox>(dialog, "ChkWeightUnit");
        auto* units = control<QPushButton>(dialog, "btnWeightUnitSet");
        auto* separator = control<QComboBox>(dialog, "CboxPluSep");
        auto* custom = control<QLineEdit>(dialog, "edtCustSep");

        // The two scale options clear each other; the default is ×100.
        QVERIFY(div100->isChecked() && !div1000->isChecked());
        div1000->setChecked(true);
        QVERIFY(!div100->isChecked());
        div100->setChecked(true);
        QVERIFY(!div1000->isChecked());

        // The weight-unit button is enabled only while the unit is read from the file's text.
        QVERIFY(byText->isChecked() && !fixed->isChecked() && units->isEnabled());
        fixed->setChecked(true);
        QVERIFY(!byText->isChecked() && !units->isEnabled());
        byText->setChecked(true);
        QVERIFY(!fixed->isChecked() && units->isEnabled());

        // Tare_Len is enabled only with fixed-width fields, and the custom edit is visible only
        // for Custom.
        QVERIFY(!control<QComboBox>(dialog, "Tare_Len")->isEnabled());
        QVERIFY(!custom->isVisible());
        separator->setCurrentIndex(ImportSettings::FixedWidth);
        QVERIFY(control<QComboBox>(dialog, "Tare_Len")->isEnabled());
        separator->setCurrentIndex(ImportSettings::Custom);
        QVERIFY(custom->isVisible());
        custom->setFocus();
        QTest::keyClicks(custom, QStringLiteral("a1|2;bcdefgh"));
        // Digits are dropped and at most six characters are kept: "a|;bcdefgh" without digits is
        // cut to "a|;bcd".
        QCOMPARE(custom->text(), QStringLiteral("a|;bcd"));
    }

    void exitAsksWhenTheSettingsAreNotSaved()
    {
        TFrmImportPluSet dialog(FSettings, FHome.path());
        dialog.load({});
        dialog.show();
        // Unchanged settings close without a question and with NotSaved.
        dialog.reject();
        QCOMPARE(UserDialogs::takeShown(), QStringList());
        QCOMPARE(dialog.result(), int(TFrmImportPluSet::NotSaved));

        dialog.load({});
        dialog.show();
        control<QCheckBox>(dialog, "ChkTare")->setChecked(true);
        // The queued "yes" answers the save question, so the change is written and the result is
        // Saved.
        UserDialogs::queueAnswer(true);
        dialog.reject();
        QCOMPARE(UserDialogs::takeShown(), QStringList { QStringLiteral("Parameter is not saved, cannot take effect. Do you want to save it?") });
        QCOMPARE(dialog.result(), int(TFrmImportPluSet::Saved));
        QCOMPARE(FSettings->readString("ImportPluSet", "ChkTare"), QByteArray("1"));
    }

    void instructionsAreWrittenAndOpened()
    {
        TFrmImportPluSet dialog(FSettings, FHome.path());
        // Works without show(): the text is written into the home directory and its path is passed
        // to the opener.
        control<QPushButton>(dialog, "btnReadme")->click();
        QCOMPARE(FOpened, QStringList { FHome.file("ImportReadMe_en.txt") });
        QVERIFY(FHome.read("ImportReadMe_en.txt").startsWith("This feature can be imported"));
    }

    void convertWritesAPluFileWithTheValuesShown()
    {
        FHome.write("work/supplier.txt", supplierFile());
        TFrmImportPluSet dialog(FSettings, FHome.path());
        dialog.load({});
        control<QComboBox>(dialog, "CboxPluSep")->setCurrentIndex(ImportSettings::Tab);
        // The two queued answers are the source file, then the target name without an extension,
        // to which .TXP is added.
        UserDialogs::queueAnswer(FHome.file("work/supplier.txt"));
        UserDialogs::queueAnswer(FHome.file("work/shop"));
        dialog.convert();
        const QStringList shown = UserDialogs::takeShown();
        // Three messages are shown; only the last, the line count, is checked.
        QCOMPARE(shown.size(), 3);
        QCOMPARE(shown.last(), QStringLiteral("10 PLU lines were written to %1.").arg(QDir::toNativeSeparators(FHome.file("work/shop.TXP"))));
        const QByteArray written = FHome.read("work/shop.TXP");
        QCOMPARE(written.count("\r\n"), 10);
        // 1.25 becomes 125 because ×100 is the default, the empty fifth field becomes 0, and "kg"
        // becomes 4, the row whose unit text is "kg".
        QVERIFY(written.startsWith("0\tArticle\t1001\t88\t0\t125\t4\t"));
        // Converting stores nothing.
        QVERIFY(!FSettings->sectionExists("ImportPluSet"));

        FHome.write("work/supplier.txt", supplierFile("-1"));
        UserDialogs::queueAnswer(FHome.file("work/supplier.txt"));
        UserDialogs::queueAnswer(FHome.file("work/shop.TXP"));
        dialog.convert();
        QVERIFY(UserDialogs::takeShown().last().startsWith(QStringLiteral("The [3] line of the UnitPrice[-1] error")));
        // A failed conversion leaves the earlier output file as it was.
        QCOMPARE(FHome.read("work/shop.TXP"), written);
    }

    void unitTextsMustDiffer()
    {
        TFrmWeightUnitSet dialog(FSettings);
        dialog.load();
        QTableWidget* grid = dialog.grid();
        // Thirteen units; column 0 holds the unit name and column 1 the text matched in files.
        QCOMPARE(grid->rowCount(), 13);
        QCOMPARE(grid->item(4, 0)->text(), QStringLiteral("Kg"));
        QCOMPARE(grid->item(4, 1)->text(), QStringLiteral("kg"));
        QCOMPARE(grid->item(12, 0)->text(), QStringLiteral("PCS(Lb)"));

        // Enter moves to the next row, also from the cell editor, which keeps the text typed.
        dialog.show();
        grid->setFocus();
        grid->setCurrentCell(3, 1);
        QTest::keyClick(grid, Qt::Key_Return);
        QCOMPARE(grid->currentRow(), 4);
        grid->setCurrentCell(8, 1);
        // Typing a character opens the cell editor; Return in the editor commits "box" and moves
        // on to row 9 without closing the dialog.
        QTest::keyClick(grid, 'b');
        auto* editor = grid->findChild<QLineEdit*>();
        QVERIFY(editor);
        QTest::keyClicks(editor, QStringLiteral("ox"));
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(grid->item(8, 1)->text(), QStringLiteral("box"));
        QCOMPARE(grid->currentRow(), 9);
        QVERIFY(dialog.isVisible());

        // " KG " clashes with row 4's "kg", so comparison ignores case and surrounding spaces.
        grid->item(6, 1)->setText(QStringLiteral(" KG "));
        dialog.accept();
        QCOMPARE(UserDialogs::takeShown(), QStringList { QStringLiteral("The values cannot repeat!") });
        QVERIFY(!FSettings->sectionExists("WeightIDSet"));
        grid->item(6, 1)->setText(QString());
        grid->item(7, 1)->setText(QString());
        // With rows 6 and 7 both blank, one message is shown again.
        dialog.accept();
        QCOMPARE(UserDialogs::takeShown().size(), 1);

        grid->item(6, 1)->setText(QStringLiteral(" LBS "));
        grid->item(7, 1)->setText(QStringLiteral("half"));
        dialog.accept();
        QCOMPARE(UserDialogs::takeShown(), QStringList());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // Stored trimmed; row 0 keeps its default "50g", and all 13 rows are written as keys
        // "0".."12".
        QCOMPARE(FSettings->readString("WeightIDSet", "6"), QByteArray("LBS"));
        QCOMPARE(FSettings->readString("WeightIDSet", "0"), QByteArray("50g"));
        QCOMPARE(FSettings->keyNames("WeightIDSet").size(), 13);
        // Lookup of "lbs" matches the stored "LBS" and gives row 6.
        QCOMPARE(ImportSettings::fromProcess().unitOf("lbs"), 6);
    }
};

QTEST_MAIN(TestImportDialogs)
#include "tst_importdialogs.moc"
