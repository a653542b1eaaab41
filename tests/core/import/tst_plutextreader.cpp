/*
 * Tests PluTextReader by writing bytes to a temporary file, reading them back line by line through
 * linesOf, and comparing the lines, the reader's line number and its final state. Most rows are
 * built around Block, 256 KiB, so that a CR LF, a surrogate pair or a UTF-8 sequence falls exactly
 * on a block boundary. The stop test checks that the first next() leaves bytesRead at Block, which
 * is what makes Block match the reader's own block size. initTestCase selects windows-1252 first,
 * because decoded text is expected as single bytes of that code page.
 */
#include "TempHome.h"

#include "config/CodePage.h"
#include "import/ImportControl.h"
#include "import/PluTextReader.h"

#include <QTest>

// Foreign files read line by line in blocks: line ends of every kind, ends and characters cut
// by a block boundary, byte-order marks, and what stops the reading.
class TestPluTextReader : public QObject
{
    Q_OBJECT
private:
    // Every linesOf call overwrites the same in.txt inside this temporary home, so the rows never
    // see each other's files.
    TempHome FHome;

    // Every line of bytes as the reader gives them.
    QByteArrayList linesOf(const QByteArray& bytes, PluTextReader::State* end = nullptr)
    {
        FHome.write("in.txt", bytes);
        PluTextReader reader(FHome.file("in.txt"));
        if (!reader.open())
            return { "unopened" };
        QByteArrayList lines;
        QByteArrayView line;
        while (reader.next(line)) {
            lines.append(line.toByteArray());
            // This is checked after every line, so a reader that miscounts fails at the first line
            // where it drifts. The one-element sentinel list puts the reason into the QCOMPARE
            // output.
            if (reader.lineNumber() != lines.size())
                return { "line numbers out of step" };
        }
        // The state is taken only after next() has returned false, so it is the state the reading
        // ended in.
        if (end)
            *end = reader.state();
        return lines;
    }

    // 262144 bytes. The boundary rows test a boundary only while this equals the reader's block
    // size.
    static constexpr qsizetype Block = 256 * 1024;

private slots:
    void initTestCase()
    {
        // Selected once for all tests, because the expected lines hold Ä as 0xC4, its windows-1252
        // byte.
        CodePage::select("windows-1252", false);
    }

    void lineEnds_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArrayList>("lines");
        QTest::newRow("mixed ends") << QByteArray("a\r\nb\nc\rd") << QByteArrayList { "a", "b", "c", "d" };
        // Traced: \n ends "a", the next \n ends "", \r\n ends "", \r ends "", and b\n ends "b". A
        // final line end adds no empty line after it.
        QTest::newRow("empty lines count") << QByteArray("a\n\n\r\n\rb\n") << QByteArrayList { "a", "", "", "", "b" };
        // A CR that follows an LF is not paired with it, so it ends an empty line of its own.
        QTest::newRow("LF CR is two ends") << QByteArray("a\n\rb") << QByteArrayList { "a", "", "b" };
        // No bytes give no lines, but the reading still finishes in State::End.
        QTest::newRow("empty file") << QByteArray() << QByteArrayList {};
        QTest::newRow("a lone CR at the end") << QByteArray("a\r") << QByteArrayList { "a" };

