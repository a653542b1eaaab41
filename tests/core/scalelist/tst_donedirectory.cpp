/*
 * Tests DoneDirectory::moveFile, which moves a named file from a source directory into the bak
 * directory under a home path. Failures are reported through an optional ScaleListError. Each test
 * builds its files in a fresh TempHome, calls moveFile once, and then checks the source file, the
 * bak copy and the error fields.
 */
#include "TempHome.h"
#include "scalelist/DoneDirectory.h"

#include <QDir>
#include <QFile>
#include <QTest>

class TestDoneDirectory : public QObject
{
    Q_OBJECT
private slots:
    void moveCopiesOverAnOlderFileThenDeletes()
    {
        TempHome home;
        // 300000 bytes of a varying byte pattern, so a truncated or partial copy cannot compare
        // equal to the bak file.
        QByteArray content(300000, '\0');
        for (int i = 0; i < content.size(); ++i)
            content[i] = static_cast<char>(i * 31);
        home.write("work/Shop.TXU", content);
        home.write("bak/Shop.TXU", "older");
        ScaleListError error;
        // The name is given in a different case from the file on disk, and the older bak file must
        // be overwritten rather than stop the move.
        QVERIFY(DoneDirectory::moveFile(home.file("work"), QStringLiteral("SHOP.txu"), home.path(), &error));
        QVERIFY(!QFile::exists(home.file("work/Shop.TXU")));
        QCOMPARE(home.read("bak/Shop.TXU"), content);
    }

    void createsTheDoneDirectory()
    {
        TempHome home;
        home.write("work/a.KEY", "keys");
        // No error pointer is passed and bak does not exist yet, so moveFile has to create the
        // done directory itself.
        QVERIFY(DoneDirectory::moveFile(home.file("work"), QStringLiteral("a.KEY"), home.path()));
        QCOMPARE(home.read("bak/a.KEY"), QByteArray("keys"));
    }

    void failuresKeepTheOriginal_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("bakIsAFile");
        QTest::addColumn<QByteArray>("key");
        QTest::newRow("missing file") << QStringLiteral("none.TXU") << false
                                      << QByteArray(DoneDirectory::CopyErrorKey);
        QTest::newRow("done directory cannot be made") << QStringLiteral("a.TXU") << true
                                                       << QByteArray(DoneDirectory::CopyErrorKey);
    }
    void failuresKeepTheOriginal()
    {
        QFETCH(QString, name);
        QFETCH(bool, bakIsAFile);
        QFETCH(QByteArray, key);
        TempHome home;
        home.write("work/a.TXU", "update");
        if (bakIsAFile)
            home.write("bak", "not a folder");
        ScaleListError error;
        QVERIFY(!DoneDirectory::moveFile(home.file("work"), name, home.path(), &error));
        QCOMPARE(error.Key, key);
        QVERIFY(!error.FileName.isEmpty());
        QCOMPARE(home.read("work/a.TXU"), QByteArray("update"));
    }

    void fileAlreadyInTheDoneDirectoryStays()
    {
        TempHome home;
        home.write("bak/a.PLU", "plu");
        // Source and done directory are the same, so the move must succeed without deleting the
        // file.
        QVERIFY(DoneDirectory::moveFile(home.file("bak"), QStringLiteral("a.PLU"), home.path()));
        QCOMPARE(home.read("bak/a.PLU"), QByteArray("plu"));
    }
};

QTEST_GUILESS_MAIN(TestDoneDirectory)
#include "tst_donedirectory.moc"
