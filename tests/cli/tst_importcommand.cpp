/*
 * Tests the import command, run as a separate process through the local run() helper, which drops
 * Qt's QStandardPaths notes from stderr. Each test puts kSettings, a work folder and a supplier
 * file made by foreignLines into a TempHome. A good file must come out as txpLine lines in the
 * work folder. A bad one must give exit code 1 for content errors, or 2 for usage errors and
 * missing or unreadable files, with nothing written.
 */
#include "CliProcess.h"
#include "TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

namespace {

// The import settings of a shop whose supplier sends TAB-separated files with "KG" for Kg.
const QByteArray kSettings = "[TESSRA]\r\nWorkDir=work\r\n[ImportPluSet]\r\nCboxPluSep=1\r\n[WeightIDSet]\r\n4=KG\r\n";

// Lines are numbered from 1; line badLine gets 2000000 in its third field instead of 1000 + i, and
// a badLine of 0 keeps every line good.
QByteArray foreignLines(int count, int badLine = 0)
{
    QByteArray text;
    for (int i = 1; i <= count; ++i)
        text += "0\tArticle " + QByteArray::number(i) + '\t' + QByteArray::number(i == badLine ? 2000000 : 1000 + i) + "\t88\t\t3.50\tKG\r\n";
    return text;
}

QByteArray txpLine(int i)
{
    // The expected conversion of supplier line i: price 3.50 appears as 350, and KG appears as 4,
    // the number kSettings pairs with KG under [WeightIDSet].
    return "0\tArticle " + QByteArray::number(i) + '\t' + QByteArray::number(1000 + i)
        + "\t88\t0\t350\t4\t0\t 0.000\t0\t0\t 0.000\t0\t0\t0\t0\t0\t0.0000\t0\r\n";
}

// Qt's notes about its runtime folder are not the command's errors.
CliRun run(const TempHome& home, const QStringList& arguments)
{
    CliRun result = runCli(home.path(), QStringList { QStringLiteral("import") } + arguments);
    QString errors;
    // Empty lines are dropped and each kept line gets its newline back, so a run with no real
    // errors leaves an empty string.
    for (const QString& line : result.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (!line.startsWith(QLatin1String("QStandardPaths:")))
            errors += line + QLatin1Char('\n');
    }
    result.err = errors;
    return result;
}

} // namespace