        // A CR LF whose halves fall into two blocks is one end.
        const QByteArray first = QByteArray(Block - 1, 'x');
        // With Block - 1 bytes first, the \r is the last byte of block one and the \n is the first
        // byte of block two. A reader that judged the CR alone would add an empty line.
        QTest::newRow("CR LF across blocks") << first + "\r\nnext" << QByteArrayList { first, "next" };
        // Here the byte after the boundary is not an LF, so the CR alone ends the line and "next"
        // stays whole.
        QTest::newRow("CR before a block boundary") << first + "\rnext" << QByteArrayList { first, "next" };
        // 3 * 262144 + 17 = 786449 bytes span four blocks. The row passes only while this length
        // stays under MaxLineLength.
        const QByteArray longLine(Block * 3 + 17, 'y');
        QTest::newRow("a line over several blocks") << "a\n" + longLine + "\nb" << QByteArrayList { "a", longLine, "b" };
    }

    void lineEnds()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArrayList, lines);
        PluTextReader::State end;
        QCOMPARE(linesOf(bytes, &end), lines);
        // Every row is read to the end of the file, not stopped early.
        QCOMPARE(end, PluTextReader::State::End);
    }

    void byteOrderMarks_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // Every character here is in the BMP, so each one becomes exactly one UTF-16 unit in the
        // loop below.
        const QString text = QStringLiteral("Äpfel,1\r\nBirnen,2\r\n");
        QByteArray le("\xFF\xFE");
        QByteArray be("\xFE\xFF");
        for (const QChar c : text) {
            // Each code unit is split into its low and high byte. For example, Ä (U+00C4) gives C4
            // 00 in little-endian and 00 C4 in big-endian.
            le += char(c.unicode() & 0xFF) + QByteArray(1, char(c.unicode() >> 8));
            be += QByteArray(1, char(c.unicode() >> 8)) + char(c.unicode() & 0xFF);
        }
        QTest::newRow("UTF-8") << "\xEF\xBB\xBF" + text.toUtf8();
        QTest::newRow("UTF-16LE") << le;
        QTest::newRow("UTF-16BE") << be;
    }

    void byteOrderMarks()
    {
        QFETCH(QByteArray, bytes);
        // Whichever byte-order mark is used, the lines come out as windows-1252 bytes, with the CR
        // LF ends stripped and no empty third line.
        QCOMPARE(linesOf(bytes), (QByteArrayList { "\xC4pfel,1", "Birnen,2" }));
    }

    // A UTF-16 character, and a UTF-8 one, cut by the end of the first block still decode.
    void charactersCutByABlockBoundary()
    {
        // The high surrogate is the last unit of the first block; a character the code page lacks
        // becomes one substitute byte.
        const QString head(Block / 2 - 2, QLatin1Char('a'));
        // The head is 131070 units, so after the 2-byte mark the surrogate pair starts at byte
        // 262142. That puts its high unit at bytes 262142–262143, the end of block one.
        const QString text = head + QStringLiteral("\U0001F34E\u00C4\r\nz");
        QByteArray utf16("\xFF\xFE");
        utf16 += QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
        // The character goes through the code page on its own, so the expected line uses the same
        // substitute the reader produces.
        const QByteArray apple = CodePage::fromText(QStringLiteral("\U0001F34E"));
        QCOMPARE(apple.size(), 1);
        QCOMPARE(linesOf(utf16), (QByteArrayList { head.toLatin1() + apple + "\xC4", "z" }));
        // The 3-byte mark plus Block - 4 bytes of 'a' is Block - 1 bytes. So the lead byte 0xC3 of
        // Ä ends block one and 0x84 starts block two.
        const QByteArray utf8 = "\xEF\xBB\xBF" + QByteArray(Block - 4, 'a') + "\xC3\x84\xC3\x96\nz";
        // Ä and Ö become 0xC4 and 0xD6 in windows-1252.
        QCOMPARE(linesOf(utf8), (QByteArrayList { QByteArray(Block - 4, 'a') + "\xC4\xD6", "z" }));
    }

    void anOverlongLineStopsTheReading()
    {
        PluTextReader::State end;
        // The lines before the overlong one are delivered, the overlong line is not, and "c" is
        // never reached.
        const QByteArrayList lines = linesOf("a\nb\n" + QByteArray(PluTextReader::MaxLineLength + 1, 'z') + "\nc\n", &end);
        QCOMPARE(lines, (QByteArrayList { "a", "b" }));
        QCOMPARE(end, PluTextReader::State::LineTooLong);
    }

    void aStopRequestEndsTheReading()
    {
        // 524288 newline bytes, which make that many empty lines across exactly two blocks.
        FHome.write("in.txt", QByteArray(Block * 2, '\n'));
        ImportControl control;
        PluTextReader reader(FHome.file("in.txt"), &control);
        QVERIFY(reader.open());
        QByteArrayView line;
        QVERIFY(reader.next(line));
        // After the first line only the first block has been read. bytesTotal is the whole file,
        // while bytesRead counts only that block.
        QCOMPARE(control.bytesTotal.load(), Block * 2);
        QCOMPARE(control.bytesRead.load(), Block);
        // The stop is requested between blocks. The reader still hands out the lines already in
        // the first block, then stops before reading the second.
        control.stop = true;
        while (reader.next(line)) {
        }
        QCOMPARE(reader.state(), PluTextReader::State::Stopped);
        // Block lines, which are exactly the 262144 newlines of the first block.
        QCOMPARE(reader.lineNumber(), Block);
    }
};

QTEST_GUILESS_MAIN(TestPluTextReader)
#include "tst_plutextreader.moc"
