/*
 * Checks StartupReport, which collects notes on what could not be read at start, and checks that
 * SystemSettings and LinkSettings fall back to defaults for bad values. The class first loads
 * settings from a home of its own, so notes come out in English. One data test builds SYSTEM.CFG
 * in many forms, among them a missing file, text, binary data, a folder, a pipe and a link to a
 * device. It checks inspect's notes in order, then checks that loading leaves each file it could
 * not read as it was. Other tests cover non-numeric and out-of-range integer settings and a value
 * holding %1.
 */
#include "TempHome.h"

#include "app/StartupReport.h"
#include "config/IniFile.h"
#include "config/SystemSettings.h"
#include "workflow/LinkSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <sys/stat.h>

// What the program says it could not read at start-up. The process language is the shipped
// English file of a home of its own, so the notes read as the user sees them.
class TestStartupReport : public QObject
{
    Q_OBJECT
private:
    TempHome FLanguageHome;

private slots:
    // Loaded once for the class from a home other than the one each row inspects.
    void initTestCase() { LoadSystemSettings(FLanguageHome.path()); }

    void notesOfTheProgramFolder_data()
    {
        // "<none>" for no file, "<dir>" for a folder, "<fifo>" for a pipe, "<zero>" for /dev/zero
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<bool>("languageFilePresent");
        QTest::addColumn<QStringList>("expected"); // a text each note holds, in order

        // With neither SYSTEM.CFG nor a language file there are two notes, the settings one first.
        QTest::newRow("first start") << QByteArray("<none>") << false
                                     << QStringList { "was not found: the default settings are used", "tessra_en.lng was not found" };
        QTest::newRow("complete") << QByteArray("[Language]\r\nlngstr=_en\r\n") << true << QStringList {};
        // Text with no section header at all yields one note.
        QTest::newRow("garbage") << QByteArray("\x01\x02\xff\xfe garbage\n more=bytes") << true
                                 << QStringList { "holds none of the program's sections" };
        // The two NUL bytes sit on the third line, after the two CRLF lines, and the note gives
        // that line number.
        QTest::newRow("binary") << (QByteArray("[Comm]\r\nPort=1\r\n") + QByteArray(2, '\0') + " more=bytes") << true
                                << QStringList { "SYSTEM.CFG:3: The file holds a NUL byte" };
        QTest::newRow("UTF-16 without a mark") << QByteArray("[\0C\0o\0m\0m\0]\0", 12) << true
                                               << QStringList { "SYSTEM.CFG:1: The file looks like UTF-16 text without a byte-order mark" };
        QTest::newRow("a folder") << QByteArray("<dir>") << true << QStringList { "cannot be read" };
        QTest::newRow("a pipe") << QByteArray("<fifo>") << true << QStringList { "Not a regular file: a pipe" };
        QTest::newRow("/dev/zero") << QByteArray("<zero>") << true << QStringList { "Not a regular file: a device" };
        QTest::newRow("other language file missing") << QByteArray("[Language]\r\nlngstr=_de\r\n") << false
                                                     << QStringList { "tessra_de.lng was not found" };
    }

    void notesOfTheProgramFolder()
    {
        QFETCH(QByteArray, settings);
        QFETCH(bool, languageFilePresent);
        QFETCH(QStringList, expected);
        TempHome home;
        const QString path = home.file("SYSTEM.CFG");
        // Each marker builds a file that is not a regular file at SYSTEM.CFG; any other value is
        // written as the file's bytes.
        if (settings == "<dir>")
            QVERIFY(QDir().mkpath(path));
        else if (settings == "<fifo>")
            QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else if (settings == "<zero>")
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        else if (settings != "<none>")
            home.write("SYSTEM.CFG", settings);
        if (languageFilePresent)
            home.write(settings.contains("_de") ? "tessra_de.lng" : "tessra_en.lng", "[Strings]\r\n");

        const QStringList notes = StartupReport::inspect(home.path()).notes();
        // The counts are compared first, so a missing or extra note fails before the texts are
        // checked.
        QCOMPARE(notes.size(), expected.size());
        for (int i = 0; i < expected.size(); ++i)
            QVERIFY2(notes[i].contains(expected[i]), qPrintable(notes[i]));

        // The settings loader then runs on it as a start does: a file it cannot read is never
        // written to (a pipe stays a pipe, a folder a folder, /dev/zero a link to it, the bytes
        // of a binary file as they were).
        const bool unreadable = expected.size() == 1 && expected[0].contains(QLatin1String("SYSTEM.CFG:"));
        // A row counts as unreadable when its only note names SYSTEM.CFG with a line number, as
        // the binary and UTF-16 rows do; their bytes must be unchanged after load.
        SystemSettings::load(home.path());
        const QFileInfo after(path);
        if (unreadable)
            QCOMPARE(home.read("SYSTEM.CFG"), settings);
        else if (settings == "<dir>")
            QVERIFY(after.isDir());
        else if (settings == "<fifo>")
            QVERIFY(after.exists() && !after.isFile() && !after.isDir());
        else if (settings == "<zero>")
            QCOMPARE(after.symLinkTarget(), QStringLiteral("/dev/zero"));
    }