// "tessra-cli import": a foreign PLU file checked with the stored settings and converted into
// the work folder; what a script sees on its streams and in the exit code.
class TestImportCommand : public QObject
{
    Q_OBJECT
private slots:
    void convertsIntoTheWorkFolder_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("output"); // in the work folder; empty: nothing written
        QTest::newRow("default name") << QStringList() << QStringLiteral("updatefile.txm");
        QTest::newRow("named output") << QStringList { QStringLiteral("--output"), QStringLiteral("shop.TXP") } << QStringLiteral("shop.TXP");
        QTest::newRow("named output with =") << QStringList { QStringLiteral("--output=shop.TXU") } << QStringLiteral("shop.TXU");
        // --check validates without writing but still reports how many lines passed.
        QTest::newRow("check only") << QStringList { QStringLiteral("--check") } << QString();
    }

    void convertsIntoTheWorkFolder()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, output);
        TempHome home;
        home.write(QStringLiteral("SYSTEM.CFG"), kSettings);
        QDir(home.path()).mkdir(QStringLiteral("work"));
        home.write(QStringLiteral("supplier.txt"), foreignLines(3));
        const CliRun result = run(home, QStringList { home.file(QStringLiteral("supplier.txt")) } + options);
        // Comparing stderr with an empty string works only because run() has dropped Qt's notes.
        QCOMPARE(result.err, QString());
        QCOMPARE(result.code, 0);
        if (output.isEmpty()) {
            QVERIFY2(result.out.contains(QStringLiteral("3 lines passed")), qPrintable(result.out));
            QCOMPARE(QDir(home.file(QStringLiteral("work"))).entryList(QDir::Files), QStringList());
            return;
        }
        const QString written = home.file(QStringLiteral("work/") + output);
        QCOMPARE(home.read(QStringLiteral("work/") + output), txpLine(1) + txpLine(2) + txpLine(3));
        // The path is printed with the platform's separators, so the expected text is converted
        // the same way.
        QVERIFY2(result.out.contains(QStringLiteral("3 PLU lines were written to ") + QDir::toNativeSeparators(written)), qPrintable(result.out));
    }

    void failuresAndTheirExitCodes_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("error");
        const QString file = QStringLiteral("supplier.txt");
        // The seventh of nine lines holds 2000000, outside the 0 to 999999 range the message
        // quotes; the error is prefixed with the file name and that line's number.
        QTest::newRow("a line out of range")
            << QStringList { file } << foreignLines(9, 7) << 1
            << QStringLiteral("supplier.txt:7: The [7] line of the Lfcode[2000000] error, the value range should be 0 to 999999");
        QTest::newRow("check only, out of range") << QStringList { file, QStringLiteral("--check") } << foreignLines(9, 7) << 1
                                                  << QStringLiteral("supplier.txt:7:");
        // These six bytes are UTF-16 text without a byte-order mark, which the import refuses as
        // not text.
        QTest::newRow("UTF-16 without a byte-order mark")
            << QStringList { file } << QByteArray("0\0\t\0A\0", 6) << 1 << QStringLiteral("supplier.txt:1: The [1] line is not text");
        // Blank and space-only lines count as no PLU line at all.
        QTest::newRow("no PLU line") << QStringList { file } << QByteArray("\r\n  \r\n") << 1 << QStringLiteral("holds no PLU line");
        // A missing input exits with 2, unlike content errors, which exit with 1.
        QTest::newRow("missing file") << QStringList { QStringLiteral("elsewhere.txt") } << QByteArray() << 2 << QStringLiteral("elsewhere.txt");
        QTest::newRow("no file") << QStringList() << QByteArray() << 2 << QStringLiteral("usage:");
        QTest::newRow("two files") << QStringList { file, file } << foreignLines(1) << 2 << QStringLiteral("usage:");
        QTest::newRow("unknown option") << QStringList { file, QStringLiteral("--fast") } << foreignLines(1) << 2 << QStringLiteral("usage:");
        QTest::newRow("output without a name") << QStringList { file, QStringLiteral("--output") } << foreignLines(1) << 2 << QStringLiteral("usage:");
    }

    void failuresAndTheirExitCodes()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, content);
        QFETCH(int, code);
        QFETCH(QString, error);
        TempHome home;
        home.write(QStringLiteral("SYSTEM.CFG"), kSettings);
        QDir(home.path()).mkdir(QStringLiteral("work"));
        // A previous output is planted so the test can check that a failing run leaves it byte for
        // byte.
        home.write(QStringLiteral("work/updatefile.txm"), "previous\r\n");
        home.write(QStringLiteral("supplier.txt"), content);
        // Every argument ending in .txt becomes a path inside the home, so elsewhere.txt points at
        // a file that does not exist there.
        for (QString& argument : arguments) {
            if (argument.endsWith(QLatin1String(".txt")))
                argument = home.file(argument);
        }
        const CliRun result = run(home, arguments);
        QCOMPARE(result.code, code);
        QVERIFY2(result.err.contains(error), qPrintable(result.err));
        QCOMPARE(result.out, QString());
        // A run that fails never leaves a new or half-written output.
        QCOMPARE(home.read(QStringLiteral("work/updatefile.txm")), QByteArray("previous\r\n"));
        // The previous file must also be the only file in the folder, so no temporary or partial
        // file may be left.
        QCOMPARE(QDir(home.file(QStringLiteral("work"))).entryList(QDir::Files), QStringList { QStringLiteral("updatefile.txm") });
    }

    void anUnreadableFileIsAnInputError()
    {
        TempHome home;
        home.write(QStringLiteral("supplier.txt"), foreignLines(1));
        // Keeps only the owner's write permission, taking away read access.
        QFile::setPermissions(home.file(QStringLiteral("supplier.txt")), QFile::WriteOwner);
        if (QFile(home.file(QStringLiteral("supplier.txt"))).open(QIODevice::ReadOnly))
            QSKIP("the file stays readable (running as root)");
        const CliRun result = run(home, { home.file(QStringLiteral("supplier.txt")) });
        // A file that exists but cannot be read exits with 2, like a missing one.
        QCOMPARE(result.code, 2);
        QVERIFY2(result.err.contains(QStringLiteral("supplier.txt")), qPrintable(result.err));
    }
};

QTEST_GUILESS_MAIN(TestImportCommand)
#include "tst_importcommand.moc"
