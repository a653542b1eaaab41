/*
 * Tests IniFile, which reads and edits INI files as bytes in the code page. Each test writes a
 * file into a TempHome and opens it with IniFile. It then checks readString, readInteger, readBool
 * and the name lists, or the bytes left on disk after writeString and eraseKey. The write rows pin
 * that an edit touches only its own line and keeps every other byte, including line endings, a
 * byte-order mark and junk. Further tests cover two objects on one file, IniBatch deferring the
 * save, files that must never be written, and UTF-16 files kept in UTF-16.
 */
#include "config/CodePage.h"
#include "config/FileRead.h"
#include "config/IniFile.h"

#include "TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

class TestIniFile : public QObject
{
    Q_OBJECT
private slots:
    void read_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QByteArray>("section");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("expected");
        const QByteArray missing = "<missing>";
        QTest::newRow("plain") << QByteArray("[Comm]\r\nRetry delay=900\r\n") << QByteArray("Comm") << QByteArray("Retry delay") << QByteArray("900");
        // Section and key names match ignoring case on both sides: [COMM] is found as comm, and
        // retry DELAY as Retry Delay.
        QTest::newRow("case of names") << QByteArray("[COMM]\r\nretry DELAY=900\r\n") << QByteArray("comm") << QByteArray("Retry Delay") << QByteArray("900");
        QTest::newRow("blanks around names and value") << QByteArray("  [ Comm ]  \n  Retry delay  =  900 \t\n") << QByteArray("Comm") << QByteArray("Retry delay") << QByteArray("900");
        // One pair of surrounding quotes is removed, so ""x"" becomes "x"; an unmatched leading
        // quote stays, as the next row shows.
        QTest::newRow("quotes removed once") << QByteArray("[A]\nk=\"\"x\"\"\n") << QByteArray("A") << QByteArray("k") << QByteArray("\"x\"");
        QTest::newRow("lone quote kept") << QByteArray("[A]\nk=\"x\n") << QByteArray("A") << QByteArray("k") << QByteArray("\"x");
        QTest::newRow("value with equals") << QByteArray("[A]\nk=a=b\n") << QByteArray("A") << QByteArray("k") << QByteArray("a=b");
        // Duplicates resolve to their first occurrence: K=2 is never seen. A second [a] block is
        // ignored as a whole, so j, found only there, reads as missing.
        QTest::newRow("first key wins") << QByteArray("[A]\nk=1\nK=2\n") << QByteArray("A") << QByteArray("k") << QByteArray("1");
        QTest::newRow("first section wins") << QByteArray("[A]\nk=1\n[a]\nk=2\nj=3\n") << QByteArray("A") << QByteArray("j") << missing;
        QTest::newRow("comment line") << QByteArray("[A]\n;k=1\n") << QByteArray("A") << QByteArray("k") << missing;
        QTest::newRow("line without equals") << QByteArray("[A]\njunk\nk=1\n") << QByteArray("A") << QByteArray("k") << QByteArray("1");
        // Keys before the first header belong to no section and are never found.
        QTest::newRow("key before any section") << QByteArray("k=1\n[A]\n") << QByteArray("A") << QByteArray("k") << missing;
        // A lone CR ends a line, and the last line needs no break.
        QTest::newRow("lone CR line ends") << QByteArray("[A]\rk=1\rj=2") << QByteArray("A") << QByteArray("j") << QByteArray("2");
        QTest::newRow("no final newline") << QByteArray("[A]\r\nk=end") << QByteArray("A") << QByteArray("k") << QByteArray("end");
        // A UTF-8 byte-order mark before the first header does not spoil that header.
        QTest::newRow("utf-8 byte-order mark") << QByteArray("\xEF\xBB\xBF[A]\nk=1\n") << QByteArray("A") << QByteArray("k") << QByteArray("1");
        // Bytes above 0x7F come back as the same bytes.
        QTest::newRow("gbk value kept as bytes") << QByteArray("[A]\nk=\xcc\xf5\xc2\xeb\n") << QByteArray("A") << QByteArray("k") << QByteArray("\xcc\xf5\xc2\xeb");
        // A header with junk inside its brackets names another section, so the later, plain [A] is
        // the one used.
        QTest::newRow("binary junk around") << QByteArray("\x01\x02\xff[A\x7f]\n[A]\nk=1\n\xfe\xfe\n") << QByteArray("A") << QByteArray("k") << QByteArray("1");
        QTest::newRow("empty value") << QByteArray("[A]\nk=\n") << QByteArray("A") << QByteArray("k") << QByteArray();
        // A header that lacks its closing bracket still opens section A.
        QTest::newRow("header without bracket") << QByteArray("[A\nk=1\n") << QByteArray("A") << QByteArray("k") << QByteArray("1");
    }
    void read()
    {
        QFETCH(QByteArray, content);
        QFETCH(QByteArray, section);
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, expected);
        TempHome home;
        home.write(QStringLiteral("t.ini"), content);
        IniFile ini(home.file(QStringLiteral("t.ini")));
        QCOMPARE(ini.readString(section, key, "<missing>"), expected);
    }

    void readInteger_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("expected");
        QTest::newRow("decimal") << QByteArray("768") << 768;
        // Both 0x and $ mark hex, so 0x300 and $300 are each 3 * 256 = 768.
        QTest::newRow("0x") << QByteArray("0x300") << 768;
        QTest::newRow("dollar") << QByteArray("$300") << 768;
        // Unparsable or empty text gives the default, -5.
        QTest::newRow("not a number") << QByteArray("abc") << -5;
        QTest::newRow("empty") << QByteArray("") << -5;
        // Quotes are stripped before parsing, as they are for strings.
        QTest::newRow("quoted number") << QByteArray("\"12\"") << 12;
    }
    void readInteger()
    {
        QFETCH(QByteArray, value);
        QFETCH(int, expected);
        TempHome home;
        home.write(QStringLiteral("t.ini"), "[A]\r\nk=" + value + "\r\n");
        IniFile ini(home.file(QStringLiteral("t.ini")));
        QCOMPARE(ini.readInteger("A", "k", -5), expected);
        QCOMPARE(ini.readInteger("A", "missing", -5), -5);
        // readBool is true for a nonzero integer. Where the integer falls back to -5, the bool
        // falls back to its own default, false.
        QCOMPARE(ini.readBool("A", "k", false), expected != -5 && expected != 0);
    }

    void write_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("section");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QByteArray>("after");
        // Lookup ignores case (a, K). Only the text after the equals sign is replaced, so k = old
        // becomes k =new, keeping the key, the blank before the sign and the line's CR LF.
        QTest::newRow("replace in place, keep the rest")
            << QByteArray("; top comment\r\n[A]\r\nx=1\r\nk = old\r\n; note\r\ny=2\r\n[B]\r\nk=3\r\n") << QByteArray("a") << QByteArray("K") << QByteArray("new")
            << QByteArray("; top comment\r\n[A]\r\nx=1\r\nk =new\r\n; note\r\ny=2\r\n[B]\r\nk=3\r\n");
        // A new key goes after the section's last non-blank line and ends in CR LF; the blank line
        // and all other lines keep their LF endings.
        QTest::newRow("missing key goes to the end of its section, before blank lines")
            << QByteArray("[A]\nx=1\n\n[B]\nk=3\n") << QByteArray("A") << QByteArray("k") << QByteArray("v")
            << QByteArray("[A]\nx=1\nk=v\r\n\n[B]\nk=3\n");
        // When the last line has no break, a CR LF is added to it before the new key.
        QTest::newRow("missing key in the last section without final newline")
            << QByteArray("[A]\nx=1") << QByteArray("A") << QByteArray("k") << QByteArray("v")
            << QByteArray("[A]\nx=1\r\nk=v\r\n");
        // A missing section is appended at the end as a header line and a key line, each ending in
        // CR LF.
        QTest::newRow("missing section at the end")
            << QByteArray("[A]\nx=1") << QByteArray("New") << QByteArray("k") << QByteArray("v")
            << QByteArray("[A]\nx=1\r\n[New]\r\nk=v\r\n");
        QTest::newRow("empty file")
            << QByteArray() << QByteArray("A") << QByteArray("k") << QByteArray("v")
            << QByteArray("[A]\r\nk=v\r\n");
        // Only the first of two same-named sections is edited; the second keeps k=2.
        QTest::newRow("duplicated section: first one written")
            << QByteArray("[A]\nk=1\n[A]\nk=2\n") << QByteArray("A") << QByteArray("k") << QByteArray("9")
            << QByteArray("[A]\nk=9\n[A]\nk=2\n");
        // Each CR and LF in a value becomes a blank, so a\r\nb is written as a, two blanks, b.
        QTest::newRow("line breaks in a value cannot split the line")
            << QByteArray("[A]\n") << QByteArray("A") << QByteArray("k") << QByteArray("a\r\nb")
            << QByteArray("[A]\nk=a  b\r\n");
        // The byte-order mark and the junk line before the first header survive the edit byte for
        // byte.
        QTest::newRow("byte-order mark and junk kept")
            << QByteArray("\xEF\xBB\xBF\x01\x02junk\n[A]\nk=1\n") << QByteArray("A") << QByteArray("k") << QByteArray("\xcc\xf5")
            << QByteArray("\xEF\xBB\xBF\x01\x02junk\n[A]\nk=\xcc\xf5\n");
    }
    void write()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, section);
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, value);
        QFETCH(QByteArray, after);
        TempHome home;
        home.write(QStringLiteral("t.ini"), before);
        IniFile ini(home.file(QStringLiteral("t.ini")));
        QVERIFY(ini.writeString(section, key, value));
        QCOMPARE(home.read(QStringLiteral("t.ini")), after);
        // The value read back is compared with the value as a read sees it, after flattening and
        // trimming.
        QCOMPARE(ini.readString(section, key), TextRulesTrimmedForRead(value));
    }

    void longLinesAndJunkSurviveAWrite()
    {
        TempHome home;
        // About 100 KiB of random bytes; the fixed seed gives every run the same junk.
        QByteArray junk(100 * 1024, '\0');
        QRandomGenerator random(7);
        for (qsizetype i = 0; i < junk.size(); ++i)
            junk[i] = static_cast<char>(random.bounded(256));
        // Line breaks and NULs are replaced: a break would split the junk into lines of its own,
        // and a NUL makes the file no text, so the whole file would be refused.
        junk.replace('\n', 'x');
        junk.replace('\r', 'x');
        junk.replace('\0', 'x');
        const QByteArray longValue(100 * 1024, 'v');
        const QByteArray before = "[A]\r\nlong=" + longValue + "\r\n" + junk + "\r\n[B]\r\nk=1";
        home.write(QStringLiteral("t.ini"), before);
        IniFile ini(home.file(QStringLiteral("t.ini")));
        QCOMPARE(ini.readString("A", "long"), longValue);
        QVERIFY(ini.writeString("B", "k", "2"));
        const QByteArray after = home.read(QStringLiteral("t.ini"));
        // Only the last byte, the old value 1, may differ: every byte before it, the long line and
        // the junk included, must be kept.
        QVERIFY(after.startsWith(before.left(before.size() - 1)));
        QCOMPARE(ini.readInteger("B", "k", 0), 2);
    }

    void keyAndSectionListsFollowFirstOccurrence()
    {
        TempHome home;
        home.write(QStringLiteral("t.ini"), "[A]\nk=1\nj=2\nK=3\n[B]\n[a]\nz=1\n");
        IniFile ini(home.file(QStringLiteral("t.ini")));
        // [a] is the same section as [A] and is not listed twice. z, which lives only in that
        // second block, does not exist for A.
        QCOMPARE(ini.sectionNames(), QList<QByteArray>({ "A", "B" }));
        // K repeats k ignoring case, so it is left out of the key list.
        QCOMPARE(ini.keyNames("a"), QList<QByteArray>({ "k", "j" }));
        QVERIFY(ini.sectionExists("b"));
        QVERIFY(!ini.valueExists("A", "z"));
    }

    void eraseKeyRemovesOnlyItsLine()
    {
        TempHome home;
        home.write(QStringLiteral("t.ini"), "[A]\nk=1\nj=2\n");
        IniFile ini(home.file(QStringLiteral("t.ini")));
        // Erasing matches the key ignoring case and removes that one line with its break.
        QVERIFY(ini.eraseKey("A", "K"));
        QCOMPARE(home.read(QStringLiteral("t.ini")), QByteArray("[A]\nj=2\n"));
    }

    void twoObjectsOnOneFileLoseNothing()
    {
        TempHome home;
        IniFile first(home.file(QStringLiteral("t.ini")));
        IniFile second(home.file(QStringLiteral("t.ini")));
        // The file does not exist yet, so this read gives the default.
        QCOMPARE(first.readString("A", "k", "none"), QByteArray("none"));
        QVERIFY(first.writeString("A", "one", "1"));
        // Each write builds on what is on disk, not on the object's earlier view: second keeps
        // first's key, and first's next write keeps second's.
        QVERIFY(second.writeString("A", "two", "2"));
        QVERIFY(first.writeString("A", "three", "3"));
        QCOMPARE(second.readString("A", "three"), QByteArray("3"));
        QCOMPARE(home.read(QStringLiteral("t.ini")), QByteArray("[A]\r\none=1\r\ntwo=2\r\nthree=3\r\n"));
    }

    void batchSavesOnceAtTheEnd()
    {
        TempHome home;
        IniFile ini(home.file(QStringLiteral("t.ini")));
        {
            // While the batch lives, writes stay in memory: no file is created, yet reads see the
            // pending values. The single save happens when the batch is destroyed.
            IniBatch batch(ini);
            ini.writeString("A", "k", "1");
            ini.writeInteger("A", "n", 42);
            ini.writeBool("A", "b", true);
            QVERIFY(!QFile::exists(home.file(QStringLiteral("t.ini"))));
            QCOMPARE(ini.readInteger("A", "n", 0), 42);
        }
        // writeBool(true) is stored as 1, and the keys keep the order they were written in.
        QCOMPARE(home.read(QStringLiteral("t.ini")), QByteArray("[A]\r\nk=1\r\nn=42\r\nb=1\r\n"));
    }

    // Writes inside a batch keep the index up to date by hand; a fresh reader of the saved file
    // must see exactly what the writer saw.
    void interleavedBatchWritesReadBackTheSame()
    {
        TempHome home;
        // The starting file has a blank line inside [A] and a second [A] block, which must come
        // through unchanged.
        home.write(QStringLiteral("t.ini"), "[A]\r\na0=x\r\n\r\n[B]\r\nb0=y\r\n[A]\r\na0=dup\r\n");
        IniFile writer(home.file(QStringLiteral("t.ini")));
        QRandomGenerator random(11);
        {
            IniBatch batch(writer);
            for (int i = 0; i < 300; ++i) {
                // Sections are A to D and keys are the lower-case letter plus 0 to 39. With only
                // 160 possible keys, 300 writes must hit some keys again, so replacements mix with
                // insertions and new sections.
                const QByteArray section = QByteArray(1, static_cast<char>('A' + random.bounded(4)));
                const QByteArray key = section.toLower() + QByteArray::number(random.bounded(40));
                writer.writeInteger(section, key, i);
                QCOMPARE(writer.readInteger(section, key, -1), i);
            }
        }
        IniFile reader(home.file(QStringLiteral("t.ini")));
        // A fresh object knows only the saved file, so any drift in the writer's hand-kept index
        // shows up as a difference here.
        QCOMPARE(reader.sectionNames(), writer.sectionNames());
        for (const QByteArray& section : reader.sectionNames()) {
            QCOMPARE(reader.keyNames(section), writer.keyNames(section));
            for (const QByteArray& key : reader.keyNames(section))
                QCOMPARE(reader.readString(section, key), writer.readString(section, key));
        }
        QVERIFY(home.read(QStringLiteral("t.ini")).contains("[A]\r\na0=dup\r\n"));
    }

    // A file that cannot be read as settings reads as empty and is never written: a write would
    // replace what is there with the few keys the program knows.
    void unreadableFileIsNeverOverwritten_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("reason"); // no language is loaded: messages show their keys
        QTest::newRow("no read permission") << "locked" << QByteArray("[A]\nk=1\n") << QString();
        QTest::newRow("NUL bytes") << "file" << QByteArray("[A]\nk=1\n\0\0\x01\x02", 12) << QStringLiteral(":3: sTextHasNul");
        QTest::newRow("UTF-16 without a mark") << "file" << QByteArray("[\0A\0]\0\n\0k\0=\0" "1\0\n\0", 16)
                                                << QStringLiteral(":1: sTextUtf16NoMark");
        QTest::newRow("a pipe") << "fifo" << QByteArray() << QStringLiteral("sNotRegularFile: a pipe");
        QTest::newRow("a folder") << "folder" << QByteArray() << QStringLiteral("sNotRegularFile: a folder");
        QTest::newRow("larger than a settings file can be") << "huge" << QByteArray("[A]\nk=1\n") << QStringLiteral("sFileTooLarge");
    }
    void unreadableFileIsNeverOverwritten()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        // A process with effective uid 0 reads files without read permission, so the locked row
        // would check nothing.
        if (kind == QLatin1String("locked") && geteuid() == 0)
            QSKIP("root reads every file");
        TempHome home;
        const QString path = home.file(QStringLiteral("t.ini"));
        // For a pipe or a folder no content is written; the path itself is made into that object.
        if (kind == QLatin1String("fifo"))
            QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else if (kind == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(path));
        else
            home.write(QStringLiteral("t.ini"), content);
        // Write permission only, so opening the file for reading fails.
        if (kind == QLatin1String("locked"))
            QFile::setPermissions(path, QFileDevice::WriteOwner);
        // resize pads the file with zero bytes to one byte over SettingsLimit; the reason expected
        // is still the size, not those zeros.
        if (kind == QLatin1String("huge"))
            QVERIFY(QFile::resize(path, FileRead::SettingsLimit + 1));
        // The huge file is checked by its size below, so its content is not compared.
        const QByteArray before = kind == QLatin1String("huge") ? QByteArray() : content;

        IniFile ini(path);
        QCOMPARE(ini.readString("A", "k", "default"), QByteArray("default"));
        QVERIFY(!ini.readable());
        // lastError carries the reason the read found, with message keys in place of texts.
        QVERIFY2(ini.lastError().contains(reason), qPrintable(ini.lastError()));
        QVERIFY(!ini.writeString("A", "j", "2"));
        // Read permission is restored so that the content can be compared below.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        const QFileInfo info(path);
        if (kind == QLatin1String("fifo"))
            QVERIFY(!info.isFile() && info.exists());
        else if (kind == QLatin1String("folder"))
            QVERIFY(info.isDir());
        else if (kind == QLatin1String("huge"))
            QCOMPARE(info.size(), FileRead::SettingsLimit + 1);
        else
            QCOMPARE(home.read(QStringLiteral("t.ini")), before);
    }

    // A settings file saved as UTF-16 with its byte-order mark reads like one in the code page,
    // and a write keeps it UTF-16 with every other line as it was.
    void utf16FileWithItsMarkIsReadAndKept()
    {
        TempHome home;
        const QString text = QStringLiteral("; note\r\n[A]\r\nk=1\r\nname=Caf\u00e9\r\n");
        QByteArray utf16("\xFF\xFE", 2);
        for (const QChar c : text) {
            // Each character becomes two bytes, low byte first, which after the FF FE mark is
            // UTF-16LE.
            utf16 += char(c.unicode() & 0xFF);
            utf16 += char(c.unicode() >> 8);
        }
        home.write(QStringLiteral("t.ini"), utf16);
        // The code page is reset before the file is opened; values come back as code page bytes,
        // Caf followed by 0xE9.
        CodePage::select({}, false);
        IniFile ini(home.file(QStringLiteral("t.ini")));
        QCOMPARE(ini.readString("A", "k"), QByteArray("1"));
        QCOMPARE(ini.readString("A", "name"), QByteArray("Caf\xE9"));
        QVERIFY(ini.writeString("A", "k", "2"));
        const QString after = QStringLiteral("; note\r\n[A]\r\nk=2\r\nname=Caf\u00e9\r\n");
        QByteArray expected("\xFF\xFE", 2);
        for (const QChar c : after) {
            expected += char(c.unicode() & 0xFF);
            expected += char(c.unicode() >> 8);
        }
        // Only k changes. The mark, the comment, the other lines and their CR LF endings all come
        // back in UTF-16LE.
        QCOMPARE(home.read(QStringLiteral("t.ini")), expected);
    }

    void failedSaveIsReported()
    {
        // The folder does not exist, so the save fails.
        IniFile ini(QStringLiteral("/nonexistent-folder-of-tessra/t.ini"));
        QVERIFY(!ini.writeString("A", "k", "1"));
        QVERIFY(!ini.lastError().isEmpty());
        // A failed write leaves no trace: the value cannot be read back afterwards either.
        QCOMPARE(ini.readString("A", "k", "none"), QByteArray("none"));
    }

private:
    // Mirrors what a write and a later read do to a value: a\r\nb becomes a, two blanks, b, and
    // the outer blanks are trimmed.
    static QByteArray TextRulesTrimmedForRead(QByteArray value)
    {
        value.replace('\r', ' ');
        value.replace('\n', ' ');
        return value.trimmed();
    }
};

QTEST_APPLESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
