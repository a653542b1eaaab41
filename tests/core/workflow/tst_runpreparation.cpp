#include "workflow/RunPreparation.h"

#include <QTest>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

// The work a run's sessions share: prepared once per key however many sessions ask at once,
// a failure told to every session that asks for the same key, and work on shared files never
// done by two sessions at once.
class TestRunPreparation : public QObject
{
    Q_OBJECT
private slots:
    void eachKeyIsPreparedOnceForEverySession()
    {
        RunPreparation prepared;
        std::atomic<int> made { 0 };
        std::atomic<int> started { 0 };
        constexpr int Sessions = 8;
        std::vector<std::shared_ptr<const QByteArray>> results(Sessions);
        std::vector<std::thread> sessions;
        for (int i = 0; i < Sessions; ++i) {
            sessions.emplace_back([&, i] {
                ++started;
                // Half the sessions ask for one file, half for another.
                const QString key = i % 2 ? QStringLiteral("meat.TXP") : QStringLiteral("fruit.TXP");
                results[size_t(i)] = prepared.once<QByteArray>(key, [&, key] {
                    ++made;
                    // The first to ask is still at work while the others ask.
                    while (started.load() < Sessions)
                        std::this_thread::yield();
                    return key.toUtf8() + " image";
                });
            });
        }
        for (std::thread& session : sessions)
            session.join();
        QCOMPARE(made.load(), 2);
        QCOMPARE(prepared.prepared(), 2);
        for (int i = 0; i < Sessions; ++i) {
            QCOMPARE(*results[size_t(i)], i % 2 ? QByteArray("meat.TXP image") : QByteArray("fruit.TXP image"));
            // One result, shared: the sessions read the same bytes.
            QCOMPARE(results[size_t(i)].get(), results[size_t(i % 2)].get());
        }
    }

    void aFailureIsEverySessionsFailure()
    {
        RunPreparation prepared;
        int tries = 0;
        const auto failing = [&tries]() -> int {
            ++tries;
            throw std::runtime_error("fruit.TXP(3): bad price");
        };
        for (int session = 0; session < 3; ++session) {
            try {
                prepared.once<int>(QStringLiteral("fruit.TXP"), failing);
                QFAIL("no failure");
            } catch (const std::runtime_error& error) {
                QCOMPARE(QByteArray(error.what()), QByteArray("fruit.TXP(3): bad price"));
            }
        }
        QCOMPARE(tries, 1);
        // Another input is prepared on its own.
        QCOMPARE(*prepared.once<int>(QStringLiteral("meat.TXP"), [] { return 5; }), 5);
    }

    void exclusiveWorkNeverOverlaps()
    {
        RunPreparation prepared;
        std::atomic<int> inside { 0 };
        std::atomic<int> most { 0 };
        std::atomic<int> crowded { 0 };
        std::vector<std::thread> sessions;
        for (int i = 0; i < 6; ++i) {
            sessions.emplace_back([&] {
                for (int round = 0; round < 50; ++round) {
                    const int result = prepared.exclusive(QStringLiteral("updatefile.txm"), [&] {
                        const int now = ++inside;
                        most = std::max(most.load(), now);
                        std::this_thread::yield();
                        --inside;
                        return now;
                    });
                    crowded += result == 1 ? 0 : 1;
                }
            });
        }
        for (std::thread& session : sessions)
            session.join();
        QCOMPARE(most.load(), 1);
        QCOMPARE(crowded.load(), 0);
    }
};

QTEST_GUILESS_MAIN(TestRunPreparation)
#include "tst_runpreparation.moc"
