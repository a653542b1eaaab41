/*
 * Tests ReplyCollector, which is fed a reply in chunks and judges it from its first byte. A lone
 * 0x02 or 0x55 completes it at once with that reply code, and any other first byte starts data
 * that completes only at the 301st byte or, on overflow, at 312 kept bytes. Each row feeds its
 * chunks in order and checks the state, the code and the number of bytes kept. The buffer always
 * keeps SerialFrame::BufferSize bytes, through feeding and reset, and no chunk length may grow
 * bytes() past it.
 */
#include "link/ReplyCollector.h"
#include "link/ScalePacket.h"

#include <QRandomGenerator>
#include <QTest>

// This lets QList<QByteArray> be a QTest data column.
Q_DECLARE_METATYPE(QList<QByteArray>)

class TestReplyCollector : public QObject
{
    Q_OBJECT
private slots:
    void classification_data()
    {
        // A real encoded frame, of a packet with command 0x0E, address 3 and a 2-byte payload,
        // which the chunked rows split up.
        const QByteArray frame = SerialFrame::encode(ScalePacket::build(0x0E, 3, QByteArray("\x01\x02", 2)));
        QTest::addColumn<QList<QByteArray>>("chunks");
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("collected");
        QTest::newRow("one byte 0x02 is an acknowledgement") << QList<QByteArray> { "\x02" } << 1 << 0x02 << 1;
        QTest::newRow("one byte 0x55 is a refusal") << QList<QByteArray> { "\x55" } << 1 << 0x55 << 1;
        // Bytes after an opening 0x02 are not kept: only 1 byte is collected.
        QTest::newRow("acknowledgement with more bytes") << QList<QByteArray> { QByteArray("\x02\x10\x20", 3) } << 1 << 0x02 << 1;
        QTest::newRow("other first byte is data, whatever the length") << QList<QByteArray> { "\x07" } << 0 << 0 << 1;
        // 261 bytes, one whole packet, do not complete a reply; the tests expect completion only
        // at the 301st byte.
        QTest::newRow("a 261-byte datagram is not complete by count")
            << QList<QByteArray> { ScalePacket::build(0x0E, 3) } << 0 << 0 << 261;
        QTest::newRow("frame in chunks: 300 bytes are not enough")
            << QList<QByteArray> { frame.left(100), frame.mid(100, 200) } << 0 << 0 << 300;
        // Chunks of 100, 200 and 1 bytes: completion comes only with the last one.
        QTest::newRow("frame in chunks completes at the 301st byte")
            << QList<QByteArray> { frame.left(100), frame.mid(100, 200), frame.mid(300, 1) } << 1 << 0 << 301;
        // Only the first byte is classified, so a 0x02 at position 11 is kept as data.
        QTest::newRow("0x02 after data started is data")
            << QList<QByteArray> { frame.left(10), "\x02" } << 0 << 0 << 11;
        // 300 + 100 bytes complete with 312 kept and reply code 0; the other 88 bytes are dropped.
        QTest::newRow("overflow is cut at 312 bytes") << QList<QByteArray> { QByteArray(300, '\x03'), QByteArray(100, '\x01') }
                                                      << 1 << 0 << 312;
        QTest::newRow("400 bytes keep 312") << QList<QByteArray> { QByteArray(400, '\x03') } << 1 << 0 << 312;
        // Once complete, later chunks change nothing, so the 0x55 neither replaces the code nor is
        // kept.
        QTest::newRow("nothing after completion") << QList<QByteArray> { "\x02", "\x55" } << 1 << 0x02 << 1;
        // An empty chunk does not count as the first byte, so the following 0x55 still decides the
        // reply.
        QTest::newRow("empty chunk changes nothing") << QList<QByteArray> { QByteArray(), "\x55" } << 1 << 0x55 << 1;
    }
    void classification()
    {
        QFETCH(QList<QByteArray>, chunks);
        QFETCH(int, state);
        QFETCH(int, code);
        QFETCH(int, collected);
        ReplyCollector collector;
        for (const QByteArray& chunk : chunks)
            collector.feed(chunk);
        QCOMPARE(int(collector.state()), state);
        QCOMPARE(int(collector.replyCode()), code);
        QCOMPARE(int(collector.bytes().size()), collected);
        QCOMPARE(collector.buffer().size(), SerialFrame::BufferSize);
    }

    void resetForgetsEverything()
    {
        ReplyCollector collector;
        collector.feed(QByteArray(400, '\x11'));
        collector.reset();
        QCOMPARE(int(collector.state()), int(ReplyCollector::Nothing));
        QCOMPARE(collector.bytes().size(), 0);
        // Reset clears the whole buffer to zeros, not only the count and the state.
        QCOMPARE(collector.buffer(), QByteArray(SerialFrame::BufferSize, '\0'));
    }

    void randomChunksOfEveryLength()
    {
        // The fixed seed 7 makes any failure repeatable.
        QRandomGenerator random(7);
        ReplyCollector collector;
        for (int size = 0; size <= 400; ++size) {
            QByteArray chunk(size, '\0');
            for (char& c : chunk)
                c = static_cast<char>(random.bounded(256));
            // Resetting only every third size also feeds collectors that already hold data or are
            // complete.
            if (size % 3 == 0)
                collector.reset();
            collector.feed(chunk);
            QVERIFY(collector.bytes().size() <= SerialFrame::BufferSize);
        }
    }
};

QTEST_APPLESS_MAIN(TestReplyCollector)
#include "tst_replycollector.moc"
