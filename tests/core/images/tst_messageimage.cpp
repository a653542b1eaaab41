/*
 * Tests how message text becomes MES.USR records, along with the converters that feed it.
 * MessageBlock lays one message into a 256-byte block, and MessageFile groups MSG text into
 * messages. MessageImage then turns the messages into records whose command and address depend on
 * the ImageTarget's message class and on the language. PluImageBuilder drives all of this from a
 * PLU file with its MSG and INFO files beside it. records() splits an image back into command,
 * address and data, so each record can be checked. MessageTable and MsuFile rewrite a tagged
 * message table and an INI section into MSG and MSU files, and MsuFile also builds an image from
 * MSU lines.
 */
#include "images/DataText.h"
#include "images/ImageBuildError.h"
#include "images/ImageFile.h"
#include "images/ImageSettings.h"
#include "images/ImageTarget.h"
#include "images/MessageBlock.h"
#include "images/MessageFile.h"
#include "images/MessageImage.h"
#include "images/MessageTable.h"
#include "images/MsuFile.h"
#include "images/PluFile.h"
#include "images/PluImageBuilder.h"
#include "images/TPLUMSG.h"

#include "TempHome.h"
#include "TestImageSettings.h"

#include <QFile>
#include <QTest>

namespace {

ImageSettings settingsFor(const TempHome& home)
{
    return englishImageSettings(home.path());
}

// Message class 1 takes long messages as index and chunk records and reports no shortened
// messages.
ImageTarget extendedTarget()
{
    ImageTarget t;
    t.messageClass = 1;
    return t;
}

struct Record {
    int command;
    int address;
    QByteArray data;
};

// Reads each whole record as a command byte, a little-endian address in the next two bytes and 256
// data bytes, ignoring a short tail; the bytes 62 C4 00 give command 98 and address 196.
QList<Record> records(const QByteArray& image)
{
    QList<Record> out;
    for (qsizetype at = 0; at + ImageFile::RecordSize <= image.size(); at += ImageFile::RecordSize) {
        out.append({ static_cast<unsigned char>(image[at]),
                     static_cast<unsigned char>(image[at + 1]) + 256 * static_cast<unsigned char>(image[at + 2]),
                     image.mid(at + 3, 256) });
    }
    return out;
}

// Builds "line1" to "lineN" with DataText::joinLines; the tests chop 2 bytes off to drop the line
// end after the last line.
QByteArray msgLines(int count, const QByteArray& prefix = "line")
{
    QByteArrayList lines;
    for (int i = 1; i <= count; ++i)
        lines.append(prefix + QByteArray::number(i));
    return DataText::joinLines(lines);
}

} // namespace

