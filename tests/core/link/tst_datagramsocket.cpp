/*
 * Tests DatagramSocket over loopback addresses in 127.0.36.x. Each test binds its own address on
 * port 5001, so the tests do not take one another's port. The tests cover what receive() returns
 * for datagrams shorter than, equal to and longer than a 2048-byte buffer, and whether the sender
 * endpoint it reports can be answered. They also check that a receive ends after the given wait,
 * whether nothing arrives, signals keep interrupting it or a datagram comes in. Failed binds must
 * leave the socket closed with an error text.
 */
#include "link/DatagramSocket.h"

#include <QElapsedTimer>
#include <QTest>

#include <atomic>
#include <csignal>
#include <thread>

#ifdef Q_OS_UNIX
#include <pthread.h>
#endif

// DatagramSocket on loopback (127.0.36.x): what a receive hands back for datagrams of each
// size, that the sender it reports can be answered, and how long a receive waits, also when
// signals keep interrupting it.
namespace {

// The handler and the test share this counter. It is atomic so that the test can read, after the
// wait, how many SIGUSR1 signals reached the handler.
std::atomic<int> signalsHandled { 0 };

// This is only installed under Q_OS_UNIX, hence maybe_unused.
[[maybe_unused]] void countSignal(int)
{
    signalsHandled.fetch_add(1);
}

constexpr quint16 Port = 5001;
constexpr qint64 BufferSize = 2048;

QByteArray bytesOf(int size)
{
    QByteArray bytes(size, '\0');
    // The pattern i * 7 + 1 gives each position a different byte (1, 8, 15, …), so a datagram cut
    // or shifted at the wrong place fails the comparison.
    for (int i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(i * 7 + 1);
    return bytes;
}

} // namespace

class TestDatagramSocket : public QObject
{
    Q_OBJECT
private slots:
    void datagramArrivesAndIsAnswered_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("received");
        // A zero-length datagram must return 0, which is distinct from the -1 of a receive that
        // got nothing.
        QTest::newRow("an empty datagram has length 0") << QStringLiteral("127.0.36.1") << 0 << 0;
        QTest::newRow("one byte") << QStringLiteral("127.0.36.1") << 1 << 1;
        QTest::newRow("a packet") << QStringLiteral("127.0.36.1") << 261 << 261;
        QTest::newRow("exactly the buffer") << QStringLiteral("127.0.36.1") << int(BufferSize) << int(BufferSize);
        // A 3000-byte datagram into the 2048-byte buffer returns 2048, and only its first 2048
        // bytes arrive.
        QTest::newRow("longer than the buffer is cut") << QStringLiteral("127.0.36.1") << 3000 << int(BufferSize);
        QTest::newRow("IPv6") << QStringLiteral("::1") << 261 << 261;
    }
    void datagramArrivesAndIsAnswered()
    {
        QFETCH(QString, host);
        QFETCH(int, size);
        QFETCH(int, received);
        const QHostAddress address(host);
        DatagramSocket server;
        // Only a failed IPv6 bind skips the row. A failed IPv4 bind falls through to the QVERIFY2
        // below, which reports errorString().
        if (!server.bind(address, Port) && address.protocol() == QAbstractSocket::IPv6Protocol)
            QSKIP("no IPv6 loopback here");
        QVERIFY2(server.isOpen(), qPrintable(server.errorString()));
        DatagramSocket client;
        // The client binds port 0 on the wildcard address of the server's family, so the system
        // picks its port and sendTo reaches the server.
        QVERIFY(client.bind(address.protocol() == QAbstractSocket::IPv6Protocol ? QHostAddress::AnyIPv6 : QHostAddress::AnyIPv4, 0));

        const QByteArray sent = bytesOf(size);
        QVERIFY2(client.sendTo(sent, DatagramSocket::Endpoint::of(address, Port)), qPrintable(client.errorString()));
        QByteArray buffer(BufferSize, '\0');
        DatagramSocket::Endpoint sender;
        // The wait is 2000 ms. sender is filled with the client's address and port.
        QCOMPARE(server.receive(buffer.data(), buffer.size(), 2000, &sender), qint64(received));
        QCOMPARE(buffer.left(received), sent.left(received));

        // Answering exactly the reported endpoint proves that it carries the client's real port.
        QVERIFY(server.sendTo("\x02", sender));
        char reply[16];
        QCOMPARE(client.receive(reply, sizeof reply, 2000), qint64(1));
        QCOMPARE(reply[0], '\x02');
    }

