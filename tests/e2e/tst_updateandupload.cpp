#include "CliProcess.h"
#include "ScaleListLine.h"
#include "ShopServer.h"
#include "SimProcess.h"
#include "SimRecords.h"
#include "TempHome.h"
#include "TestFiles.h"

#include "ScaleConfig.h"
#include "SimSales.h"

#include <SQLiteCpp/Database.h>

#include <QDir>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>

// "Update PLU && upload account" through tessra-cli against two simulated scales (one of each
// account path) and a shop server: the sales reach the database, the account files and the
// server, the scales are left with nothing unread, the PLUs of the update file and of the server
// reach both scales, and the exit status says whether every scale ended "O" in both parts.
namespace {

constexpr int Records = 20;

struct Scale {
    const char* address;
    int serialNo;
    const char* scaleClass;
    const char* kind;
};
const Scale Scales[] = { { "127.0.96.2", 2, "nolimit", "LS" }, { "127.0.96.3", 3, "1024", "LB" } };

// A PLU line of the update file, with a name and a price of its own.
QByteArray txpLine(int lfCode, const QByteArray& name, int price)
{
    return QByteArray::number(lfCode) + "\t" + name + "\t" + QByteArray::number(lfCode) + "\t" + QByteArray::number(2000 + lfCode)
        + "\t7\t" + QByteArray::number(price) + "\t4\t21\t0\t0\t0\t0\t0\t0\t0\t0\t64\t0\t0\r\n";
}

// The server's PLU record for file "07.TXU": PLU 1234, "Apple".
QByteArray serverPlu()
{
    return "X07" + QByteArray("Apple").leftJustified(36, ' ') + "  1234" + QByteArray(53, '0');
}

quint16 closedPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

int storedSales(const QString& database)
{
    if (!QFile::exists(database))
        return 0;
    SQLite::Database db(database.toStdString(), SQLite::OPEN_READONLY);
    return db.execAndGet("select count(*) from Sales").getInt();
}

} // namespace

class TestUpdateAndUpload : public QObject
{
    Q_OBJECT
private slots:
    void run_data();
    void run();
};

void TestUpdateAndUpload::run_data()
{
    QTest::addColumn<bool>("serverUp");
    QTest::addColumn<int>("refusedClears"); // of the first scale
    QTest::addColumn<int>("code");
    QTest::addColumn<QStringList>("marks");
    QTest::newRow("all well") << true << 0 << 0 << QStringList { "O", "O" };
    // The upload of the first scale fails at its clear; its PLU update still runs, but the scale
    // is not done.
    QTest::newRow("a clear refused") << true << 1 << 1 << QStringList { "E", "O" };
    // Every scale ends "O", but the sales never reached the shop server.
    QTest::newRow("server not there") << false << 0 << 1 << QStringList { "O", "O" };
}

void TestUpdateAndUpload::run()
{
    QFETCH(bool, serverUp);
    QFETCH(int, refusedClears);
    QFETCH(int, code);
    QFETCH(QStringList, marks);

    std::optional<ShopServer> server;
    if (serverUp)
        server.emplace(QList<QByteArray> { serverPlu() });
    TempHome home;
    home.write(QStringLiteral("SYSTEM.CFG"), "[Comm]\r\nRetry delay=1000\r\n[Language]\r\nCode=ENGLISH\r\nArea=ENGLISH\r\n[TCPIP]\r\nUseTCPIP=1\r\n"
                                             "Address=127.0.0.1\r\nPort="
                                                 + QByteArray::number(server ? server->port() : closedPort()) + "\r\n");
    home.write(QStringLiteral("07.TXU"), txpLine(41, "Pear", 410));
    QByteArray list;
    QTemporaryDir state;
    std::vector<std::unique_ptr<SimProcess>> sims;
    for (int i = 0; i < 2; ++i) {
        const Scale& scale = Scales[i];
        list += scaleListLine(i + 1, { .department = "Shop",
                                       .selectionMark = "Y",
                                       .labelScale = "LS",
                                       .address = scale.address,
                                       .updateFile = i == 0 ? "07.TXU" : "" });
        ScaleConfig config;
        config.pluClass = i == 0 ? ScaleConfig::PluClass::NoLimit : ScaleConfig::PluClass::Plu1024;
        const QString name = QString::number(scale.serialNo);
        QVERIFY(writeFile(state.filePath(name + QStringLiteral(".sales")),
                          SimSales::generate(Records, static_cast<quint32>(scale.serialNo), config, QDate::currentDate()).join()));
        QVERIFY(QDir(state.path()).mkpath(name));
        sims.push_back(std::make_unique<SimProcess>(
            QStringList { "--udp", QStringLiteral("%1:5001").arg(QLatin1String(scale.address)), "--serial-no", name, "--class",
                          QLatin1String(scale.scaleClass), "--kind", QLatin1String(scale.kind), "--sales", state.filePath(name + QStringLiteral(".sales")),
                          "--state", state.filePath(name), "--refuse-clear", QString::number(i == 0 ? refusedClears : 0) }));
        QVERIFY(sims.back()->start());
    }
    home.write(QStringLiteral("shop.L32"), list);

    const CliRun run = runCli(home.path(), { QStringLiteral("update-and-upload"), QStringLiteral("--list"), QStringLiteral("shop.L32"),
                                             QStringLiteral("--sessions"), QStringLiteral("2") });
    for (auto& sim : sims)
        QCOMPARE(sim->stop(), 0);
    QVERIFY2(run.code == code, qPrintable(run.out + run.err));
    for (int i = 0; i < 2; ++i)
        QVERIFY2(run.err.contains(QStringLiteral("row %1 (%2): %3").arg(i + 1).arg(QLatin1String(Scales[i].address), marks[i])), qPrintable(run.err));

    // Every sale is stored once, whichever part failed.
    QCOMPARE(storedSales(home.file(QStringLiteral("DB/TESSRA.db"))), 2 * Records);
    QCOMPARE(home.read(QStringLiteral("salelist.txt")).count('\n'), 1 + 2 * Records);
    if (server) {
        QTRY_VERIFY(server->finished());
        // The title line, then every sale.
        QCOMPARE(server->received(210).size(), 1 + 2 * Records);
    }
    // The update file's PLU, and the server's when it answered, reached both scales.
    for (const Scale& scale : Scales) {
        const QMap<int, QByteArray> table = savedPluTable(state.filePath(QString::number(scale.serialNo)));
        QVERIFY2(table.value(41).startsWith("Pear"), qPrintable(QString::number(scale.serialNo)));
        QCOMPARE(table.value(1234).startsWith("Apple"), serverUp);
    }
    // One text: one footer, in the output and in the day's log.
    QCOMPARE(run.out.count(QStringLiteral("Last update PLU and upload account time:")), 1);
    QVERIFY(!run.out.contains(QStringLiteral("Last uUpload Account time:")));
    const QStringList logs = QDir(home.path()).entryList({ QStringLiteral("*.LOG") }, QDir::Files);
    QByteArray log;
    for (const QString& name : logs)
        log += home.read(name);
    QCOMPARE(log.count("Last update PLU and upload account time:"), 1);
}

QTEST_GUILESS_MAIN(TestUpdateAndUpload)
#include "tst_updateandupload.moc"
