/*
 * Checks CheckUpdateFileChange, which compares a watched update file in the work directory with a
 * snapshot and reports what changed. When the file is new or differs, the changed lines go to
 * autowri.txm and the whole content goes to autoplusv.txu, which takes the watched file's
 * modification time. An unchanged or missing file returns false and writes nothing. A
 * tab-separated foreign file is imported with ImportSettings and converted to TxpLine lines, and
 * an optional AskImportSettings callback can supply other settings when a line cannot be read.
 */
#include "exchange/UpdateFileWatch.h"
#include "images/TxpLine.h"

#include "TempHome.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTest>

namespace {

// Writes the file as another program would, with a modification time of its own, so that the
// watch sees a change whatever the clock did meanwhile.
void rewrite(const TempHome& home, const QString& name, const QByteArray& bytes, int minute)
{
    home.write(name, bytes);
    QFile file(home.file(name));
    QVERIFY(file.open(QIODevice::ReadWrite));
    // Opening for ReadWrite is needed only to set the time; the minute argument makes each
    // rewrite's time differ from the one before it.
    QVERIFY(file.setFileTime(QDateTime(QDate(2024, 3, 15), QTime(10, minute)), QFileDevice::FileModificationTime));
}

// The watch writes its change and snapshot files into workDirectory, here the temporary home.
ImportSettings settingsFor(const TempHome& home)
{
    ImportSettings settings;
    settings.separatorChoice = ImportSettings::Tab;
    settings.workDirectory = home.path();
    return settings;
}

} // namespace

class TestUpdateFileWatch : public QObject
{
    Q_OBJECT

private slots:
    void givesTheChangedLines_data();
    void givesTheChangedLines();
    void firstCheckTakesTheWholeFile();
    void foreignFileIsConverted();
};

void TestUpdateFileWatch::givesTheChangedLines_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<QByteArray>("changes");

    const QByteArray lines = "1\tApple\r\n2\tPear\r\n3\tPlum\r\n4\tFig\r\n";
    QTest::newRow("one line appended") << lines << lines + "5\tKiwi\r\n" << true << QByteArray("5\tKiwi\r\n");
    QTest::newRow("one line edited") << lines << QByteArray("1\tApple\r\n2\tPears\r\n3\tPlum\r\n4\tFig\r\n") << true
                                     << QByteArray("2\tPears\r\n");
    // The expected output matches a comparison by position: after the deletion, positions 2 and 3
    // hold Plum and Fig instead of Pear and Plum, so both are reported, while the vanished fourth
    // position adds nothing.
    QTest::newRow("middle line deleted shifts the rest") << lines << QByteArray("1\tApple\r\n3\tPlum\r\n4\tFig\r\n") << true
                                                         << QByteArray("3\tPlum\r\n4\tFig\r\n");
    // Same bytes under a new modification time: the check returns false and the change file is
    // empty.
    QTest::newRow("written again unchanged") << lines << lines << false << QByteArray();
}

void TestUpdateFileWatch::givesTheChangedLines()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QFETCH(bool, changed);
    QFETCH(QByteArray, changes);
    TempHome home;
    const ImportSettings settings = settingsFor(home);
    rewrite(home, QStringLiteral("shop.TXU"), before, 0);
    // The name differs in letter case from the file on disk and is still found; with no snapshot
    // yet, the first check reports a change.
    QVERIFY(CheckUpdateFileChange(QStringLiteral("SHOP.txu"), settings));
    // Removed so that its absence after the next check shows that check wrote nothing.
    QFile::remove(home.file(QStringLiteral("autowri.txm")));

    // Untouched since the last check: nothing.
    QVERIFY(!CheckUpdateFileChange(QStringLiteral("shop.TXU"), settings));
    QVERIFY(!QFile::exists(home.file(QStringLiteral("autowri.txm"))));

    rewrite(home, QStringLiteral("shop.TXU"), after, 1);
    QCOMPARE(CheckUpdateFileChange(QStringLiteral("shop.TXU"), settings), changed);
    QCOMPARE(home.read(QStringLiteral("autowri.txm")), changes);
    QCOMPARE(home.read(QStringLiteral("autoplusv.txu")), after);
    // The snapshot carries the watched file's own modification time, and the check that follows on
    // the same file returns false.
    QCOMPARE(QFileInfo(home.file(QStringLiteral("autoplusv.txu"))).lastModified(), QFileInfo(home.file(QStringLiteral("shop.TXU"))).lastModified());
    QVERIFY(!CheckUpdateFileChange(QStringLiteral("shop.TXU"), settings));
}

