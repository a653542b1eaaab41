/*
 * Starts a private dbus-daemon and points the session bus address at it. A Listener then
 * subscribes to TessraUpdated on /org/tessra, interface org.tessra.Tessra, and the test checks
 * that one announce() delivers the signal exactly once.
 */
#include "transfer/UpdateNotice.h"

#include <QDBusConnection>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

// The notice after PLU and price updates reaches other programs on the session bus as the
// signal TessraUpdated.
class Listener : public QObject
{
    Q_OBJECT
signals:
    void heard();
public slots:
    void TessraUpdated() { emit heard(); }
};

class TestUpdateNotice : public QObject
{
    Q_OBJECT
private slots:
    void theSignalReachesTheSessionBus()
    {
        // A bus of the test's own, ended with it.
        QProcess daemon;
        daemon.start(QStringLiteral("dbus-daemon"), { QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address") });
        QVERIFY(daemon.waitForStarted());
        // The daemon prints its address as a line once it is ready, and QTRY_VERIFY waits for that
        // line.
        QTRY_VERIFY(daemon.canReadLine());
        const QString address = QString::fromUtf8(daemon.readLine()).trimmed();
        // The address is set before announce, so a session-bus connection opened afterwards
        // reaches this daemon.
        qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());

        Listener listener;
        QSignalSpy heard(&listener, &Listener::heard);
        {
            QDBusConnection bus = QDBusConnection::connectToBus(address, QStringLiteral("listener"));
            QVERIFY(bus.isConnected());
            // An empty service matches any sender. The slot carries the signal's name and re-emits
            // it as heard.
            QVERIFY(bus.connect(QString(), QStringLiteral("/org/tessra"), QStringLiteral("org.tessra.Tessra"), QStringLiteral("TessraUpdated"),
                                &listener, SLOT(TessraUpdated())));
            UpdateNotice::platform()->announce();
            QTRY_COMPARE(heard.count(), 1);
        }
        // The connection object is gone after the inner block, so the named connection can be
        // closed before the daemon ends.
        QDBusConnection::disconnectFromBus(QStringLiteral("listener"));
        daemon.terminate();
        daemon.waitForFinished();
    }
};

QTEST_GUILESS_MAIN(TestUpdateNotice)
#include "tst_updatenotice.moc"
