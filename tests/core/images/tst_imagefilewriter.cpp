#include "TestFiles.h"

#include "images/ImageFileWriter.h"

#include <QTemporaryDir>
#include <QTest>

// Image files written on the writer's thread: in the order asked, whole, the last bytes asked for
// a file winning, and every write that failed told once by the next wait.
class TestImageFileWriter : public QObject
{
    Q_OBJECT
private slots:
    void theLastBytesAskedForAFileWin()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("PLU.USR"));
        for (int i = 0; i < 50; ++i)
            ImageFileWriter::save(path, QByteArray(1000 + i, char('a' + i % 26)));
        ImageFileWriter::save(folder.filePath(QStringLiteral("MES.USR")), [] { return QByteArray("made on the writer's thread"); });
        QVERIFY(ImageFileWriter::wait().isEmpty());
        QCOMPARE(readFile(path), QByteArray(1049, char('a' + 49 % 26)));
        QCOMPARE(readFile(folder.filePath(QStringLiteral("MES.USR"))), QByteArray("made on the writer's thread"));
    }

    void aFailedWriteIsToldOnce()
    {
        QTemporaryDir folder;
        const QString lost = folder.filePath(QStringLiteral("gone/PLU.USR"));
        const QString kept = folder.filePath(QStringLiteral("MES.USR"));
        ImageFileWriter::save(lost, QByteArray("records"));
        ImageFileWriter::save(kept, QByteArray("messages"));
        // Waiting for the files to be written keeps the failures for the one who reports them.
        ImageFileWriter::flush();
        QCOMPARE(readFile(kept), QByteArray("messages"));
        const QList<ImageBuildError> failures = ImageFileWriter::wait();
        QCOMPARE(failures.size(), 1);
        QCOMPARE(failures.first().file(), lost);
        QCOMPARE(failures.first().key(), QByteArray("sFileWriteError"));
        QVERIFY(ImageFileWriter::wait().isEmpty());
    }
};

QTEST_MAIN(TestImageFileWriter)
#include "tst_imagefilewriter.moc"