void TestUpdateFileWatch::firstCheckTakesTheWholeFile()
{
    TempHome home;
    const ImportSettings settings = settingsFor(home);
    // A file that does not exist counts as no change, and no snapshot is created.
    QVERIFY(!CheckUpdateFileChange(QStringLiteral("shop.TXP"), settings));
    QVERIFY(!QFile::exists(home.file(QStringLiteral("autoplusv.txu"))));

    rewrite(home, QStringLiteral("shop.TXP"), "1\tApple\r\n2\tPear\r\n", 0);
    QVERIFY(CheckUpdateFileChange(QStringLiteral("shop.TXP"), settings));
    QCOMPARE(home.read(QStringLiteral("autowri.txm")), QByteArray("1\tApple\r\n2\tPear\r\n"));
    QCOMPARE(home.read(QStringLiteral("autoplusv.txu")), QByteArray("1\tApple\r\n2\tPear\r\n"));
    QCOMPARE(QFileInfo(home.file(QStringLiteral("autoplusv.txu"))).lastModified(),
             QDateTime(QDate(2024, 3, 15), QTime(10, 0)));
}

void TestUpdateFileWatch::foreignFileIsConverted()
{
    TempHome home;
    const ImportSettings settings = settingsFor(home);
    // Tab-separated: hotkey, name, LFCode, code, (barcode), price ×100, unit text.
    rewrite(home, QStringLiteral("goods.txt"), "12\tApple\t1001\t88\t\t3.50\tkg\r\n", 0);
    // The price 3.50 becomes unitPrice 350, and autowri.txm receives the converted TxpLine text
    // instead of the original tab-separated line.
    QVERIFY(CheckUpdateFileChange(QStringLiteral("goods.txt"), settings));
    TPlu apple;
    apple.name = "Apple";
    apple.lfCode = 1001;
    apple.itemCode = "88";
    apple.unitPrice = 350;
    apple.weightUnit = 4;
    QCOMPARE(home.read(QStringLiteral("autowri.txm")), TxpLine::format(apple) + "\r\n");

    // A line the import does not read, with no one to ask: no change file, the snapshot stays,
    // and the next check tries again.
    rewrite(home, QStringLiteral("goods.txt"), "12\tApple\t1001\t88\t\t3.50\tkg\r\n13\tPear\t2000000\t89\t\t1.00\tkg\r\n", 1);
    QFile::remove(home.file(QStringLiteral("autowri.txm")));
    QVERIFY(!CheckUpdateFileChange(QStringLiteral("goods.txt"), settings));
    QVERIFY(!QFile::exists(home.file(QStringLiteral("autowri.txm"))));
    QCOMPARE(QFileInfo(home.file(QStringLiteral("autoplusv.txu"))).lastModified(), QDateTime(QDate(2024, 3, 15), QTime(10, 0)));

    // The operator's settings take the line: the LFCode is read from the fourth field now.
    int asked = 0;
    // Counts its calls and answers only for goods.txt; for any other file it returns nullopt, so
    // no settings are given.
    const AskImportSettings ask = [&](const QString& file) -> std::optional<ImportSettings> {
        ++asked;
        if (!file.endsWith(QStringLiteral("goods.txt")))
            return std::nullopt;
        ImportSettings changed = settings;
        changed.field(ImportField::LfCode).position = 4;
        return changed;
    };
    // The file is unchanged since the failed check, yet it is reported now because that check left
    // the snapshot as it was. Only Pear appears, with lfCode 89 read from field 4, the same value
    // as its code.
    QVERIFY(CheckUpdateFileChange(QStringLiteral("goods.txt"), settings, ask));
    QCOMPARE(asked, 1);
    TPlu pear;
    pear.name = "Pear";
    pear.lfCode = 89;
    pear.itemCode = "89";
    pear.unitPrice = 100;
    pear.weightUnit = 4;
    QCOMPARE(home.read(QStringLiteral("autowri.txm")), TxpLine::format(pear) + "\r\n");
}

QTEST_GUILESS_MAIN(TestUpdateFileWatch)
#include "tst_updatefilewatch.moc"
