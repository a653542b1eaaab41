/*
 * Checks the settings, lang and encipher commands and command-line errors; settings runs in
 * process, the rest as a child process of the real program. The settings test confirms that
 * missing keys get defaults, that values are normalised and that no key is printed twice. It also
 * checks that a run writes a key back to SYSTEM.CFG. The encipher rows feed standard input and
 * decode the printed form with PasswordCipher to match the password typed.
 */
#include "CliProcess.h"
#include "InProcessCli.h"
#include "TempHome.h"

#include "config/PasswordCipher.h"

#include <QTest>


class TestSettingsCommand : public QObject
{
    Q_OBJECT
private slots:
    void settingsPrintsEveryKeyOnce()
    {
        TempHome home;
        // A lowercase language code and a hex PLU Base test normalisation: the output expects
        // CHINESE and 512. The other expected keys are absent from the file, so they must come
        // from defaults.
        home.write(QStringLiteral("SYSTEM.CFG"), "[Language]\r\nCode=chinese\r\n[Address]\r\nPLU Base=0x200\r\n");
        const CliRun result = runCliInProcess({ QStringLiteral("--home"), home.path(), QStringLiteral("settings") });
        QCOMPARE(result.code, 0);
        const QStringList lines = result.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (const char* expected : { "Address/PLU Base=512", "Address/IM=864", "Language/Code=CHINESE",
                                      "Language/lngstr=_en", "Decimal/Position=2", "Comm/Retry delay=800",
                                      "Set BarCode Language/name43=Barcode chksum2", "Set BarCode Language/name14=NULL" })
            QVERIFY2(lines.contains(QLatin1String(expected)), expected);
        // A key is the text before the first '='; removeDuplicates returning 0 proves each
        // section/key pair is printed once.
        QStringList keys;
        for (const QString& line : lines)
            keys.append(line.section(QLatin1Char('='), 0, 0));
        QCOMPARE(keys.removeDuplicates(), 0);
        // The test wrote no IsConfirmMakeFont key, so running settings must have added it to the
        // file.
        QVERIFY(home.read(QStringLiteral("SYSTEM.CFG")).contains("IsConfirmMakeFont=1"));
    }

    // The real program, as a script would run it: a second process, a home of its own.
    void programPrintsLanguageText()
    {
        TempHome home;
        // A known key prints its English text with exit 0; for an unknown key the key itself is
        // printed, and its exit status is not checked.
        const CliRun known = runCli(home.path(), { QStringLiteral("lang"), QStringLiteral("sButtonCancel") });
        QCOMPARE(known.code, 0);
        QCOMPARE(known.out, QStringLiteral("Cancel\n"));

        const CliRun unknown = runCli(home.path(), { QStringLiteral("lang"), QStringLiteral("sNoSuchKey") });
        QCOMPARE(unknown.out, QStringLiteral("sNoSuchKey\n"));
    }

    // A server set up without the desktop: the FTP password enciphered from standard input, then
    // stored with "settings --set"; the program reads it back as the password typed.
    void encipherGivesTheStoredForm_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("out");
        // Both line-end rows expect the same output, so a trailing CR is dropped along with the LF
        // before enciphering.
        QTest::newRow("a password") << QByteArray("123456789\n") << 0 << QStringLiteral("971138b377fe189c2422c275398d42e2\n");
        QTest::newRow("a Windows line end") << QByteArray("123456789\r\n") << 0 << QStringLiteral("971138b377fe189c2422c275398d42e2\n");
        // Empty input and input holding a zero byte both exit 2 with nothing on stdout and a
        // message on stderr.
        QTest::newRow("no input") << QByteArray() << 2 << QString();
        QTest::newRow("ends in a zero byte") << QByteArray("abc\0\n", 5) << 2 << QString();
    }
    void encipherGivesTheStoredForm()
    {
        QFETCH(QByteArray, input);
        QFETCH(int, code);
        QFETCH(QString, out);
        TempHome home;
        // The last argument carries the bytes the child reads as standard input.
        const CliRun run = runCli(home.path(), { QStringLiteral("encipher") }, 60000, input);
        QCOMPARE(run.code, code);
        QCOMPARE(run.out, out);
        if (code != 0)
            QVERIFY(!run.err.isEmpty());
        else
            QCOMPARE(PasswordCipher::fromStoredForm(run.out.trimmed().toLatin1()), QByteArray("123456789"));
    }

    void badCommandLines_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        QTest::newRow("no command") << QStringList() << QStringLiteral("usage:");
        QTest::newRow("unknown command") << QStringList { QStringLiteral("frobnicate") } << QStringLiteral("unknown command");
        QTest::newRow("lang without key") << QStringList { QStringLiteral("lang") } << QStringLiteral("usage:");
        QTest::newRow("settings with argument") << QStringList { QStringLiteral("settings"), QStringLiteral("x") } << QStringLiteral("unexpected argument");
    }
    void badCommandLines()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        TempHome home;
        const CliRun run = runCli(home.path(), arguments);
        QCOMPARE(run.code, 2);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
    }
};

QTEST_GUILESS_MAIN(TestSettingsCommand)
#include "tst_settingscommand.moc"
