/*
 * Checks the scale-list grid model and the helpers around it. It covers the space key on mark and
 * file cells, typed-text limits and headers, and cursor moves on Enter and the arrows. It also
 * covers file names accepted from a prompt, which editor a file cell opens and how that editor is
 * started, and copying to and from a TMachineList. Tests address cells with 1-based grid rows
 * through cell and setCell, while the Qt model calls (index, setData, data, headerData) use
 * 0-based rows, so grid row 4 is model row 3. Each test builds its own model, and file tests work
 * in a TempHome folder.
 */
#include "TempHome.h"
#include "scalelist/FileCellRules.h"
#include "scalelist/GridCursor.h"
#include "scalelist/ScaleListModel.h"
#include "scalelist/TMachineList.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

using namespace ScaleListLayout;

namespace {

// Rows given as "department|label scale" texts from row 1 on; the rest stays empty.
void fillNames(ScaleListModel& model, const QStringList& rows)
{
    // Entry i lands on grid row i + 1; a text without a bar gives an empty label-scale name,
    // because value(1) of a one-item list is an empty string.
    for (int i = 0; i < rows.size(); ++i) {
        const QStringList names = rows[i].split(QLatin1Char('|'));
        model.setCell(i + 1, ColDepartment, names.value(0).toLatin1());
        model.setCell(i + 1, ColLabelScale, names.value(1).toLatin1());
    }
}

// The rows whose selection mark is "Y".
QList<int> selectedRows(const ScaleListModel& model)
{
    QList<int> rows;
    // Scans grid rows 1 through RowCount inclusive, so a mark on the last row is counted too.
    for (int row = 1; row <= RowCount; ++row) {
        if (model.cell(row, ColSelectionMark) == "Y")
            rows.append(row);
    }
    return rows;
}

} // namespace

