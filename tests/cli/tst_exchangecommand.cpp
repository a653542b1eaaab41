#include "exchange/ExchangeRecords.h"
#include "images/TxpLine.h"
#include "workflow/HomeLock.h"

#include "CliProcess.h"
#include "ShopServer.h"
#include "TempHome.h"

#include <QTcpServer>
#include <QTest>

namespace {

void writeSettings(const TempHome& home, bool on, quint16 port)
{
    // UseTCPIP is written from on, with the address and the given port; the work folder is made
    // here because the command writes 07.TXU into it.
    home.write(QStringLiteral("SYSTEM.CFG"), "[TESSRA]\r\nWorkDir=work\r\n[TCPIP]\r\nUseTCPIP=" + QByteArray(on ? "1" : "0")
                                                 + "\r\nAddress=127.0.0.1\r\nPort=" + QByteArray::number(port) + "\r\n");
    QDir().mkpath(home.file(QStringLiteral("work")));
}

quint16 closedPort()
{
    // Port 0 lets the system pick a free port, and the server is closed again when it goes out of
    // scope, so nothing listens there while the command runs.
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

QByteArray pluText()
{
    // Fixed-width fields: 3 + 36 + 6 + 53 = 98 bytes.
    return "X07" + QByteArray("Apple").leftJustified(36, ' ') + "  1234" + QByteArray(53, '0');
}

} // namespace

class TestExchangeCommand : public QObject
{
    Q_OBJECT

private slots:
    void exchangesOnce();
    void exitStatus_data();
    void exitStatus();
    void waitsForNoOtherRun();
};

void TestExchangeCommand::exchangesOnce()
{
    TempHome home;
    ShopServer server({ pluText() });
    writeSettings(home, true, server.port());
    const CliRun run = runCli(home.path(), { QStringLiteral("exchange"), QStringLiteral("--once") });
    QCOMPARE(run.code, 0);
    QCOMPARE(run.err, QString());
    QCOMPARE(home.read(QStringLiteral("work/07.TXU")), TxpLine::format(ExchangeRecords::pluRecord(pluText())) + "\r\n");
    QCOMPARE(server.received(202).size(), 1);
    // The server may still be closing the connection after the command exits, so this waits in the
    // event loop until it has finished.
    QTRY_VERIFY(server.finished());
}

void TestExchangeCommand::exitStatus_data()
{
    QTest::addColumn<bool>("on");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("code");
    QTest::newRow("server not there") << true << QStringList { QStringLiteral("--once") } << 1;
    QTest::newRow("exchange off") << false << QStringList { QStringLiteral("--once") } << 2;
    QTest::newRow("without --once") << true << QStringList {} << 2;
}

void TestExchangeCommand::exitStatus()
{
    QFETCH(bool, on);
    QFETCH(QStringList, arguments);
    QFETCH(int, code);
    TempHome home;
    writeSettings(home, on, closedPort());
    const CliRun run = runCli(home.path(), QStringList { QStringLiteral("exchange") } + arguments);
    QCOMPARE(run.code, code);
    QVERIFY(!QFile::exists(home.file(QStringLiteral("work/07.TXU"))));
}

// While another run of the folder holds it, the exchange sends nothing: both would send the sales
// the server has not acknowledged yet.
void TestExchangeCommand::waitsForNoOtherRun()
{
    TempHome home;
    ShopServer server({ pluText() });
    writeSettings(home, true, server.port());
    HomeLock other(home.path());
    // The lock has to be held before the command starts; the refusal on standard error mentions
    // the other process.
    QVERIFY(other.tryLock());
    const CliRun run = runCli(home.path(), { QStringLiteral("exchange"), QStringLiteral("--once") });
    QCOMPARE(run.code, 1);
    QVERIFY2(run.err.contains(QStringLiteral("process")), qPrintable(run.err));
    QVERIFY(server.received().isEmpty());
    QVERIFY(!QFile::exists(home.file(QStringLiteral("work/07.TXU"))));
}

QTEST_GUILESS_MAIN(TestExchangeCommand)
#include "tst_exchangecommand.moc"
