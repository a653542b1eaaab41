/*
 * Tests for ScaleListDocument, which ties a ScaleListModel grid, a TMachineList and a shared
 * IniFile of settings together. They cover New, Open, Save and SaveAs, and the file remembered
 * under "Applition"/"SetIpConfig" with the caption that shows it. They also cover snapshots and
 * how a startup or command-line file is chosen. Fixture builds the three parts in a temporary
 * folder and hands them to the document. Results are read back through the model, the machine
 * list, the written files and the settings.
 */
#include "TempHome.h"
#include "config/IniFile.h"
#include "scalelist/ScaleListDocument.h"
#include "scalelist/ScaleListFile.h"
#include "scalelist/ScaleListModel.h"
#include "scalelist/TMachineList.h"

#include <QTest>

using namespace ScaleListLayout;

namespace {

// A fixed time lets saved lines be compared as exact text.
const QDateTime kNow(QDate(2024, 3, 5), QTime(9, 30, 15));

struct Fixture {
    TempHome home;
    // Members are built in declaration order, so home exists before settings uses home.file(). The
    // settings are shared so the test can read what the document wrote.
    std::shared_ptr<IniFile> settings = std::make_shared<IniFile>(home.file("SYSTEM.CFG"));
    ScaleListModel model;
    TMachineList machines;
    // Declared last so that model, machines and settings exist before the document takes them.
    ScaleListDocument document { model, machines, settings };