class TestScaleListModel : public QObject
{
    Q_OBJECT
private slots:
    // Each case gives the rows named from row 1, the row whose department mark gets the space key,
    // the rows then selected and the mark left in the cell. A mark covers its own row and the
    // following rows up to the next department name, skipping rows without a label-scale name. In
    // the first case rows 1, 2 and 4 are selected: row 3 has no scale and row 5 starts D2.
    void departmentMarkPassesOn_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("row");
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<QByteArray>("departmentMark");
        QTest::newRow("up to the next department, rows with a scale")
            << QStringList { "D1|L1", "|L2", "|", "|L4", "D2|L5" } << 1 << QList<int> { 1, 2, 4 } << QByteArray("Y");
        QTest::newRow("next row is a department")
            << QStringList { "D1|L1", "D2|L2" } << 1 << QList<int> { 1 } << QByteArray("Y");
        QTest::newRow("own row without a scale name")
            << QStringList { "D1|", "|L2", "D2|L3" } << 1 << QList<int> { 2 } << QByteArray("Y");
        QTest::newRow("a department in the middle")
            << QStringList { "D1|L1", "D2|L2", "|L3", "D3|L4" } << 2 << QList<int> { 2, 3 } << QByteArray("Y");
        // With no later department the span runs to RowCount, so the L98 that the test puts on the
        // last row is selected as well.
        QTest::newRow("last department runs to row 98")
            << QStringList { "D1|L1", "D2|L2", "|L3" } << 2 << QList<int> { 2, 3, 98 } << QByteArray("Y");
        QTest::newRow("no department name clears the mark")
            << QStringList { "|L1", "|L2" } << 1 << QList<int> {} << QByteArray();
        QTest::newRow("blank department name counts as none")
            << QStringList { "  |L1" } << 1 << QList<int> {} << QByteArray();
        // The literal text NULL counts as a name in both columns, so this span also reaches row
        // 98.
        QTest::newRow("a NULL from a short line is a name")
            << QStringList { "NULL|NULL", "|L2" } << 1 << QList<int> { 1, 2, 98 } << QByteArray("Y");
    }
    void departmentMarkPassesOn()
    {
        QFETCH(QStringList, names);
        QFETCH(int, row);
        QFETCH(QList<int>, selected);
        QFETCH(QByteArray, departmentMark);
        ScaleListModel model;
        fillNames(model, names);
        // The last row always gets a label-scale name, so each case shows whether its span runs to
        // the end of the grid.
        model.setCell(RowCount, ColLabelScale, "L98");
        // Setting and then clearing the mark leaves the cell empty, so the press below switches
        // the mark on.
        model.setCell(row, ColDepartmentMark, "Y");
        model.setCell(row, ColDepartmentMark, {});
        // The press reports MarkChanged even in the cases where no department name leaves the mark
        // empty.
        QCOMPARE(model.PressSpace(row, ColDepartmentMark), ScaleListModel::SpaceAction::MarkChanged);
        QCOMPARE(model.cell(row, ColDepartmentMark), departmentMark);
        QCOMPARE(selectedRows(model), selected);

        // A case whose mark stayed empty has nothing to toggle back.
        if (departmentMark.isEmpty())
            return;
        // Toggling back clears the same selection marks.
        model.PressSpace(row, ColDepartmentMark);
        QCOMPARE(model.cell(row, ColDepartmentMark), QByteArray());
        QCOMPARE(selectedRows(model), QList<int> {});
    }

    // The mark is already set, so the press switches it off and clears the selection marks of rows
    // 1 and 2, including the one set by hand on row 2. Row 3 belongs to D2 and keeps its mark.
    void departmentMarkOverridesSingleSelections()
    {
        ScaleListModel model;
        fillNames(model, { "D1|L1", "|L2", "D2|L3" });
        model.setCell(2, ColSelectionMark, "Y");
        model.setCell(3, ColSelectionMark, "Y");
        model.setCell(1, ColDepartmentMark, "Y");
        model.PressSpace(1, ColDepartmentMark);
        QCOMPARE(selectedRows(model), QList<int> { 3 });
    }

    // A selection mark toggles on its own and leaves the department mark empty. On row 3, which
    // has no label-scale name, a press clears an existing mark and never sets one.
    void selectionMarkTogglesOnlyItsCell()
    {
        ScaleListModel model;
        fillNames(model, { "D1|L1", "|L2" });
        model.PressSpace(1, ColSelectionMark);
        QCOMPARE(selectedRows(model), QList<int> { 1 });
        QCOMPARE(model.cell(1, ColDepartmentMark), QByteArray());
        model.PressSpace(1, ColSelectionMark);
        QCOMPARE(selectedRows(model), QList<int> {});
        model.setCell(3, ColSelectionMark, "Y");
        model.PressSpace(3, ColSelectionMark); // no label-scale name: cleared
        QCOMPARE(model.cell(3, ColSelectionMark), QByteArray());
        model.PressSpace(3, ColSelectionMark);
        QCOMPARE(model.cell(3, ColSelectionMark), QByteArray());
    }

    void spaceOnOtherCells()
    {
        ScaleListModel model;
        // An empty file cell asks for a name and a filled one opens its editor. The remark column
        // and row 99, past RowCount, do nothing.
        QCOMPARE(model.PressSpace(1, ColPluFile), ScaleListModel::SpaceAction::AskFileName);
        model.setCell(1, ColPluFile, "a.TXP");
        QCOMPARE(model.PressSpace(1, ColPluFile), ScaleListModel::SpaceAction::OpenEditor);
        QCOMPARE(model.PressSpace(1, ColRemark), ScaleListModel::SpaceAction::None);
        QCOMPARE(model.PressSpace(99, ColDepartmentMark), ScaleListModel::SpaceAction::None);
    }

    // Department and label scale take 40 characters, while remark and file names take 256; an
    // address of 257 is refused. The label-scale case uses é, one byte in the code page, so 40 of
    // them still fit. Mark and row-number columns refuse any typing.
    void typingKeepsTheMaximumLength_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("department 40") << int(ColDepartment) << QString(40, u'd') << true;
        QTest::newRow("department 41") << int(ColDepartment) << QString(41, u'd') << false;
        QTest::newRow("label scale 40 of code page bytes") << int(ColLabelScale) << QString(40, QChar(0xE9)) << true;
        QTest::newRow("label scale 41") << int(ColLabelScale) << QString(41, u'x') << false;
        QTest::newRow("remark 256") << int(ColRemark) << QString(256, u'r') << true;
        QTest::newRow("remark 257") << int(ColRemark) << QString(257, u'r') << false;
        QTest::newRow("address 257") << int(ColAddress) << QString(257, u'1') << false;
        QTest::newRow("file 256") << int(ColHotkeyFile) << QString(256, u'f') << true;
        QTest::newRow("marks are not typed") << int(ColSelectionMark) << QStringLiteral("Y") << false;
        QTest::newRow("row number is not typed") << int(ColRowNumber) << QStringLiteral("1") << false;
    }
    void typingKeepsTheMaximumLength()
    {
        QFETCH(int, column);
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        ScaleListModel model;
        // Grid row 4 gets text first, so a refused edit can be seen to leave it in place.
        model.setCell(4, column, "before");
        // Model row 3 is grid row 4, the row filled above.
        QCOMPARE(model.setData(model.index(3, column), text), accepted);
        // A refused edit keeps "before" in text columns; for the other columns the test expects
        // the data to read 4, the row's number.
        QCOMPARE(model.data(model.index(3, column)).toString(),
                 accepted ? text : (isTextColumn(column) ? QStringLiteral("before") : QStringLiteral("4")));
    }

    void typedLineBreaksAndTabsBecomeBlanks()
    {
        ScaleListModel model;
        // The tab becomes one blank, and the carriage return and the line feed become one blank
        // each, which gives two blanks before c.
        QVERIFY(model.TypeText(1, ColRemark, u"a\tb\r\nc"));
        QCOMPARE(model.cell(1, ColRemark), QByteArray("a b  c"));
    }

    void deleteClearsTheCellAndSignals()
    {
        ScaleListModel model;
        model.setCell(7, ColAddress, "10.0.0.9");
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        model.ClearCell(7, ColAddress);
        QCOMPARE(model.cell(7, ColAddress), QByteArray());
        QCOMPARE(changed.size(), 1);
        // Exactly one dataChanged is sent, and its first index is model row 6, which is grid row
        // 7.
        QCOMPARE(changed[0][0].toModelIndex(), model.index(6, ColAddress));
    }

    void headersComeFromTheLanguageKeys()
    {
        ScaleListModel model;
        // Horizontal titles and status tips are language keys made of a fixed prefix and the
        // column number. The vertical header of section 97 shows 98, the 1-based row.
        QCOMPARE(model.headerData(6, Qt::Horizontal).toString(), QStringLiteral("sFerrumFieldTitle6"));
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("sFerrumFieldTitle0"));
        QCOMPARE(model.headerData(9, Qt::Horizontal, Qt::StatusTipRole).toString(), QStringLiteral("sFerrumFieldtips9"));
        QCOMPARE(model.headerData(97, Qt::Vertical).toString(), QStringLiteral("98"));
        // Mark cells are not editable in place, while department cells are.
        QVERIFY(!(model.flags(model.index(0, ColDepartmentMark)) & Qt::ItemIsEditable));
        QVERIFY(model.flags(model.index(0, ColDepartment)) & Qt::ItemIsEditable);
    }

    // Enter moves one column right up to column 9; from column 9 on it goes to column 1 of the
    // next row. On row 98 the case at column 10 stays where it is, while column 3 still moves
    // right. Up and down wrap between rows 1 and 98.
    void enterAndArrowsMoveTheCursor_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("key"); // 0 Enter, 1 up, 2 down
        QTest::addColumn<int>("toRow");
        QTest::addColumn<int>("toColumn");
        QTest::newRow("enter: next column") << 5 << 2 << 0 << 5 << 3;
        QTest::newRow("enter: column 8 to 9") << 5 << 8 << 0 << 5 << 9;
        QTest::newRow("enter: column 9 to the next row") << 5 << 9 << 0 << 6 << 1;
        QTest::newRow("enter: column 11 to the next row") << 5 << 11 << 0 << 6 << 1;
        QTest::newRow("enter: not beyond row 98") << 98 << 10 << 0 << 98 << 10;
        QTest::newRow("enter: row 98 still moves right") << 98 << 3 << 0 << 98 << 4;
        QTest::newRow("up") << 5 << 6 << 1 << 4 << 6;
        QTest::newRow("up from row 1 wraps") << 1 << 6 << 1 << 98 << 6;
        QTest::newRow("down") << 5 << 6 << 2 << 6 << 6;
        QTest::newRow("down from row 98 wraps") << 98 << 6 << 2 << 1 << 6;
    }
    void enterAndArrowsMoveTheCursor()
    {
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(int, key);
        QFETCH(int, toRow);
        QFETCH(int, toColumn);
        const GridPosition from { row, column };
        // Key 0 uses afterEnter; for the arrows, key 1 passes true, meaning up.
        const GridPosition to = key == 0 ? GridCursor::afterEnter(from) : GridCursor::afterEditorArrow(from, key == 1);
        QCOMPARE(to.row, toRow);
        QCOMPARE(to.column, toColumn);
    }

    // Columns 7 and 8 take .SCR, 9 takes .TXP, 10 takes .TXU and 11 takes .KEY. Only the last
    // extension is replaced ("shop.v2.txt" becomes "shop.v2.SCR") and a trailing dot is dropped.
    // The PLU column keeps .plu and any letter case of .TXP, and blanks around the name are
    // trimmed. A name is refused if it is empty, is only an extension, or holds a folder, parent
    // folder, drive, wildcard or a character outside the code page; a column that is not a file
    // column refuses any name.
    void promptedNameGetsTheColumnExtension_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("cell"); // empty: refused
        QTest::newRow("label format added") << 7 << "shop" << "shop.SCR";
        QTest::newRow("label format replaced") << 8 << "shop.txt" << "shop.SCR";
        QTest::newRow("last extension replaced") << 8 << "shop.v2.txt" << "shop.v2.SCR";
        QTest::newRow("name ending in a dot") << 7 << "shop." << "shop.SCR";
        QTest::newRow("PLU added") << 9 << "shop" << "shop.TXP";
        QTest::newRow("PLU keeps .plu") << 9 << "shop.plu" << "shop.plu";
        QTest::newRow("PLU keeps .TxP") << 9 << "shop.TxP" << "shop.TxP";
        QTest::newRow("PLU replaces .txt") << 9 << "shop.txt" << "shop.TXP";
        QTest::newRow("update replaces .txp") << 10 << "upd.txp" << "upd.TXU";
        QTest::newRow("hotkey") << 11 << "keys.HotKey" << "keys.KEY";
        QTest::newRow("blanks around are dropped") << 11 << "  k  " << "k.KEY";
        QTest::newRow("empty") << 7 << "" << "";
        QTest::newRow("blank") << 7 << "   " << "";
        QTest::newRow("only an extension") << 7 << ".txt" << "";
        QTest::newRow("folder part") << 9 << "sub/shop" << "";
        QTest::newRow("parent folder") << 9 << "..\\shop" << "";
        QTest::newRow("drive") << 9 << "C:shop" << "";
        QTest::newRow("wildcard") << 9 << "sh*p" << "";
        QTest::newRow("outside the code page") << 9 << QStringLiteral(u"\u6761") << "";
        QTest::newRow("not a file column") << 5 << "remark" << "";
    }
    void promptedNameGetsTheColumnExtension()
    {
        QFETCH(int, column);
        QFETCH(QString, typed);
        QFETCH(QString, cell);
        TempHome work;
        ScaleListModel model;
        // The call returns true exactly when a cell value is expected.
        QCOMPARE(model.AcceptPromptedName(3, column, typed, work.path()), !cell.isEmpty());
        // A column that is not a file column must stay empty, whatever was typed.
        QCOMPARE(QString::fromLatin1(model.cell(3, column)), isFileColumn(column) ? cell : QString());
        if (!cell.isEmpty()) {
            // An accepted name also creates an empty file of that name in the folder.
            QVERIFY(QFile::exists(work.file(cell)));
            QCOMPARE(work.read(cell), QByteArray());
        }
    }

    void promptedNameNeverTruncatesAnExistingFile()
    {
        TempHome work;
        work.write("Shop.TXP", "1\tApple\r\n");
        ScaleListModel model;
        // An existing file whose name differs only in letter case is taken. The cell reads
        // SHOP.TXP and Shop.TXP keeps its content.
        QVERIFY(model.AcceptPromptedName(1, ColPluFile, u"SHOP", work.path()));
        QCOMPARE(model.cell(1, ColPluFile), QByteArray("SHOP.TXP"));
        QCOMPARE(work.read("Shop.TXP"), QByteArray("1\tApple\r\n"));
    }

    void promptedNameRefusedWhenTheFileCannotBeMade()
    {
        TempHome work;
        ScaleListModel model;
        // The folder does not exist, so no file can be made; the name is refused and the cell
        // stays empty.
        QVERIFY(!model.AcceptPromptedName(1, ColPluFile, u"shop", work.file("no-such-folder")));
        QCOMPARE(model.cell(1, ColPluFile), QByteArray());
    }

    // Columns 7 and 8 open the label editor, and column 9 opens the PLU manager whatever the
    // extension. Column 10 opens the PLU manager only for .txp or .TXU in any letter case, and
    // otherwise, even with no extension, the text import. Column 11 opens the hotkey editor and
    // the address column opens nothing.
    void fileCellOpensItsEditor_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("editor");
        using FileCellRules::Editor;
        QTest::newRow("label format 1") << 7 << "a.SCR" << int(Editor::LabelEditor);
        QTest::newRow("label format 2") << 8 << "a.SCR" << int(Editor::LabelEditor);
        QTest::newRow("PLU file") << 9 << "a.txt" << int(Editor::PluManager);
        QTest::newRow("update .txp") << 10 << "a.txp" << int(Editor::PluManager);
        QTest::newRow("update .TXU") << 10 << "a.TXU" << int(Editor::PluManager);
        QTest::newRow("update plain text") << 10 << "a.txt" << int(Editor::PluTextImport);
        QTest::newRow("update without extension") << 10 << "a" << int(Editor::PluTextImport);
        QTest::newRow("hotkey") << 11 << "a.KEY" << int(Editor::HotkeyEditor);
        QTest::newRow("address") << 6 << "10.0.0.2" << int(Editor::None);
    }
    void fileCellOpensItsEditor()
    {
        QFETCH(int, column);
        QFETCH(QString, file);
        QFETCH(int, editor);
        QCOMPARE(int(FileCellRules::editorFor(column, file)), editor);
    }

    void editorStartTellsTheProgramItsFile()
    {
        TempHome work;
        work.write("Label.SCR", "x");
        work.write("shop.txp", "x");
        using FileCellRules::editorStartFor;

        // The arguments are the row, the column, the cell text, the folder and a per-scale flag.
        // The cell says LABEL.scr, yet the value is the full path with the letter case of the file
        // on disk.
        const auto label = editorStartFor(4, ColLabelFormat1, "LABEL.scr", work.path(), false);
        QCOMPARE(label.editor, FileCellRules::Editor::LabelEditor);
        QVERIFY(label.writesSetting);
        QCOMPARE(label.section + '/' + label.key, QByteArray("Application/LabelFileName"));
        QCOMPARE(label.value, work.file("Label.SCR").toLatin1());

        // A missing label file still writes the setting, but with an empty value.
        const auto missing = editorStartFor(4, ColLabelFormat2, "gone.SCR", work.path(), false);
        QVERIFY(missing.writesSetting);
        QCOMPARE(missing.value, QByteArray());

        const auto plu = editorStartFor(4, ColPluFile, "shop.txp", work.path(), false);
        QCOMPARE(plu.section + '/' + plu.key, QByteArray("Applition/FileName"));
        QCOMPARE(plu.value, work.file("shop.txp").toLatin1());
        QVERIFY(plu.arguments.isEmpty());

        // Per scale, the update and PLU columns pass U or D with the row number as arguments
        // instead of writing a setting.
        const auto perScale = editorStartFor(12, ColUpdateFile, "shop.txp", work.path(), true);
        QVERIFY(!perScale.writesSetting);
        QCOMPARE(perScale.arguments, (QStringList { "U", "12" }));
        QCOMPARE(editorStartFor(12, ColPluFile, "shop.txp", work.path(), true).arguments, (QStringList { "D", "12" }));

        // In the update column, a name not ending in .txp or .TXU goes to the text import with its
        // full path.
        const auto import = editorStartFor(2, ColUpdateFile, "SHOP.TXP.txt", work.path(), false);
        QCOMPARE(import.editor, FileCellRules::Editor::PluTextImport);
        QVERIFY(!import.writesSetting);
        QCOMPARE(import.filePath, work.file("SHOP.TXP.txt"));

        // A cell holding only a blank opens no editor.
        QCOMPARE(editorStartFor(2, ColPluFile, " ", work.path(), false).editor, FileCellRules::Editor::None);
    }

    void gridMirrorsTheMachineList()
    {
        TempHome home;
        home.write("l.L32", "Y\tD1\r\n\r\n\tx\tY\tL2\t\t10.0.0.2\t\r\n");
        TMachineList list;
        // The written list file must load before LoadFrom copies it into the grid, which sends
        // exactly one modelReset.
        QVERIFY(list.Load(home.file("l.L32")));
        ScaleListModel model;
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        model.LoadFrom(list);
        QCOMPARE(reset.size(), 1);
        QCOMPARE(model.cell(1, ColDepartment), QByteArray("D1"));
        QCOMPARE(model.cell(2, ColAddress), QByteArray("10.0.0.2"));
        QCOMPARE(model.cell(2, ColLabelFormat1), QByteArray());
        // Label format 2 reads NULL while label format 1 stays empty.
        QCOMPARE(model.cell(2, ColLabelFormat2), QByteArray("NULL"));
        QVERIFY(model.row(3).isEmpty());

        model.setCell(3, ColAddress, "10.0.0.3");
        // StoreTo writes all 98 rows back, and Item is 0-based: Item(2) is grid row 3 and Item(1)
        // carries row number 2.
        model.StoreTo(list);
        QCOMPARE(list.Count(), 98);
        QCOMPARE(list.Item(2)->Address(), QByteArray("10.0.0.3"));
        QCOMPARE(list.Item(1)->RowNo, QByteArray("2"));

        // Clear empties the rows that LoadFrom filled.
        model.Clear();
        QVERIFY(model.row(1).isEmpty());
        QVERIFY(model.row(2).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestScaleListModel)
#include "tst_scalelistmodel.moc"
