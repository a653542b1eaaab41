/*
 * Checks how GridColumnWidths saves and reads a grid's column widths in GrdFieldcfg.cfg through
 * IniFile. The first test writes widths into a file that already holds a comment and another
 * section. It checks that those earlier bytes are unchanged and reads the widths back through a
 * fresh IniFile. The second test checks which stored values read leaves out.
 */
#include "TempHome.h"

#include "app/GridColumnWidths.h"
#include "config/IniFile.h"

#include <QTest>

// Column widths of the main grid in GrdFieldcfg.cfg: written beside other sections, read back,
// and a width that is missing, 0 or not a number leaves the computed width.
class TestGridColumnWidths : public QObject
{
    Q_OBJECT
private slots:
    void roundTripKeepsTheRestOfTheFile()
    {
        TempHome home;
        home.write("GrdFieldcfg.cfg", "; kept\r\n[FrmSaleDetailReport]\r\nID=40\r\n");
        IniFile file(GridColumnWidths::filePath(home.path()));
        QVERIFY(GridColumnWidths::write(file, "FerrumForm", "StringGrid1", { { 1, 20 }, { 6, 144 }, { 11, 90 } }));
        const QByteArray bytes = home.read("GrdFieldcfg.cfg");
        // The comment and section before the new one stay byte for byte.
        QVERIFY(bytes.startsWith("; kept\r\n[FrmSaleDetailReport]\r\nID=40\r\n"));
        QVERIFY(bytes.contains("[TESSRA StringGrid]\r\nFerrumForm.StringGrid1[1]=20\r\nFerrumForm.StringGrid1[6]=144\r\n"));

        const IniFile again(GridColumnWidths::filePath(home.path()));
        // The read range 1 to 11 includes both ends, since the widths at 1 and 11 come back.
        const QMap<int, int> widths = GridColumnWidths::read(again, "FerrumForm", "StringGrid1", 1, 11);
        QCOMPARE(widths, (QMap<int, int> { { 1, 20 }, { 6, 144 }, { 11, 90 } }));
    }

    void unusableWidthsAreLeftOut()
    {
        TempHome home;
        // Section and key names in another case still match, so the lowercase key for column 5 is
        // read; 0, a negative width and a non-number are left out.
        home.write("GrdFieldcfg.cfg", "[tessra stringgrid]\r\nFerrumForm.StringGrid1[2]=0\r\nFerrumForm.StringGrid1[3]=-5\r\n"
                                      "FerrumForm.StringGrid1[4]=wide\r\nferrumform.stringgrid1[5]=77\r\n");
        const IniFile file(home.file("GrdFieldcfg.cfg"));
        QCOMPARE(GridColumnWidths::read(file, "FerrumForm", "StringGrid1", 1, 11), (QMap<int, int> { { 5, 77 } }));
    }
};

QTEST_GUILESS_MAIN(TestGridColumnWidths)
#include "tst_gridcolumnwidths.moc"
