/*
 * Drives FileRead through two tables: one of filesystem objects and one of raw byte strings.
 * whatIsRead builds each kind of path inside a TempHome. It checks that read either returns the
 * exact bytes or refuses with a Problem whose key, detail and message match. textChecks feeds
 * decodeText bytes directly and checks either the code page text it returns or the refusal key and
 * line. readTextNamesTheLine ties both steps together on a real file. initTestCase selects
 * windows-1252 first, because the decoded UTF rows are compared as bytes in that page.
 */
#include "config/CodePage.h"
#include "config/FileRead.h"

#include "TempHome.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <sys/stat.h>

// The one way files are read: what is not a regular file of a sane size is refused at once (a
// pipe nobody writes would otherwise block the program for good), and text that is no text is
// refused with its line.
class TestFileRead : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { CodePage::select("windows-1252", false); }

    void whatIsRead_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<QByteArray>("key"); // empty: read
        QTest::addColumn<QString>("detail");
        QTest::newRow("a regular file") << "file" << qint64(64) << QByteArray() << QString();
        // The content is 11 bytes ([A], CR LF, k=1, CR LF, 0x01), so a limit of 11 reads it and 10
        // refuses it. The refusal's detail then holds the limit, 10 bytes, not the file's size.
        QTest::newRow("exactly the limit") << "file" << qint64(11) << QByteArray() << QString();
        QTest::newRow("one byte over the limit") << "file" << qint64(10) << QByteArray(FileRead::TooLargeKey) << "10 bytes";
        QTest::newRow("missing") << "none" << qint64(64) << QByteArray(FileRead::MissingKey) << QString();
        QTest::newRow("missing folder on the way") << "deep" << qint64(64) << QByteArray(FileRead::MissingKey) << QString();
        QTest::newRow("a folder") << "folder" << qint64(64) << QByteArray(FileRead::NotRegularKey) << "a folder";
        QTest::newRow("a pipe nobody writes") << "fifo" << qint64(64) << QByteArray(FileRead::NotRegularKey) << "a pipe";
        // /dev/zero is reached through a symlink, so read judges the link's target and refuses it
        // as a device; the next row links to a regular file and reads it.
        QTest::newRow("/dev/zero") << "zero" << qint64(64) << QByteArray(FileRead::NotRegularKey) << "a device";
        QTest::newRow("a link to a file") << "link" << qint64(64) << QByteArray() << QString();
    }
    void whatIsRead()
    {
        QFETCH(QString, kind);
        QFETCH(qint64, limit);
        QFETCH(QByteArray, key);
        QFETCH(QString, detail);
        TempHome home;
        // The trailing 0x01 is no text, yet read returns it unchanged: read itself applies no text
        // check.
        const QByteArray content = "[A]\r\nk=1\r\n\x01";
        // target exists in every row so that the link row has something to point at.
        home.write(QStringLiteral("target"), content);
        QString path = home.file(QStringLiteral("subject"));
        if (kind == QLatin1String("file"))
            home.write(QStringLiteral("subject"), content);
        else if (kind == QLatin1String("deep"))
            path = home.file(QStringLiteral("gone/subject"));
        else if (kind == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(path));
        else if (kind == QLatin1String("fifo"))
            QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else if (kind == QLatin1String("zero"))
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        else if (kind == QLatin1String("link"))
            QVERIFY(QFile::link(home.file(QStringLiteral("target")), path));

        FileRead::Problem problem;
        const std::optional<QByteArray> bytes = FileRead::read(path, limit, &problem);
        if (key.isEmpty()) {
            QVERIFY2(bytes.has_value(), qPrintable(problem.message(path)));
            QCOMPARE(*bytes, content);
            return;
        }
        QVERIFY(!bytes);
        QCOMPARE(problem.key, key);
        // missing() is true only for MissingKey, which covers a missing file and a missing folder
        // on its path, and for no other refusal.
        QCOMPARE(problem.missing(), key == FileRead::MissingKey);
        if (!detail.isEmpty())
            QCOMPARE(problem.detail, detail);
        // Every refusal's message starts with the path in native form and a colon, whatever the
        // key.
        QVERIFY(problem.message(path).startsWith(QDir::toNativeSeparators(path) + QStringLiteral(": ")));
    }

    void textChecks_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("text"); // in windows-1252; empty when refused
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<int>("line");
        // Without a byte-order mark the bytes are taken as already in the code page and come back
        // unchanged, CR LF included.
        QTest::newRow("code page bytes as they are") << QByteArray("caf\xE9\r\nb") << QByteArray("caf\xE9\r\nb") << QByteArray() << 0;
        QTest::newRow("UTF-8 with its mark") << QByteArray("\xEF\xBB\xBF" "caf\xC3\xA9") << QByteArray("caf\xE9") << QByteArray() << 0;
        QTest::newRow("UTF-16LE with its mark") << QByteArray("\xFF\xFE" "c\0a\0f\0\xE9\0", 10) << QByteArray("caf\xE9") << QByteArray() << 0;
        QTest::newRow("UTF-16BE with its mark") << QByteArray("\xFE\xFF\0c\0a\0f\0\xE9", 10) << QByteArray("caf\xE9") << QByteArray() << 0;
        QTest::newRow("NUL in the third line, CR LF") << QByteArray("a\r\nb\r\nc\0d\r\n", 11) << QByteArray() << QByteArray(FileRead::NulByteKey) << 3;
        QTest::newRow("NUL after lone CRs") << QByteArray("a\rb\r\0", 5) << QByteArray() << QByteArray(FileRead::NulByteKey) << 3;
        QTest::newRow("UTF-16LE without a mark") << QByteArray("a\0=\0" "1\0\r\0\n\0", 10) << QByteArray()
                                                 << QByteArray(FileRead::Utf16WithoutMarkKey) << 1;
        QTest::newRow("UTF-16BE without a mark") << QByteArray("\0a\0=\0" "1", 6) << QByteArray() << QByteArray(FileRead::Utf16WithoutMarkKey) << 1;
        QTest::newRow("NUL inside UTF-16 text with its mark") << QByteArray("\xFF\xFE" "a\0\n\0\0\0", 8) << QByteArray()
                                                              << QByteArray(FileRead::NulByteKey) << 2;
    }
    void textChecks()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, key);
        QFETCH(int, line);
        FileRead::Problem problem;
        const std::optional<QByteArray> decoded = FileRead::decodeText(bytes, &problem);
        if (key.isEmpty()) {
            QVERIFY(decoded.has_value());
            QCOMPARE(*decoded, text);
            return;
        }
        QVERIFY(!decoded);
        QCOMPARE(problem.key, key);
        QCOMPARE(problem.line, qint64(line));
    }

    // readText is read and decodeText in one: a file's problem names its line.
    void readTextNamesTheLine()
    {
        TempHome home;
        home.write(QStringLiteral("plu.TXP"), QByteArray("1\tA\n2\tB\0\n", 10));
        FileRead::Problem problem;
        QVERIFY(!FileRead::readText(home.file(QStringLiteral("plu.TXP")), FileRead::DataLimit, &problem));
        // No language is loaded, so the message shows its key after the native path and the line
        // number.
        QCOMPARE(problem.message(home.file(QStringLiteral("plu.TXP"))),
                 QDir::toNativeSeparators(home.file(QStringLiteral("plu.TXP"))) + QStringLiteral(":2: sTextHasNul"));
    }
};

QTEST_GUILESS_MAIN(TestFileRead)
#include "tst_fileread.moc"
