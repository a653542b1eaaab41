/*
 * Builds ScaleListSnapshot rows by hand and checks BroadcastChoice::withFilesOfFirstSelectedRow
 * against them. The cells of the first selected row fill the choice, with surrounding spaces
 * trimmed. Files of later selected rows do not fill fields the first row leaves empty. A list with
 * no selected row leaves every file field empty.
 */
#include "WorkflowHarness.h"

#include "transfer/BroadcastChoice.h"

#include <QTest>

// The "Broadcast data" dialog opens with the files of the first selected row.
class TestBroadcastChoice : public QObject
{
    Q_OBJECT

private slots:
    void filesComeFromTheFirstSelectedRow()
    {
        ScaleListSnapshot list;
        // Row 0 comes first but is not selected, so skip.PLU must not be picked; row 1 is left
        // empty.
        list.Rows[0] = scaleRow("Unselected", false, "LS", "11");
        list.Rows[0].setCell(ScaleListLayout::ColPluFile, "skip.PLU");
        list.Rows[2] = scaleRow("Deli", true, "LS", "12");
        // The padding spaces are there to show trimming: the expected value is "deli.PLU".
        list.Rows[2].setCell(ScaleListLayout::ColPluFile, " deli.PLU ");
        list.Rows[2].setCell(ScaleListLayout::ColLabelFormat1, "d0.SCR");
        list.Rows[3] = scaleRow("Bakery", true, "LS", "13");
        // Bakery is selected but comes after Deli, so its D1 file must not be used; labelD1File
        // stays empty.
        list.Rows[3].setCell(ScaleListLayout::ColLabelFormat2, "d1.SCR");

        const BroadcastChoice choice = BroadcastChoice::withFilesOfFirstSelectedRow(list);
        QCOMPARE(choice.pluFile, QStringLiteral("deli.PLU"));
        QCOMPARE(choice.labelD0File, QStringLiteral("d0.SCR"));
        QCOMPARE(choice.labelD1File, QString());
        QVERIFY(choice.scaleType == BroadcastChoice::ScaleType::Plu5120);
    }

    void noSelectedRowLeavesTheFieldsEmpty()
    {
        ScaleListSnapshot list;
        // The only row that names files is unselected, so nothing may be taken from it.
        list.Rows[0] = scaleRow("Deli", false, "LS", "11");
        list.Rows[0].setCell(ScaleListLayout::ColPluFile, "deli.PLU");
        const BroadcastChoice choice = BroadcastChoice::withFilesOfFirstSelectedRow(list);
        QVERIFY(choice.pluFile.isEmpty() && choice.labelD0File.isEmpty() && choice.labelD1File.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestBroadcastChoice)
#include "tst_broadcastchoice.moc"