    Fixture() { machines.setProgramDirectory(home.path()); }
};

// Splits at LF and drops the empty piece after a final LF; each line keeps its trailing CR.
QList<QByteArray> linesOf(const QByteArray& bytes)
{
    QList<QByteArray> lines = bytes.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

class TestScaleListDocument : public QObject
{
    Q_OBJECT
private slots:
    // Even an empty grid writes 98 lines. Each has 11 empty texts, the row number i + 1, a 0
    // enabled flag, the save time and a closing tab before CRLF.
    void savingAnEmptyGridWrites98Lines()
    {
        Fixture f;
        QVERIFY(f.document.SaveAs(f.home.file("empty.L32"), kNow));
        const QList<QByteArray> lines = linesOf(f.home.read("empty.L32"));
        QCOMPARE(lines.size(), 98);
        for (int i = 0; i < lines.size(); ++i)
            QCOMPARE(lines[i], QByteArray(11, '\t') + QByteArray::number(i + 1) + "\t0\t2024-03-05 09:30:15\t\r");
    }

    // Save without a file returns NeedsName. SaveAs stores the path in the settings and shows it
    // in the caption as "TESSRA~[path]". New empties the model and machines and forgets the file,
    // so Save needs a name again.
    void saveAsRemembersTheFile()
    {
        Fixture f;
        QCOMPARE(f.document.Save(kNow), ScaleListDocument::SaveOutcome::NeedsName);
        f.model.setCell(1, ColAddress, "10.0.0.2");
        QVERIFY(f.document.SaveAs(f.home.file("shop.L32"), kNow));
        QCOMPARE(f.document.currentFile(), f.home.file("shop.L32"));
        QCOMPARE(f.settings->readString("Applition", "SetIpConfig"), f.home.file("shop.L32").toLatin1());
        QCOMPARE(f.document.caption(QStringLiteral("TESSRA")), QStringLiteral("TESSRA~[") + f.home.file("shop.L32") + ']');

        f.model.setCell(2, ColAddress, "10.0.0.3");
        QCOMPARE(f.document.Save(kNow), ScaleListDocument::SaveOutcome::Saved);
        QVERIFY(f.home.read("shop.L32").contains("10.0.0.3"));

        f.document.New();
        QVERIFY(f.document.currentFile().isEmpty());
        QCOMPARE(f.document.caption(QStringLiteral("TESSRA")), QStringLiteral("TESSRA"));
        QVERIFY(f.model.row(1).isEmpty());
        QCOMPARE(f.machines.Count(), 0);
        QCOMPARE(f.document.Save(kNow), ScaleListDocument::SaveOutcome::NeedsName);
    }

    // A .pos file fills the grid, but Save still asks for a name, and the .pos file stays byte for
    // byte the same.
    void positionFileAsksForANewName()
    {
        Fixture f;
        f.home.write("shop.pos", "Y\tD\r\n");
        QVERIFY(f.document.Open(f.home.file("shop.pos"), kNow));
        QCOMPARE(f.model.cell(1, ColDepartment), QByteArray("D"));
        QCOMPARE(f.document.Save(kNow), ScaleListDocument::SaveOutcome::NeedsName);
        QCOMPARE(f.home.read("shop.pos"), QByteArray("Y\tD\r\n"));
    }

    // The blank second line gives the machine from the third line RowNo "3", yet it appears in
    // grid row 2. Saving renumbers by grid position: the second line carries row number 2, grid
    // row 4 is written empty, and the short line's missing third cell goes back as NULL. Reopening
    // the saved file yields the same grid.
    void saveAndOpenKeepRowsAfterABlankLine()
    {
        Fixture f;
        f.home.write("shop.L32", "A\tD1\r\n\r\nB\tD2\r\nC\tD3\r\n");
        QVERIFY(f.document.Open(f.home.file("shop.L32"), kNow));
        QCOMPARE(f.machines.Item(1)->RowNo, QByteArray("3"));
        QCOMPARE(f.model.cell(2, ColDepartmentMark), QByteArray("B"));
        QCOMPARE(f.document.Save(kNow), ScaleListDocument::SaveOutcome::Saved);

        const QList<QByteArray> lines = linesOf(f.home.read("shop.L32"));
        QCOMPARE(lines.size(), 98);
        QVERIFY(lines[1].startsWith("B\tD2\tNULL\t"));
        QVERIFY(lines[1].contains("\t2\t0\t"));
        QVERIFY(lines[3].startsWith(QByteArray(11, '\t') + "4\t"));

        ScaleListModel reopened;
        TMachineList machines;
        ScaleListDocument again(reopened, machines, f.settings);
        QVERIFY(again.Open(f.home.file("shop.L32"), kNow));
        QCOMPARE(reopened.rows(), f.model.rows());
    }

    // Only the first 98 of 500 lines are kept, and moreLinesLeftOut reports the rest. Saving then
    // writes exactly 98 lines, ending with D98, so the later lines are gone from the file.
    void openingALongFileSaves98Lines()
    {
        Fixture f;
        QByteArray content;
        for (int i = 1; i <= 500; ++i)
            content += "\tD" + QByteArray::number(i) + "\r\n";
        f.home.write("long.L32", content);
        QVERIFY(f.document.Open(f.home.file("long.L32"), kNow));
        QVERIFY(f.machines.moreLinesLeftOut());
        QCOMPARE(f.document.Save(kNow), ScaleListDocument::SaveOutcome::Saved);
        const QList<QByteArray> lines = linesOf(f.home.read("long.L32"));
        QCOMPARE(lines.size(), 98);
        QVERIFY(lines[97].startsWith("\tD98\t"));
    }

    // The NUL byte makes the file be refused with NotTextKey and an error naming it. The current
    // file and the grid still hold what good.L32 gave.
    void refusedFileChangesNothing()
    {
        Fixture f;
        f.home.write("good.L32", "Y\tKept\r\n");
        f.home.write("bad.L32", QByteArray("x\0y", 3));
        QVERIFY(f.document.Open(f.home.file("good.L32"), kNow));
        QVERIFY(!f.document.Open(f.home.file("bad.L32"), kNow));
        QCOMPARE(f.document.lastError().Key, QByteArray(ScaleListFile::NotTextKey));
        QVERIFY(f.document.lastError().text().contains(QStringLiteral("bad.L32")));
        QCOMPARE(f.document.currentFile(), f.home.file("good.L32"));
        QCOMPARE(f.model.cell(1, ColDepartment), QByteArray("Kept"));
    }

    // Saving into a folder that does not exist fails with SaveErrorKey and leaves the remembered
    // file unset.
    void failedSaveIsReported()
    {
        Fixture f;
        QVERIFY(!f.document.SaveAs(f.home.file("no-folder/x.L32"), kNow));
        QCOMPARE(f.document.lastError().Key, QByteArray(ScaleListFile::SaveErrorKey));
        QVERIFY(f.settings->readString("Applition", "SetIpConfig").isEmpty());
    }

    void snapshotIsACopy()
    {
        Fixture f;
        f.machines.setPerScaleFiles(true);
        f.model.setCell(5, ColAddress, "10.0.0.5");
        QVERIFY(f.document.SaveAs(f.home.file("s.L32"), kNow));
        const ScaleListSnapshot snapshot = f.document.snapshot();
        f.model.setCell(5, ColAddress, "10.0.0.6");
        QCOMPARE(snapshot.row(5).address(), QByteArray("10.0.0.5"));
        QCOMPARE(snapshot.FileName, f.home.file("s.L32"));
        QVERIFY(snapshot.PerScaleFiles);
        QCOMPARE(snapshot.ProgramDirectory, f.home.path());
    }

    // Rows check that the stored file is found even when the case differs. A Windows path with a
    // drive letter, or a relative backslash path, resolves under the program folder. Without the
    // stored file, the choice falls back to a .l32 named like the language file, matched in any
    // case. Otherwise, or when the stored path is a folder, the result is empty.
    void startupFile_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("expected");
        QTest::newRow("stored file") << QByteArray("@/lists/shop.L32") << QStringList { "lists/shop.L32", "tessra_en.l32" }
                                     << "lists/shop.L32";
        QTest::newRow("stored name in another case") << QByteArray("@/lists/SHOP.l32") << QStringList { "lists/shop.L32" }
                                                     << "lists/shop.L32";
        QTest::newRow("Windows path names a file in the program folder")
            << QByteArray("C:\\lists\\shop.L32") << QStringList { "lists/shop.L32" } << "lists/shop.L32";
        QTest::newRow("relative path") << QByteArray("lists\\shop.L32") << QStringList { "lists/shop.L32" }
                                       << "lists/shop.L32";
        QTest::newRow("stored file missing: language list") << QByteArray("@/lists/gone.L32")
                                                            << QStringList { "tessra_en.l32" } << "tessra_en.l32";
        QTest::newRow("nothing stored: language list in another case")
            << QByteArray() << QStringList { "TESSRA_EN.L32" } << "TESSRA_EN.L32";
        QTest::newRow("neither") << QByteArray("@/x.L32") << QStringList {} << "";
        QTest::newRow("stored folder is not a file") << QByteArray("@/lists") << QStringList { "lists/a.L32" } << "";
    }
    void startupFile()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QStringList, files);
        QFETCH(QString, expected);
        TempHome home;
        for (const QString& file : files)
            home.write(file, "x\t\r\n");
        IniFile settings(home.file("SYSTEM.CFG"));
        // "@/" becomes the temporary folder's path, which already ends in a separator.
        stored.replace("@/", home.path().toLatin1());
        settings.writeString("Applition", "SetIpConfig", stored);
        const QString found = ScaleListDocument::startupFile(settings, home.file("tessra_en.lng"), home.path());
        QCOMPARE(found, expected.isEmpty() ? QString() : home.file(expected));
    }

    // A bare name is looked up in the work directory regardless of case, so shop.l32 finds
    // Shop.L32. A full path is taken as it is, and a missing or empty name gives an empty string.
    void commandLineFileIsTakenInTheWorkDirectory()
    {
        TempHome home;
        home.write("work/Shop.L32", "x\t\r\n");
        home.write("other/b.L32", "x\t\r\n");
        const QString work = home.file("work");
        QCOMPARE(ScaleListDocument::commandLineFile(QStringLiteral("shop.l32"), work), home.file("work/Shop.L32"));
        QCOMPARE(ScaleListDocument::commandLineFile(home.file("other/b.L32"), work), home.file("other/b.L32"));
        QCOMPARE(ScaleListDocument::commandLineFile(QStringLiteral("none.L32"), work), QString());
        QCOMPARE(ScaleListDocument::commandLineFile(QString(), work), QString());
    }
};

QTEST_GUILESS_MAIN(TestScaleListDocument)
#include "tst_scalelistdocument.moc"
