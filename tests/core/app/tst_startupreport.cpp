#include "TempHome.h"

#include "app/StartupReport.h"
#include "config/IniFile.h"
#include "config/SystemSettings.h"

#include <QDir>
#include <QTest>

// What the program says it could not read at start-up. The process language is the shipped
// English file of a home of its own, so the notes read as the user sees them.
class TestStartupReport : public QObject
{
    Q_OBJECT
private:
    TempHome FLanguageHome;

private slots:
    void initTestCase() { LoadSystemSettings(FLanguageHome.path()); }

    void notesOfTheProgramFolder_data()
    {
        QTest::addColumn<QByteArray>("settings"); // "<none>" for no file, "<dir>" for a folder
        QTest::addColumn<bool>("languageFilePresent");
        QTest::addColumn<QStringList>("expected"); // a text each note holds, in order

        QTest::newRow("first start") << QByteArray("<none>") << false
                                     << QStringList { "was not found: the default settings are used", "tessra_en.lng was not found" };
        QTest::newRow("complete") << QByteArray("[Language]\r\nlngstr=_en\r\n") << true << QStringList {};
        QTest::newRow("garbage") << (QByteArray("\x01\x02\xff\xfe garbage\n") + QByteArray(2, '\0') + " more=bytes") << true
                                 << QStringList { "holds none of the program's sections" };
        QTest::newRow("a folder") << QByteArray("<dir>") << true << QStringList { "cannot be read" };
        QTest::newRow("other language file missing") << QByteArray("[Language]\r\nlngstr=_de\r\n") << false
                                                     << QStringList { "tessra_de.lng was not found" };
    }

    void notesOfTheProgramFolder()
    {
        QFETCH(QByteArray, settings);
        QFETCH(bool, languageFilePresent);
        QFETCH(QStringList, expected);
        TempHome home;
        if (settings == "<dir>")
            QVERIFY(QDir().mkpath(home.file("SYSTEM.CFG")));
        else if (settings != "<none>")
            home.write("SYSTEM.CFG", settings);
        if (languageFilePresent)
            home.write(settings.contains("_de") ? "tessra_de.lng" : "tessra_en.lng", "[Strings]\r\n");

        const QStringList notes = StartupReport::inspect(home.path()).notes();
        QCOMPARE(notes.size(), expected.size());
        for (int i = 0; i < expected.size(); ++i)
            QVERIFY2(notes[i].contains(expected[i]), qPrintable(notes[i]));
    }

    void integerSettingsThatAreNotNumbersAreNamed()
    {
        TempHome home;
        home.write("SYSTEM.CFG", "[Comm]\r\nRetry delay=fast\r\nPort=$10\r\nBaudRate=\r\n[Address]\r\nPLU Base=0x2g0\r\n"
                                 "[Font Option]\r\nFontSize= 12 \r\n");
        const IniFile settings(home.file("SYSTEM.CFG"));
        StartupReport report;
        report.checkSettingValues(settings);
        const QStringList notes = report.notes();
        QCOMPARE(notes.size(), 2);
        QVERIFY2(notes[0].contains(QStringLiteral("[Address] PLU Base: \"0x2g0\" is not a number")), qPrintable(notes[0]));
        QVERIFY2(notes[1].contains(QStringLiteral("[Comm] Retry delay: \"fast\" is not a number")), qPrintable(notes[1]));
        QVERIFY(notes[1].startsWith(QDir::toNativeSeparators(home.file("SYSTEM.CFG"))));
    }

    void valuesHoldingMarkersStayAsTheyAre()
    {
        StartupReport report;
        report.add("sScaleListFileMissing", { QStringLiteral("C:\\lists\\100%1.L32") });
        QCOMPARE(report.notes(), QStringList { QStringLiteral("The scale list file C:\\lists\\100%1.L32 does not exist: it was not opened.") });
    }
};

QTEST_GUILESS_MAIN(TestStartupReport)
#include "tst_startupreport.moc"
