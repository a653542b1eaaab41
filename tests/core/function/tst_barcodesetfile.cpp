/*
 * Tests BarcodeSetFile, which loads and saves the extended barcode records kept in the SQLite
 * table BarcodeSet of BarcodeSet.db in the program folder. In every case shown, a successful load
 * returns exactly ten records numbered 101 to 110, whether the file is missing, empty or short,
 * with empty formats for numbers not stored. A failed load returns nothing and fills the error
 * text. Tables written by other programs are built directly with SQLiteCpp in the same layout.
 * Broken files check that load and save both fail with an error starting with the path, and that
 * the file is left as it was.
 */
#include "TestFiles.h"

#include "config/CodePage.h"
#include "function/BarcodeSetFile.h"

#include <SQLiteCpp/Database.h>

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

namespace {

// ExtendedBarcodes::completed of an empty list gives the ten records 101 to 110 with empty
// formats, which is the expected result wherever nothing is stored.
QList<ExtendedBarcodeRecord> tenEmpty()
{
    return ExtendedBarcodes::completed({});
}

// A table made by another program: only the records given, in the same layout.
void writeTable(const QString& path, const QList<ExtendedBarcodeRecord>& records)
{
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    // BarcordNo is the primary key, and the column names are the ones the loader reads.
    db.exec("CREATE TABLE BarcodeSet (BarcordNo INTEGER PRIMARY KEY, BarcodeKind INTEGER NOT NULL, "
            "barcodeFormat TEXT NOT NULL, QtyWeightoff INTEGER NOT NULL)");
    for (const ExtendedBarcodeRecord& r : records) {
        db.exec("INSERT INTO BarcodeSet VALUES (" + std::to_string(r.BarcordNo) + ", " + std::to_string(r.BarcodeKind) + ", '"
                + r.barcodeFormat.toStdString() + "', " + std::to_string(r.QtyWeightoff) + ")");
    }
}

} // namespace

class TestBarcodeSetFile : public QObject
{
    Q_OBJECT
private slots:
    // QTest calls this once before the first test, so the code-page choice holds for every test
    // below.
    void initTestCase() { CodePage::select({}, false); }

    void missingFileGivesTenEmptyRecords()
    {
        QTemporaryDir home;
        QString error;
        // path gives the file's location in the folder, here BarcodeSet.db, which does not exist
        // yet.
        const auto records = BarcodeSetFile::load(BarcodeSetFile::path(home.path()), &error);
        QVERIFY2(records, qPrintable(error));
        QCOMPARE(*records, tenEmpty());
        QVERIFY2(!QFile::exists(home.filePath(QStringLiteral("BarcodeSet.db"))), "loading creates nothing");
    }

    // The euro sign is byte 0x80 in the program and survives the file.
    void savedAndLoaded()
    {
        QTemporaryDir home;
        QList<ExtendedBarcodeRecord> records = tenEmpty();
        records[0] = { 101, 13, "21IIIIIPPPPPC", 0 };
        records[4] = { 105, 8, "#DDD\x80IIC", 0 };
        records[9] = { 110, 26, "2WWWWWWIIIIIIIIIIPPPPPPPUC", 3 };
        const QString path = BarcodeSetFile::path(home.path());
        QString error;
        QVERIFY2(BarcodeSetFile::save(path, records, &error), qPrintable(error));
        // Comparing with std::optional(records) checks both that load succeeded and that every
        // field came back unchanged.
        QCOMPARE(BarcodeSetFile::load(path, &error), std::optional(records));

        // Saving again over an existing file must replace the stored format, so an emptied format
        // reads back empty.
        records[0].barcodeFormat.clear();
        QVERIFY2(BarcodeSetFile::save(path, records, &error), qPrintable(error));
        QCOMPARE(BarcodeSetFile::load(path, &error), std::optional(records));
    }