    void integerSettingsThatAreNotNumbersAreNamed()
    {
        TempHome home;
        // Retry delay and PLU Base are not numbers. Port=$10, an empty BaudRate and a padded
        // FontSize produce no note.
        home.write("SYSTEM.CFG", "[Comm]\r\nRetry delay=fast\r\nPort=$10\r\nBaudRate=\r\n[Address]\r\nPLU Base=0x2g0\r\n"
                                 "[Font Option]\r\nFontSize= 12 \r\n");
        const IniFile settings(home.file("SYSTEM.CFG"));
        StartupReport report;
        report.checkSettingValues(settings);
        const QStringList notes = report.notes();
        // Notes come [Address] first, then [Comm], the reverse of the order in the file.
        QCOMPARE(notes.size(), 2);
        QVERIFY2(notes[0].contains(QStringLiteral("[Address] PLU Base: \"0x2g0\" is not a number")), qPrintable(notes[0]));
        QVERIFY2(notes[1].contains(QStringLiteral("[Comm] Retry delay: \"fast\" is not a number")), qPrintable(notes[1]));
        // Each note begins with the settings file's native path.
        QVERIFY(notes[1].startsWith(QDir::toNativeSeparators(home.file("SYSTEM.CFG"))));
    }

    // A number outside its range is named with the range and the default, and every reader of
    // the setting takes the default.
    void settingsOutOfTheirRangeAreNamedAndNotUsed_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("note"); // empty: no note
        QTest::addColumn<int>("retryDelay"); // as the settings record and the link take it
        // 0 is below the minimum of 10, so the note names the range and the default 800 that
        // loading then uses.
        QTest::newRow("retry delay 0") << QByteArray("[Comm]\r\nRetry delay=0\r\n")
                                       << QStringLiteral("[Comm] Retry delay: 0 is outside 10 to 600000; the default value 800 is used.") << 800;
        QTest::newRow("retry delay -5") << QByteArray("[Comm]\r\nRetry delay=-5\r\n")
                                        << QStringLiteral("[Comm] Retry delay: -5 is outside 10 to 600000") << 800;
        // In range: there is no note, and 1200 reaches both readers.
        QTest::newRow("retry delay 1200") << QByteArray("[Comm]\r\nRetry delay=1200\r\n") << QString() << 1200;
        // An out-of-range BaudRate leaves RetryDelay at 800, and the link reads BaudRate as 0 in
        // every row.
        QTest::newRow("speed 7") << QByteArray("[Comm]\r\nBaudRate=7\r\n") << QStringLiteral("[Comm] BaudRate: 7 is outside 0 to 4") << 800;
        // Every row expects DecimalPosition 2 after loading, the default this note names.
        QTest::newRow("decimal position 3") << QByteArray("[Decimal]\r\nPosition=3\r\n")
                                            << QStringLiteral("[Decimal] Position: 3 is outside 0 to 2; the default value 2 is used.") << 800;
    }
    void settingsOutOfTheirRangeAreNamedAndNotUsed()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, note);
        QFETCH(int, retryDelay);
        TempHome home;
        home.write("SYSTEM.CFG", line);
        const IniFile settings(home.file("SYSTEM.CFG"));
        StartupReport report;
        report.checkSettingValues(settings);
        const QStringList notes = report.notes();
        QCOMPARE(notes.size(), note.isEmpty() ? 0 : 1);
        if (!note.isEmpty())
            QVERIFY2(notes[0].contains(note), qPrintable(notes[0]));

        // SystemSettings and LinkSettings read the same settings separately, and both must take
        // the same retry delay.
        const SystemSettings loaded = SystemSettings::load(home.path());
        QCOMPARE(loaded.RetryDelay, retryDelay);
        QCOMPARE(loaded.DecimalPosition, 2);
        const LinkSettings link = LinkSettings::read(&settings);
        QCOMPARE(link.RetryDelay, retryDelay);
        QCOMPARE(link.BaudRate, 0);
    }

    void valuesHoldingMarkersStayAsTheyAre()
    {
        StartupReport report;
        // The %1 in the path is kept in the note as written, not treated as an argument marker.
        report.add("sScaleListFileMissing", { QStringLiteral("C:\\lists\\100%1.L32") });
        QCOMPARE(report.notes(), QStringList { QStringLiteral("The scale list file C:\\lists\\100%1.L32 does not exist: it was not opened.") });
    }
};

QTEST_GUILESS_MAIN(TestStartupReport)
#include "tst_startupreport.moc"
