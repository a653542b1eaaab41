/*
 * Checks DownloadChoice::load and save against the [ChoiceDownLoad] section of SYSTEM.CFG. For
 * each of the twelve keys, a file sets that key, upper-cased, to 1 and Download Plu to 0. The test
 * loads it, checks that only the matching flag is on, then turns that flag off, changes plu and
 * saves. It then checks that an unrelated comment line and the key's own spelling survive, and
 * that reloading gives the flags back. Further cases check defaults for absent keys and which
 * options any() counts.
 */
#include "TempHome.h"

#include "config/IniFile.h"
#include "transfer/DownloadChoice.h"

#include <QTest>

// [ChoiceDownLoad] of SYSTEM.CFG: every option of the "Download data" dialog is remembered
// under its own key, including those the download does not act on.
class TestDownloadChoice : public QObject
{
    Q_OBJECT

private slots:
    // The row index is the position of the field in flagsOf and setFlag, so the key list must stay
    // in the same order as those arrays.
    void everyKeyReadsAndWritesItsOwnOption_data()
    {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<int>("field");
        const QList<QByteArray> keys { "Download Plu", "Download Label-D0", "Download Label-D1", "Download Function Set",
                                       "Download Single Font", "Download Double Font", "Download Clear Account Data",
                                       "Download User Weight unit", "Download Input method", "DownLoad Factory",
                                       "Download other font", "Download Logo" };
        for (int i = 0; i < keys.size(); ++i)
            QTest::newRow(keys[i].constData()) << keys[i] << i;
    }

    void everyKeyReadsAndWritesItsOwnOption()
    {
        QFETCH(QByteArray, key);
        QFETCH(int, field);
        TempHome home;
        // Keys are matched without regard to case; an unrelated line stays.
        home.write("SYSTEM.CFG", "[choicedownload]\r\n; kept\r\n" + key.toUpper() + "=1\r\nDownload Plu=0\r\n");
        IniFile file(home.file("SYSTEM.CFG"));
        const DownloadChoice loaded = DownloadChoice::load(file);
        const QList<bool> flags = flagsOf(loaded);
        for (int i = 0; i < flags.size(); ++i)
            QCOMPARE(flags[i], i == field);

        DownloadChoice cleared = loaded;
        setFlag(cleared, field, false);
        // plu is turned on for every row but the first, so the saved file differs from the loaded
        // one in two keys. For the Download Plu row, plu stays off from setFlag.
        cleared.plu = field != 0;
        QVERIFY(cleared.save(file));
        const QByteArray written = home.read("SYSTEM.CFG");
        QVERIFY(written.contains("; kept\r\n"));
        // The upper-case spelling survives, which shows save rewrites the existing line instead of
        // adding a new key.
        QVERIFY(written.contains(key.toUpper() + "=0\r\n"));
        QCOMPARE(flagsOf(DownloadChoice::load(IniFile(home.file("SYSTEM.CFG")))), flagsOf(cleared));
    }

    void missingKeysTakeTheGivenDefaults()
    {
        TempHome home;
        // Only Label-D0 is present; every other key is absent, so it takes a default.
        home.write("SYSTEM.CFG", "[ChoiceDownLoad]\r\nDownload Label-D0=1\r\n");
        const IniFile file(home.file("SYSTEM.CFG"));
        const DownloadChoice plain = DownloadChoice::load(file);
        QVERIFY(plain.plu);
        QVERIFY(plain.labelD0);
        QVERIFY(!plain.factory);

        // The given defaults fill only absent keys: factory turns on, but labelD0=false loses to
        // the file's 1.
        DownloadChoice defaults;
        defaults.factory = true;
        defaults.labelD0 = false;
        const DownloadChoice withTool = DownloadChoice::load(file, defaults);
        QVERIFY(withTool.factory);
        QVERIFY(withTool.labelD0);
    }

    void optionsTheDownloadIgnoresDoNotCountAsAChoice()
    {
        // With plu off, setting factory and otherFont still leaves any() false, so those two
        // options do not count.
        DownloadChoice choice;
        choice.plu = false;
        choice.factory = true;
        choice.otherFont = true;
        QVERIFY(!choice.any());
        // Each pointer to member turns on one option in a copy; units and logo each make any()
        // true on their own.
        for (bool DownloadChoice::*sent : { &DownloadChoice::units, &DownloadChoice::logo }) {
            DownloadChoice with = choice;
            with.*sent = true;
            QVERIFY(with.any());
        }
    }

private:
    static QList<bool> flagsOf(const DownloadChoice& c)
    {
        return { c.plu, c.labelD0, c.labelD1, c.functionSet, c.singleFont, c.doubleFont, c.clearAccount,
                 c.units, c.inputMethod, c.factory, c.otherFont, c.logo };
    }

    static void setFlag(DownloadChoice& c, int field, bool on)
    {
        // field is used unchecked and must be between 0 and 11.
        bool* fields[] = { &c.plu, &c.labelD0, &c.labelD1, &c.functionSet, &c.singleFont, &c.doubleFont, &c.clearAccount,
                           &c.units, &c.inputMethod, &c.factory, &c.otherFont, &c.logo };
        *fields[field] = on;
    }
};

QTEST_MAIN(TestDownloadChoice)
#include "tst_downloadchoice.moc"