    void shortTablesAreCompleted_data()
    {
        QTest::addColumn<QList<int>>("numbers");
        QTest::newRow("five records") << QList<int> { 101, 102, 103, 104, 105 };
        QTest::newRow("seven records") << QList<int> { 101, 102, 103, 104, 105, 106, 107 };
        QTest::newRow("no records") << QList<int> {};
    }
    void shortTablesAreCompleted()
    {
        QFETCH(QList<int>, numbers);
        QTemporaryDir home;
        const QString path = home.filePath(QStringLiteral("BarcodeSet.db"));
        QList<ExtendedBarcodeRecord> stored;
        // Every stored record has a non-empty format, so an empty format after loading marks a
        // number the loader added.
        for (int number : numbers)
            stored.append({ number, 18, "22DDIIIIIIIICPPPPP", 1 });
        writeTable(path, stored);
        QString error;
        const auto records = BarcodeSetFile::load(path, &error);
        QVERIFY2(records, qPrintable(error));
        QCOMPARE(records->size(), 10);
        for (int k = 0; k < 10; ++k) {
            // Index k always holds number 101 + k. With seven stored records, for example, indices
            // 7 to 9 are the added 108 to 110 with empty formats.
            QCOMPARE(records->at(k).BarcordNo, 101 + k);
            QCOMPARE(records->at(k).barcodeFormat.isEmpty(), !numbers.contains(101 + k));
        }
    }

    void fileNameIsMatchedWithoutCase()
    {
        QTemporaryDir home;
        // The file on disk differs from BarcodeSet.db only in letter case. Record 102 lands at
        // index 1 because its position follows its number.
        writeTable(home.filePath(QStringLiteral("barcodeset.DB")), { { 102, 9, "TTTJIIIII", 0 } });
        QString error;
        const auto records = BarcodeSetFile::load(BarcodeSetFile::path(home.path()), &error);
        QVERIFY2(records, qPrintable(error));
        QCOMPARE(records->at(1).barcodeFormat, QByteArray("TTTJIIIII"));
    }

    // An empty file is an empty database: no table yet.
    void unreadableFiles_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("folder");
        QTest::addColumn<QString>("reason");
        QTest::newRow("not a database") << QByteArray("BarcordNo,BarcodeKind\r\n101,13\r\n") << false << QStringLiteral("not a database");
        QTest::newRow("a folder") << QByteArray() << true << QStringLiteral("not a regular file");
    }
    void unreadableFiles()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, folder);
        QFETCH(QString, reason);
        QTemporaryDir home;
        const QString path = home.filePath(QStringLiteral("BarcodeSet.db"));
        // A directory under the file's name makes opening fail in a different way from foreign
        // content.
        if (folder)
            QVERIFY(QDir(home.path()).mkdir(QStringLiteral("BarcodeSet.db")));
        else
            QVERIFY(writeFile(path, content));
        QString error;
        QVERIFY(!BarcodeSetFile::load(path, &error));
        QVERIFY2(error.startsWith(path) && error.contains(reason), qPrintable(error));
        error.clear();
        // Saving over a file that failed to load also fails, and the content check below shows the
        // file was not overwritten.
        QVERIFY(!BarcodeSetFile::save(path, tenEmpty(), &error));
        QVERIFY2(error.startsWith(path), qPrintable(error));
        if (!folder)
            QCOMPARE(readFile(path), content);
    }

    void valuesThatAreNoNumbers()
    {
        QTemporaryDir home;
        const QString path = home.filePath(QStringLiteral("BarcodeSet.db"));
        {
            SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
            // Untyped columns let SQLite keep text in BarcodeKind. The inner scope closes the
            // database before load opens it.
            db.exec("CREATE TABLE BarcodeSet (BarcordNo INTEGER, BarcodeKind, barcodeFormat TEXT, QtyWeightoff)");
            db.exec("INSERT INTO BarcodeSet VALUES (103, 'thirteen', '21IIIIIPPPPPC', 0)");
        }
        QString error;
        QVERIFY(!BarcodeSetFile::load(path, &error));
        // The error names the bad record by its BarcordNo.
        QVERIFY2(error.contains(QStringLiteral("record 103")), qPrintable(error));
    }

    void emptyFileIsAnEmptyTable()
    {
        QTemporaryDir home;
        const QString path = home.filePath(QStringLiteral("BarcodeSet.db"));
        // A zero-byte file loads as the ten empty records, not as an error.
        QVERIFY(writeFile(path, {}));
        QString error;
        QCOMPARE(BarcodeSetFile::load(path, &error), std::optional(tenEmpty()));
    }
};

QTEST_GUILESS_MAIN(TestBarcodeSetFile)
#include "tst_barcodesetfile.moc"