class TestMessageImage : public QObject
{
    Q_OBJECT
private slots:
    void blockLayout_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("start");
        // The 0x0A in the 7-byte head is 10: A sits at 7, and two 0xFF bytes separate it from B at
        // 10.
        QTest::newRow("two lines") << QByteArray("A\r\nB") << QByteArray("\x0A\x00\x00\x00\x00\x00\x00" "A\xFF\xFF" "B\x00", 12);
        QTest::newRow("empty") << QByteArray() << QByteArray("\xFF\x00\x00", 3);
        QTest::newRow("eight lines, seven offsets")
            << QByteArray("a\r\nb\r\nc\r\nd\r\ne\r\nf\r\ng\r\nh\r\ni")
            << QByteArray("\x0A\x0D\x10\x13\x16\x19\x1C" "a\xFF\xFF" "b\xFF\xFF" "c\xFF\xFF" "d\xFF\xFF" "e\xFF\xFF" "f\xFF\xFF"
                          "g\xFF\xFF" "h\xFF\xFF" "i", 7 + 25);
        // Only CR LF splits lines, so this is a single line and the head stays zero.
        QTest::newRow("lone CR and LF are text") << QByteArray("a\rb\nc") << QByteArray("\x00\x00\x00\x00\x00\x00\x00" "a\rb\nc", 12);
    }
    void blockLayout()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, start);
        const QByteArray block = MessageBlock::layout(text, {});
        QCOMPARE(block.size(), 256);
        QCOMPARE(block.left(start.size()), start);
        QCOMPARE(block.mid(start.size()), QByteArray(256 - start.size(), '\0'));
    }

    void blockCutsTextAtTheEnd()
    {
        // After the 7-byte head 249 bytes are left, so 300 characters are cut to 249.
        const QByteArray block = MessageBlock::layout(QByteArray(300, 'x'), {});
        QCOMPARE(block.mid(7), QByteArray(249, 'x'));
    }

    void messageFileForms_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArrayList>("messages");
        // Each eight lines make a message, so the 17th line is left over and dropped.
        QTest::newRow("17 lines, standard") << msgLines(17)
            << QByteArrayList { "line1\r\nline2\r\nline3\r\nline4\r\nline5\r\nline6\r\nline7\r\nline8",
                                "line9\r\nline10\r\nline11\r\nline12\r\nline13\r\nline14\r\nline15\r\nline16" };
        QTest::newRow("long form") << (msgLines(33) + "\x1C\r\n")
                                   << QByteArrayList { msgLines(16).chopped(2), msgLines(32).mid(msgLines(16).size()).chopped(2) };
        // Fewer than sixteen lines in the long form give no message at all.
        QTest::newRow("long form needs sixteen lines") << (msgLines(15) + "\x1C") << QByteArrayList {};
        QTest::newRow("lone 0x1C") << QByteArray("\x1C") << QByteArrayList {};
        QTest::newRow("0x1C inside a line") << QByteArray("\x1C\x1C\r\n\x1C") << QByteArrayList {};
        // Eight 40-byte lines join to 8 * 40 + 7 * 2 = 334 bytes, which the standard form cuts to
        // 246.
        QTest::newRow("standard cut to 246") << DataText::joinLines(QByteArrayList(8, QByteArray(40, 'x')))
                                             << QByteArrayList { QByteArrayList(8, QByteArray(40, 'x')).join("\r\n").left(246) };
    }
    void messageFileForms()
    {
        QFETCH(QByteArray, file);
        // From the lines, and from the text with its lines taken where they lie.
        QTEST(MessageFile::fromLines(DataText::splitLines(file)), "messages");
        QTEST(MessageFile::fromText(file), "messages");
    }

    void blankSlotsAndInformationBlocks()
    {
        TempHome home;
        const ImageSettings s = settingsFor(home);
        // An empty PLU and an MSG holding only 0x1C give no messages, so every slot is blank.
        home.write(QStringLiteral("shop.PLU"), PluFile::encode({}, {}));
        home.write(QStringLiteral("shop.MSG"), "\x1C");
        home.write(QStringLiteral("shop.INFO"), "Shop\r\nStreet\r\nTown\r\n");
        QVERIFY(PluImageBuilder(s, {}).build(home.file(QStringLiteral("shop.PLU"))));
        const QByteArray image = home.read(QStringLiteral("MES.USR"));
        // 197 blank message records and two information blocks, at 261 bytes per record.
        QCOMPARE(image.size(), (197 + 2) * 261);
        // A blank slot has command 0x62 (98), address 0 and data all 0xFF.
        QCOMPARE(image.left(261), QByteArray("\x62\x00\x00", 3) + QByteArray(258, '\xFF'));
        QCOMPARE(image.mid(196 * 261, 3), QByteArray("\x62\xC4\x00", 3));
        const QList<Record> r = records(image);
        QCOMPARE(r[197].command, 2);
        // The information blocks follow the message base 312 at offsets 198 and 199.
        QCOMPARE(r[197].address, 312 + 198);
        QCOMPARE(r[197].data.left(12), QByteArray("\x00\x00\x00\x00\x00\x00\x00Shop\x00", 12));
        QCOMPARE(r[198].address, 312 + 199);
        // The 0x0F is 15: Street starts at 7 and takes 6 bytes plus two 0xFF, so Town starts at
        // 15.
        QCOMPARE(r[198].data.left(19), QByteArray("\x0F\x00\x00\x00\x00\x00\x00Street\xFF\xFFTown", 19));
    }

    void brazilLpWritesTheFirstInformationBlock()
    {
        TempHome home;
        ImageSettings s = settingsFor(home);
        s.languageCode = "BRAZIL";
        ImageTarget t;
        t.scaleKind = "LP";
        t.pluClass = PluClass::NoLimit;
        const MessageImage builder(s, t, {});
        // One message and three all-zero information blocks go in, so four records come out.
        const QList<Record> r = records(builder.fromMessages({ "hello" }, { QByteArray(256, '\0'), QByteArray(256, '\0'), QByteArray(256, '\0') }));
        QCOMPARE(r.size(), 4);
        QCOMPARE(r[0].command, 2);
        // Brazil with an LP scale and no PLU limit moves the base to 816 and writes all three
        // information blocks, from offset 197.
        QCOMPARE(r[0].address, 816);
        QCOMPARE(r[1].address, 816 + 197);
        // An all-zero information block comes out laid out like empty text.
        QCOMPARE(r[1].data.left(2), QByteArray("\xFF\x00", 2));
        QCOMPARE(r[3].address, 816 + 199);
    }

    void longMessages()
    {
        TempHome home;
        const ImageSettings s = settingsFor(home);
        const ImageTarget t = extendedTarget();
        QByteArray first;
        for (int i = 0; i < 600; ++i)
            first += char('a' + i % 26);
        const QByteArray second(249, 'z');
        const QList<Record> r = records(MessageImage(s, t, {}).fromMessages({ first, "short", second }, {}));
        // Command 98 records sit at each message's index 0, 1 and 2, while command 121 chunks are
        // numbered across all long messages: 0 to 2 for the first, 3 for the third.
        QCOMPARE(r.size(), 1 + 3 + 1 + 1 + 1 + 2);
        QCOMPARE(r[0].command, 98);
        QCOMPARE(r[0].address, 0);
        QCOMPARE(r[0].data.left(8), QByteArray("\x00\x00\x01\x00\x00\x00\x01\x00", 8));
        QCOMPARE(r[1].command, 121);
        QCOMPARE(r[1].address, 0);
        // The chunk head starts with the length 600 = 0x0258, little-endian; after the 6-byte
        // head, 250 text bytes fill the first chunk.
        QCOMPARE(r[1].data, QByteArray("\x58\x02\x00\x00\x06\x00", 6) + first.left(250));
        QCOMPARE(r[2].address, 1);
        QCOMPARE(r[2].data, first.mid(250, 256));
        QCOMPARE(r[3].address, 2);
        // 600 - 250 - 256 = 94 bytes remain, padded with zeros to 256.
        QCOMPARE(r[3].data, first.mid(506).leftJustified(256, '\0'));
        QCOMPARE(r[4].command, 98);
        QCOMPARE(r[4].address, 1);
        QCOMPARE(r[5].address, 2); // the second long message's head
        QCOMPARE(r[5].data.mid(2, 4), QByteArray("\x03\x00\x03\x00", 4));
        QCOMPARE(r[6].address, 3);
        // 249 = 0xF9 bytes, which with the 6-byte head fit one chunk.
        QCOMPARE(r[6].data.left(6), QByteArray("\xF9\x00\x00\x00\x06\x00", 6));
        QCOMPARE(r[7].command, 2);
        QCOMPARE(r[7].address, 312 + 198);
    }

    // A scale of 197 messages has no room for long-message records: there a long message is a
    // short one cut to its block, and its number is reported.
    void longMessagesOnA197MessageScale()
    {
        TempHome home;
        const ImageSettings s = settingsFor(home);
        const ImageTarget t;
        const QByteArray long300(300, 'x');
        const MessageImage image(s, t, {});
        const QList<Record> r = records(image.fromMessages({ "short", long300 }, {}));
        QCOMPARE(r.size(), 2 + 2);
        QCOMPARE(r[1].command, 2);
        QCOMPARE(r[1].address, 312 + 1);
        // The 300-character message gets the same block that layout cuts for it.
        QCOMPARE(r[1].data, MessageBlock::layout(long300, {}));
        // shortened() lists the 1-based numbers of the cut messages.
        QCOMPARE(image.shortened(), QList<int> { 2 });
        // A fresh builder on an extended target has nothing shortened.
        QVERIFY(MessageImage(s, extendedTarget(), {}).shortened().isEmpty());
    }

    void messageCountByScale_data()
    {
        QTest::addColumn<int>("messageClass");
        QTest::addColumn<bool>("reported");
        QTest::addColumn<int>("records");
        QTest::addColumn<int>("lastCommand");
        QTest::addColumn<int>("lastAddress");
        // A 197-message scale drops messages 198 to 200 and ends at 312 + 196; class 2 or a
        // reported count takes all 200 by index.
        QTest::newRow("197-message scale drops 198 on") << 0 << false << 197 << 2 << 312 + 196;
        QTest::newRow("class 3 as 197") << 3 << false << 197 << 2 << 312 + 196;
        QTest::newRow("class 2") << 2 << false << 200 << 98 << 199;
        QTest::newRow("reported count") << 0 << true << 200 << 98 << 199;
    }
    void messageCountByScale()
    {
        QFETCH(int, messageClass);
        QFETCH(bool, reported);
        QFETCH(int, records);
        TempHome home;
        const ImageSettings s = settingsFor(home);
        ImageTarget t;
        t.messageClass = messageClass;
        t.messageCountReported = reported;
        QByteArrayList messages;
        for (int i = 0; i < 200; ++i)
            messages.append("m" + QByteArray::number(i));
        // Message 51 holds only spaces and a line break, so it gets no record.
        messages[50] = " \r\n ";
        const QList<Record> r = ::records(MessageImage(s, t, {}).fromMessages(messages, {}));
        // One record per message up to the scale's count, less the blank one, plus two information
        // blocks.
        QCOMPARE(r.size(), qsizetype(records) - 1 + 2); // message 51 is blank; two information blocks
        // The last two records are information blocks, so this is the last message record.
        QTEST(r[r.size() - 3].command, "lastCommand");
        QTEST(r[r.size() - 3].address, "lastAddress");
    }

    void messagesCarriedInThePluFile_data()
    {
        QTest::addColumn<int>("messageClass");
        QTest::addColumn<int>("records");
        QTest::addColumn<int>("firstCommand");
        QTest::addColumn<int>("firstAddress");
        QTest::newRow("class 0 at the message base") << 0 << 197 << 2 << 312;
        QTest::newRow("class 3 by index") << 3 << 200 << 98 << 0;
    }
    void messagesCarriedInThePluFile()
    {
        QFETCH(int, messageClass);
        QFETCH(int, records);
        TempHome home;
        const ImageSettings s = settingsFor(home);
        ImageTarget t;
        t.messageClass = messageClass;
        t.messageCount = 4;
        // The PLU head is followed by 200 texts of 256 bytes and a zero tail of 2 + 3 * 256 bytes.
        QByteArray plu("PL\xFB\x00\xC8\x00", 6);
        for (int j = 0; j < 200; ++j) {
            // Text 1 has "last" as its eighth line; text 2 is empty.
            QByteArray text = j == 1 ? QByteArray("\r\n\r\n\r\n\r\n\r\n\r\n\r\nlast") : (j == 2 ? QByteArray() : "t" + QByteArray::number(j));
            plu += text.leftJustified(256, '\0');
        }
        plu += QByteArray(2 + 3 * 256, '\0');
        home.write(QStringLiteral("carried.PLU"), plu);
        home.write(QStringLiteral("carried.MSG"), msgLines(8));
        QVERIFY(PluImageBuilder(s, t).build(home.file(QStringLiteral("carried.PLU"))));
        const QList<Record> r = ::records(home.read(QStringLiteral("MES.USR")));
        // Class 0 keeps 197 of the 200 carried messages and class 3 keeps all of them, with no
        // information blocks after them.
        QCOMPARE(r.size(), qsizetype(records));
        QTEST(r[0].command, "firstCommand");
        QTEST(r[0].address, "firstAddress");
        // The first record holds t0 from the PLU file, not line1 from carried.MSG.
        QCOMPARE(r[0].data.left(9), QByteArray("\0\0\0\0\0\0\0t0", 9));
        // The empty text 2 still gets a record, starting with 0xFF like an empty block.
        QCOMPARE(r[2].data.left(1), QByteArray("\xFF"));
        if (messageClass == 3) {
            // Class 3 writes MAPPED.USR with one byte for each of the messageCount = 4 messages.
            QCOMPARE(home.read(QStringLiteral("MAPPED.USR")), QByteArray("\x9F\xFF\xFF\xFF", 4));
        } else {
            QVERIFY(!QFile::exists(home.file(QStringLiteral("MAPPED.USR"))));
        }
    }

    void mappedStaysZeroForMsgMessages()
    {
        TempHome home;
        const ImageSettings s = settingsFor(home);
        ImageTarget t;
        t.messageClass = 3;
        t.messageCount = 3;
        home.write(QStringLiteral("shop.PLU"), PluFile::encode({}, {}));
        home.write(QStringLiteral("shop.MSG"), msgLines(8));
        QVERIFY(PluImageBuilder(s, t).build(home.file(QStringLiteral("shop.PLU"))));
        // With messages from the MSG file, each of the messageCount = 3 bytes stays zero.
        QCOMPARE(home.read(QStringLiteral("MAPPED.USR")), QByteArray(3, '\0'));
    }

    void noMsgFileLeavesTheOldImage()
    {
        TempHome home;
        const ImageSettings s = settingsFor(home);
        home.write(QStringLiteral("MES.USR"), "previous");
        home.write(QStringLiteral("shop.PLU"), PluFile::encode({}, {}));
        QVERIFY(PluImageBuilder(s, {}).build(home.file(QStringLiteral("shop.PLU"))));
        // buildMessages fails without an MSG file, and neither this call nor the build above
        // replaced the old MES.USR.
        QVERIFY(!PluImageBuilder(s, {}).buildMessages(home.file(QStringLiteral("shop.PLU"))));
        QCOMPARE(home.read(QStringLiteral("MES.USR")), QByteArray("previous"));
    }

    void messageTableEntries_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QByteArrayList>("lines");
        // Each tag starts entry n, the text beside it is trimmed of spaces, and tags with nothing
        // after them give empty entries.
        QTest::newRow("all tags") << QByteArray("<MessageID=1>a <MessageID=2> b<MessageID=3>c<MessageID=4><MessageID=5><MessageID=6><MessageID=7><MessageID=8>h")
                                  << QByteArrayList { "a", "b", "c", "", "", "", "", "h" };
        // Without tag 3, entry 2 runs on to the end, tags included, and entry 3 stays empty.
        QTest::newRow("tag 3 missing") << QByteArray("<MessageID=1>a<MessageID=2>b<MessageID=4>d")
                                       << QByteArrayList { "a", "b<MessageID=4>d", "", "d", "", "", "", "" };
        QTest::newRow("no tags") << QByteArray("plain") << QByteArrayList(8);
    }
    void messageTableEntries()
    {
        QFETCH(QByteArray, value);
        QTEST(TPLUMSG::parse(value).lines, "lines");
    }

    void messageTableConversion()
    {
        TempHome home;
        const ImageSettings s = settingsFor(home);
        // Column 13, counting from 0, gets the message number: Apple has 5 there, while Pear and
        // Plum stop at column 7.
        home.write(QStringLiteral("shop.TXP"), "1\tApple\t11\t\t7\t100\t4\t21\t0\t0\t0\t0\t0\t5\r\n"
                                               "2\tPear\t12\t\t7\t100\t4\t21\r\n"
                                               "3\tPlum\t13\t\t7\t100\t4\t21\r\n");
        home.write(QStringLiteral("shop.MSG"), "[MessageTable]\r\n12=<MessageID=1>pear one<MessageID=2>pear two\r\n");
        QVERIFY(MessageTable::convert(home.file(QStringLiteral("shop.MSG")), home.file(QStringLiteral("shop.TXP")), s));
        const QByteArrayList msg = DataText::splitLines(home.read(QStringLiteral("shop.MSG")));
        // The MSG becomes 16 lines: an empty message 1, then message 2 with the two pear lines.
        QCOMPARE(msg, (QByteArrayList { "", "", "", "", "", "", "", "", "pear one", "pear two", "", "", "", "", "", "" }));
        const QByteArrayList txp = DataText::splitLines(home.read(QStringLiteral("shop.TXP")));
        QCOMPARE(txp.size(), 3);
        QCOMPARE(txp[0].split('\t')[13], QByteArray("0"));
        // Pear, whose column 2 is the table key 12, points at message 2; the other rows get 0,
        // with the short rows filled out to column 13.
        QCOMPARE(txp[1].split('\t')[13], QByteArray("2"));
        QCOMPARE(txp[2].split('\t')[13], QByteArray("0"));
        // Converting the rewritten MSG a second time returns false.
        QVERIFY(!MessageTable::convert(home.file(QStringLiteral("shop.MSG")), home.file(QStringLiteral("shop.TXP")), s));
    }

    void iniToMsuAndItsImage()
    {
        TempHome home;
        const ImageSettings s = settingsFor(home);
        // <br> splits a line, other tags are dropped, key 0 is skipped, and text from an unclosed
        // < on is dropped.
        home.write(QStringLiteral("upd.ini"), "[extra_text_ex]\r\n3=first<br><b>second</b>\r\n0=skipped\r\n7=keep<unclosed\r\n");
        MsuFile::fromIni(home.file(QStringLiteral("upd.ini")), home.file(QStringLiteral("upd.MSU")));
        const QByteArrayList msu = DataText::splitLines(home.read(QStringLiteral("upd.MSU")));
        // 27 lines: groups of nine, each a number line and eight text lines.
        QCOMPARE(msu.size(), 27);
        QCOMPARE(msu.mid(0, 3), (QByteArrayList { "3", "first", "second" }));
        QCOMPARE(msu.mid(18, 2), (QByteArrayList { "7", "keep" }));

        const QList<Record> r = records(MsuFile::image(home.file(QStringLiteral("upd.MSU")), s, {}, {}));
        QCOMPARE(r.size(), 2);
        QCOMPARE(r[0].command, 115);
        // The address is the message number less one: 3 gives 2, and 7 gives 6.
        QCOMPARE(r[0].address, 2);
        // The 0x0E is 14: first starts at 7 and takes 5 bytes plus two 0xFF, so second starts at
        // 14.
        QCOMPARE(r[0].data.left(20), QByteArray("\x0E\x16\x18\x1A\x1C\x1E\x20" "first\xFF\xFFsecond", 20));
        QCOMPARE(r[1].address, 6);
    }

    void msuLimits()
    {
        TempHome home;
        const ImageSettings s = settingsFor(home);
        QByteArrayList lines;
        for (int g = 1; g <= 200; ++g) {
            lines.append(QByteArray::number(g));
            lines.append(QByteArray(70, 'x'));
        }
        // 400 lines are padded to 405, which makes 45 groups of nine.
        while (lines.size() % 9 != 0)
            lines.append(QByteArray());
        home.write(QStringLiteral("many.MSU"), DataText::joinLines(lines));
        const QList<Record> all = records(MsuFile::image(home.file(QStringLiteral("many.MSU")), s, extendedTarget(), {}));
        // Groups 0, 2, ..., 44 begin with a number line, 23 in all, and only those give records.
        QCOMPARE(all.size(), 23); // groups starting with a number line: every second one
        // Group 0 reads 1, x, 2, x, and so on: the 70-character line is cut to 56, and a number
        // inside the group is plain text.
        QCOMPARE(all[0].data.mid(7, 60), QByteArray(56, 'x') + QByteArray("\xFF\xFF", 2) + "2" + QByteArray("\xFF"));
        QCOMPARE(all[1].address, 9);

        home.write(QStringLiteral("far.MSU"), "5\r\na\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n70000\r\nb\r\n");
        try {
            MsuFile::image(home.file(QStringLiteral("far.MSU")), s, extendedTarget(), {});
            QFAIL("message 70000 has no address");
        } catch (const ImageBuildError& e) {
            // The error gives the 1-based line of 70000, the first line of the second group.
            QCOMPARE(e.line(), qint64(10));
        }
    }
};

QTEST_MAIN(TestMessageImage)
#include "tst_messageimage.moc"