    void receiveWaitsAtMostTheGivenTime_data()
    {
        QTest::addColumn<int>("waitMs");
        QTest::newRow("no wait") << 0;
        QTest::newRow("30 ms") << 30;
        QTest::newRow("200 ms") << 200;
    }
    void receiveWaitsAtMostTheGivenTime()
    {
        QFETCH(int, waitMs);
        DatagramSocket socket;
        QVERIFY(socket.bind(QHostAddress(QStringLiteral("127.0.36.2")), Port));
        char buffer[16];
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(socket.receive(buffer, sizeof buffer, waitMs), qint64(-1));
        const qint64 elapsed = timer.elapsed();
        // The system's timer ticks may end a wait up to one tick (at most 10 ms) early.
        QVERIFY2(elapsed >= waitMs - 10, qPrintable(QString::number(elapsed)));
        // There is a full second of slack above the wait, for a loaded machine.
        QVERIFY2(elapsed < waitMs + 1000, qPrintable(QString::number(elapsed)));
    }

    void signalsDoNotLengthenTheWait()
    {
#ifndef Q_OS_UNIX
        QSKIP("signals interrupt socket waits on Unix only");
#else
        // A handler without SA_RESTART: every signal ends the blocked receive with EINTR.
        struct sigaction action {};
        action.sa_handler = countSignal;
        sigemptyset(&action.sa_mask);
        // Flags 0 leave SA_RESTART out.
        action.sa_flags = 0;
        struct sigaction previous {};
        // The old handler is kept so that it can be restored after the test.
        QCOMPARE(sigaction(SIGUSR1, &action, &previous), 0);
        DatagramSocket socket;
        QVERIFY(socket.bind(QHostAddress(QStringLiteral("127.0.36.5")), Port));

        signalsHandled = 0;
        std::atomic<bool> receiving { true };
        // The signal is aimed with pthread_kill at this thread, the one blocked in receive(), not
        // at any other thread of the process.
        const pthread_t receiver = pthread_self();
        // Every 20 ms, for two seconds at most: a wait that starts again after each signal ends
        // only when they stop.
        std::thread interrupter([&] {
            // At most 100 signals 20 ms apart, so the interrupter gives up after about two seconds
            // even if receive never returns.
            for (int sent = 0; receiving && sent < 100; ++sent) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                if (receiving)
                    pthread_kill(receiver, SIGUSR1);
            }
        });
        char buffer[16];
        QElapsedTimer timer;
        timer.start();
        const qint64 size = socket.receive(buffer, sizeof buffer, 200);
        const qint64 elapsed = timer.elapsed();
        // This is cleared before join, so the interrupter leaves after at most one more 20 ms
        // sleep.
        receiving = false;
        interrupter.join();
        sigaction(SIGUSR1, &previous, nullptr);

        QCOMPARE(size, qint64(-1));
        QVERIFY2(signalsHandled > 0, "no signal reached the wait");
        // Within 190–300 ms, the 200 ms wait neither ended at the first signal (about 20 ms) nor
        // restarted in full after each one, which would run on until the signals stop (about 2 s).
        QVERIFY2(elapsed >= 190 && elapsed < 300, qPrintable(QStringLiteral("%1 ms, %2 signals").arg(elapsed).arg(signalsHandled.load())));
#endif
    }

    void datagramEndsTheWaitAtOnce()
    {
        DatagramSocket server;
        QVERIFY(server.bind(QHostAddress(QStringLiteral("127.0.36.3")), Port));
        QElapsedTimer timer;
        timer.start();
        // The datagram is sent 50 ms into a 5000 ms wait from another thread.
        std::thread sender([] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            DatagramSocket client;
            client.bind(QHostAddress::AnyIPv4, 0);
            client.sendTo("\x55", DatagramSocket::Endpoint::of(QHostAddress(QStringLiteral("127.0.36.3")), Port));
        });
        char buffer[16];
        const qint64 size = server.receive(buffer, sizeof buffer, 5000);
        const qint64 elapsed = timer.elapsed();
        sender.join();
        QCOMPARE(size, qint64(1));
        // Anything under 2 s shows that the arrival, not the timeout, ended the wait.
        QVERIFY2(elapsed < 2000, qPrintable(QString::number(elapsed)));
    }

    void bindFailuresAreExplained()
    {
        DatagramSocket first;
        QVERIFY(first.bind(QHostAddress(QStringLiteral("127.0.36.4")), Port));
        DatagramSocket second;
        // The second bind of the same address and port is expected to fail while the first socket
        // holds them.
        QVERIFY(!second.bind(QHostAddress(QStringLiteral("127.0.36.4")), Port));
        QVERIFY(!second.isOpen());
        // The text must be the "bind: " prefix followed by more text; more than 6 characters means
        // something follows the prefix.
        QVERIFY2(second.errorString().startsWith(QStringLiteral("bind: ")) && second.errorString().size() > 6,
                 qPrintable(second.errorString()));
        // A default QHostAddress is null, so the bind is refused with this message.
        QVERIFY(!second.bind(QHostAddress(), Port));
        QVERIFY(second.errorString().contains(QStringLiteral("not an IPv4 or IPv6 address")));
    }
};

QTEST_GUILESS_MAIN(TestDatagramSocket)
#include "tst_datagramsocket.moc"
