#include "CliProcess.h"
#include "ScaleListLine.h"
#include "SimProcess.h"
#include "ShopServer.h"
#include "SimRecords.h"
#include "TestFiles.h"
#include "TestPaths.h"

#include "images/Bcd.h"
#include "status/DayLog.h"

#include <SQLiteCpp/Database.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <optional>

// The headless service "tessra-cli run-schedule" against a fleet of simulated scales, on the
// fast clock tests give it (TESSRA_TEST_CLOCK): a shop's morning of scheduled jobs and its
// evening upload, the lock that keeps a second service off the folder, and the service stopped
// by SIGTERM or killed in the middle of a job.
namespace {

constexpr int Plus = 10;
constexpr int PriceOffset = 43;
const QDate Day(2026, 3, 4);

QByteArray txpLine(int lfCode, int price)
{
    return QByteArray::number(lfCode) + "\tItem " + QByteArray::number(lfCode) + "\t" + QByteArray::number(lfCode) + "\t"
        + QByteArray::number(2000 + lfCode) + "\t7\t" + QByteArray::number(price) + "\t4\t21\t0\t0\t0\t0\t0\t0\t0\t0\t64\t0\t0\r\n";
}

QString address(int scale)
{
    return QStringLiteral("127.0.119.%1").arg(scale + 2);
}

// The second scale answers every packet 400 ms late.
QStringList slowSecondScale()
{
    return { QStringLiteral("--delay"), QStringLiteral("400@") + address(1) };
}

// A program folder with two scales, the shop's PLU file and a price file, and a schedule:
// Download PLU at 08:00, Update price at 08:30 and every 30 minutes after it.
class Shop
{
public:
    Shop()
    {
        writeFile(file("SYSTEM.CFG"),
                  "[Comm]\r\nRetry delay=500\r\n[Language]\r\nCode=ENGLISH\r\nArea=ENGLISH\r\n"
                  "[Schedule]\r\nUseDailyDownloadPLU=1\r\nDownloadHour=8\r\nDownloadMinute=0\r\n"
                  "UseDailyUpdatePrice=1\r\nUpdatePriceHour=8\r\nUpdatePriceMinute=30\r\nUseCycUpdatePrice=1\r\nCycUpdatePriceInterval=30\r\n");
        QByteArray plus;
        for (int i = 1; i <= Plus; ++i)
            plus += txpLine(i, 100 + i);
        writeFile(file("shop.TXP"), plus);
        writeFile(file("shop.TXU"), txpLine(1, 111));
        QByteArray lines;
        for (int scale = 0; scale < 2; ++scale)
            lines += scaleListLine(scale + 1, { .department = "Shop",
                                                .selectionMark = "Y",
                                                .labelScale = "LS",
                                                .address = address(scale).toLatin1(),
                                                .pluFile = "shop.TXP",
                                                .updateFile = "shop.TXU" });
        writeFile(file("shop.L32"), lines);
    }

    QString path() const { return FHome.path(); }
    QString file(const char* name) const { return FHome.filePath(QLatin1String(name)); }
    QString state() const { return FState.path(); }
    QString transcript() const { return FState.filePath(QStringLiteral("sim.log")); }
    QString transcriptOf(int scale) const { return FState.filePath(QStringLiteral("sim-%1.log").arg(address(scale))); }
    QByteArray dayLog() const { return readFile(DayLog::fileName(FHome.path(), Day)); }

    // Both scales, with the failure modes given (the second one slow, say, so a job lasts).
    std::unique_ptr<SimProcess> fleet(const QStringList& faults = {}) const
    {
        const QStringList arguments { QStringLiteral("--fleet"), address(0) + QLatin1Char('-') + address(1), QStringLiteral("--class"),
                                      QStringLiteral("1024"),    QStringLiteral("--kind"),               QStringLiteral("LB"),
                                      QStringLiteral("--state"), state(),                              QStringLiteral("--transcript"),
                                      transcript() };
        auto sim = std::make_unique<SimProcess>(arguments + faults);
        return sim->start() ? std::move(sim) : nullptr;
    }

private:
    QTemporaryDir FHome;
    QTemporaryDir FState;
};

// tessra-cli run-schedule as a service manager starts it, its standard error read as it grows.
class Service
{
public:
    // list: the scale list option, by default the shop's list.
    Service(const Shop& shop, const QString& clockStart, std::optional<QStringList> list = {})
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TESSRA_TEST_CLOCK"), clockStart + QStringLiteral(" 600"));
        environment.remove(QStringLiteral("TESSRA_HOME"));
        FProcess.setProcessEnvironment(environment);
        FProcess.start(QStringLiteral(TESSRA_CLI_PATH), QStringList { QStringLiteral("--home"), shop.path(), QStringLiteral("run-schedule") }
                                                            + list.value_or(QStringList { QStringLiteral("--list"), shop.file("shop.L32") }));
    }
    ~Service()
    {
        if (FProcess.state() != QProcess::NotRunning) {
            FProcess.kill();
            FProcess.waitForFinished(5000);
        }
    }

    QString err()
    {
        FErr += QString::fromUtf8(FProcess.readAllStandardError());
        return FErr;
    }
    int count(const QString& text) { return int(err().count(text)); }
    qint64 pid() const { return FProcess.processId(); }
    void signal(int number) { ::kill(static_cast<pid_t>(FProcess.processId()), number); }
    QProcess& process() { return FProcess; }

private:
    QProcess FProcess;
    QString FErr;
};

// The unit price a PLU slot of the scale holds, as the BCD field of the record.
QByteArray priceOf(const QByteArray& slot)
{
    return slot.mid(PriceOffset, 4);
}

QByteArray price(int value)
{
    return Bcd::encode(value, 4);
}

} // namespace

class TestRunSchedule : public QObject
{
    Q_OBJECT
private slots:
    // From 07:59 on the fast clock: the download at 08:00, then the price updates every half
    // hour; the price file changes during the morning. Each job is in the day's log after its
    // schedule line, standard error tells each job and scale, and the scales end with the
    // prices the last jobs sent.
    void aMorningOfScheduledJobs()
    {
        Shop shop;
        const std::unique_ptr<SimProcess> fleet = shop.fleet();
        QVERIFY(fleet);
        Service service(shop, QStringLiteral("2026-03-04T07:59:00"));
        QTRY_VERIFY2_WITH_TIMEOUT(service.count(QStringLiteral("job ended: update-price")) >= 2, qPrintable(service.err()), 120000);
        writeFile(shop.file("shop.TXU"), txpLine(2, 222) + txpLine(5, 555));
        // The job that may have begun before the file changed, and the next, which read it.
        const int before = service.count(QStringLiteral("job ended: update-price"));
        QTRY_VERIFY2_WITH_TIMEOUT(service.count(QStringLiteral("job ended: update-price")) >= before + 2, qPrintable(service.err()), 120000);
        service.signal(SIGTERM);
        QVERIFY(service.process().waitForFinished(30000));
        QCOMPARE(service.process().exitCode(), 143);
        QCOMPARE(fleet->stop(), 0);

        const QString err = service.err();
        QCOMPARE(err.count(QStringLiteral("job started: download-plu")), 1);
        QVERIFY2(err.contains(QStringLiteral("2026-03-04 08:00:0")), qPrintable(err));
        QVERIFY2(err.contains(QStringLiteral("job ended: download-plu: done (O 2, E 0, S 0)")), qPrintable(err));
        const int priceJobs = int(err.count(QStringLiteral("job started: update-price")));
        QCOMPARE(int(err.count(QStringLiteral("job ended: update-price: done (O 2, E 0, S 0)"))), priceJobs);
        QCOMPARE(int(err.count(QRegularExpression(QStringLiteral("  row [12] \\(127\\.0\\.119\\.[23]\\): O\n")))), 2 * (priceJobs + 1));
        // Each job moved its next turn on by half an hour: no turn was skipped or run twice.
        QVERIFY2(err.contains(QStringLiteral("Next download PLU: 08:00:00")), qPrintable(err));
        for (int job = 1; job <= priceJobs; ++job) {
            const QString next = QStringLiteral("Next update price: ") + QTime(8, 30).addSecs(job * 1800).toString(QStringLiteral("HH:mm:ss"));
            QCOMPARE(int(err.count(next)), 1);
        }

        const QByteArray log = shop.dayLog();
        QCOMPARE(int(log.count("Scheduled download PLU\r\n")), 1);
        QCOMPARE(int(log.count("Scheduled update price\r\n")), priceJobs);
        QCOMPARE(int(log.count("Last update price time")), priceJobs);
        QVERIFY(log.indexOf("Scheduled download PLU") < log.indexOf("Last download PLU time"));
        QVERIFY(log.indexOf("Last download PLU time") < log.indexOf("Scheduled update price"));

        for (int scale = 0; scale < 2; ++scale) {
            const QMap<int, QByteArray> table = savedPluTable(QDir(shop.state()).filePath(address(scale)));
            QCOMPARE(table.size(), Plus);
            for (int plu = 1; plu <= Plus; ++plu) {
                const int expected = plu == 1 ? 111 : plu == 2 ? 222 : plu == 5 ? 555 : 100 + plu;
                QCOMPARE(priceOf(table[plu]), price(expected));
                QVERIFY(table[plu].startsWith("Item " + QByteArray::number(plu)));
            }
        }
    }

    // A second service on the same folder says who runs the jobs and ends with exit status 1
    // without running any; the first, started without --list, took the list the desktop
    // program opens, and goes on.
    void aSecondServiceLeavesTheFolderToTheFirst()
    {
        Shop shop;
        writeFile(shop.file("SYSTEM.CFG"), readFile(shop.file("SYSTEM.CFG")) + "[Applition]\r\nSetIpConfig=shop.L32\r\n");
        Service first(shop, QStringLiteral("2026-03-04T05:00:00"), QStringList());
        QTRY_VERIFY2_WITH_TIMEOUT(first.err().contains(QStringLiteral("service started")), qPrintable(first.err()), 30000);
        QVERIFY2(first.err().contains(QStringLiteral("scale list ") + QDir::toNativeSeparators(shop.file("shop.L32"))), qPrintable(first.err()));
        const CliRun second = runCli(shop.path(), { QStringLiteral("run-schedule"), QStringLiteral("--list"), shop.file("shop.L32") });
        QCOMPARE(second.code, 1);
        QVERIFY2(second.err.contains(QStringLiteral("tessra-cli, process %1").arg(first.pid())), qPrintable(second.err));
        QVERIFY2(!second.err.contains(QStringLiteral("job started")), qPrintable(second.err));
        QCOMPARE(first.process().state(), QProcess::Running);
        first.signal(SIGINT);
        QVERIFY(first.process().waitForFinished(30000));
        QCOMPARE(first.process().exitCode(), 130);
    }

    // SIGTERM while a scale is being served: the job stops as Cancel stops it, the service ends
    // within a few seconds with 143, and the scales take the next run at once.
    void sigtermStopsTheJobInProgress()
    {
        Shop shop;
        const std::unique_ptr<SimProcess> fleet = shop.fleet(slowSecondScale());
        QVERIFY(fleet);
        Service service(shop, QStringLiteral("2026-03-04T07:59:00"));
        QTRY_VERIFY2_WITH_TIMEOUT(service.err().contains(QStringLiteral("job started: download-plu")), qPrintable(service.err()), 60000);
        QTRY_VERIFY_WITH_TIMEOUT(!transcriptLines(shop.transcriptOf(1)).isEmpty(), 60000);
        QElapsedTimer stopping;
        stopping.start();
        service.signal(SIGTERM);
        QVERIFY(service.process().waitForFinished(30000));
        QVERIFY2(stopping.elapsed() < 10000, qPrintable(QString::number(stopping.elapsed())));
        QCOMPARE(service.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(service.process().exitCode(), 143);
        const QString err = service.err();
        QVERIFY2(err.contains(QStringLiteral("stopping (SIGTERM)")) && err.contains(QStringLiteral("stopped")), qPrintable(err));
        QVERIFY2(shop.dayLog().contains("The run was stopped by the user.\r\n"), shop.dayLog().constData());

        const CliRun next = runCli(shop.path(), { QStringLiteral("download-plu"), QStringLiteral("--list"), shop.file("shop.L32") });
        QVERIFY2(next.code == 0, qPrintable(next.out + next.err));
        QCOMPARE(fleet->stop(), 0);
    }

    // SIGKILL in the middle of a price update, then a new start: the locks the killed service
    // left are taken over, the jobs run (the download, then the next price update), and the
    // shop's PLU file is whole with the prices of both price files.
    void aKilledServiceIsTakenOverAtTheNextStart()
    {
        Shop shop;
        const std::unique_ptr<SimProcess> fleet = shop.fleet(slowSecondScale());
        QVERIFY(fleet);
        {
            Service killed(shop, QStringLiteral("2026-03-04T08:29:00"));
            QTRY_VERIFY2_WITH_TIMEOUT(killed.err().contains(QStringLiteral("job started: update-price")), qPrintable(killed.err()), 60000);
            QTRY_VERIFY_WITH_TIMEOUT(!transcriptLines(shop.transcriptOf(1)).isEmpty(), 60000);
            killed.signal(SIGKILL);
            QVERIFY(killed.process().waitForFinished(10000));
            QCOMPARE(killed.process().exitStatus(), QProcess::CrashExit);
        }
        QVERIFY(QFile::exists(shop.file("tessra-schedule.lock")));

        writeFile(shop.file("shop.TXU"), txpLine(3, 333));
        Service restarted(shop, QStringLiteral("2026-03-04T07:59:00"));
        QTRY_VERIFY2_WITH_TIMEOUT(restarted.err().contains(QStringLiteral("job ended: update-price")), qPrintable(restarted.err()), 60000);
        QVERIFY2(restarted.err().contains(QStringLiteral("job ended: update-price: done (O 2, E 0, S 0)")), qPrintable(restarted.err()));
        restarted.signal(SIGTERM);
        QVERIFY(restarted.process().waitForFinished(30000));
        QCOMPARE(restarted.process().exitCode(), 143);
        QCOMPARE(fleet->stop(), 0);

        // The PLU file holds every line, with the prices of both price files: whatever the kill
        // interrupted was either done whole or not at all, and the next job merged its file.
        const QList<QByteArray> lines = readFile(shop.file("shop.TXP")).split('\n');
        QCOMPARE(lines.size(), Plus + 1);
        QCOMPARE(lines.last(), QByteArray());
        for (int plu = 1; plu <= Plus; ++plu) {
            const QList<QByteArray> fields = lines[plu - 1].split('\t');
            QCOMPARE(fields.size(), 19);
            QCOMPARE(fields[1], "Item " + QByteArray::number(plu));
            QCOMPARE(fields[5], QByteArray::number(plu == 1 ? 111 : plu == 3 ? 333 : 100 + plu));
            QCOMPARE(fields[18], QByteArray("0\r"));
        }
        for (int scale = 0; scale < 2; ++scale) {
            const QMap<int, QByteArray> table = savedPluTable(QDir(shop.state()).filePath(address(scale)));
            QCOMPARE(table.size(), Plus);
            QCOMPARE(priceOf(table[1]), price(111));
            QCOMPARE(priceOf(table[3]), price(333));
        }
        // Nothing but the shop's files, the images, the logs and the locks.
        const QStringList left = QDir(shop.path()).entryList(QDir::Files);
        for (const QString& name : left)
            QVERIFY2(QRegularExpression(QStringLiteral("^(SYSTEM\\.CFG|tessra_en\\.lng|shop\\.(TXP|TXU|L32|PLU)|PLU\\.USR|20260304\\.LOG|tessra-(run|schedule)\\.lock)$"))
                         .match(name)
                         .hasMatch(),
                     qPrintable(name));
    }

    // With trace codes on, the ticks come every few seconds: a tick with nothing to send or
    // where every scale took its messages is not told; a scale that failed is, with its mark.
    void traceCodeTicksAreToldWhenAScaleFails()
    {
        Shop shop;
        QTemporaryDir codes;
        writeFile(shop.file("SYSTEM.CFG"), readFile(shop.file("SYSTEM.CFG")) + "[Function]\r\nisShowTraceCode=1\r\n");
        writeFile(shop.file("ParamCfg.dat"), "[set]\r\nTraceCodeDir=" + codes.path().toUtf8() + "\r\n");
        writeFile(shop.file("shop.TXP"), "1\tApples\t100\t\t7\t250\t4\t21\t0\t0\t0\t0\t0\t1\t0\t0\t64\t0\t0\r\n");
        const std::unique_ptr<SimProcess> fleet = shop.fleet({ QStringLiteral("--refuse"), QStringLiteral("1@") + address(1) });
        QVERIFY(fleet);
        Service service(shop, QStringLiteral("2026-03-04T05:00:00"));
        QTRY_VERIFY2_WITH_TIMEOUT(service.err().contains(QStringLiteral("trace codes on")), qPrintable(service.err()), 30000);
        const QString todays = QDir(codes.path()).filePath(QStringLiteral("pack-20260304.txt"));
        writeFile(todays, "1,2,LOT-1,4,5,6,7,8,9,100\r\n");
        QTRY_VERIFY2_WITH_TIMEOUT(service.err().contains(QStringLiteral("job ended: trace-codes: failed")), qPrintable(service.err()), 60000);
        service.signal(SIGTERM);
        QVERIFY(service.process().waitForFinished(30000));
        QCOMPARE(service.process().exitCode(), 143);
        QCOMPARE(fleet->stop(), 0);

        const QString err = service.err();
        QVERIFY(!QFile::exists(todays));
        const qsizetype started = err.indexOf(QStringLiteral("job started: trace-codes"));
        QVERIFY2(started > 0 && err.indexOf(QStringLiteral("  row 2 (127.0.119.3): E"), started) > started, qPrintable(err));
        QVERIFY2(!err.contains(QStringLiteral("row 1 (127.0.119.2)")), qPrintable(err));
        // Only the ticks in which a scale failed are told, each with its start, the failed mark
        // and its end; the tick the stop cut short may end before the scale had its mark.
        const int told = int(err.count(QStringLiteral("job started: trace-codes")));
        QCOMPARE(int(err.count(QStringLiteral("job ended: trace-codes: failed"))), told);
        QVERIFY2(int(err.count(QStringLiteral("  row 2 (127.0.119.3): E"))) >= told - 1, qPrintable(err));
    }
    // The evening's job at 20:00, "Update PLU && upload account": the sales of both scales reach
    // the database and the shop server, the server's PLU lands in its update file, the price
    // file reaches both scales, and the day's log holds the job once with its footer.
    void anEveningUploadWithTheShopServer()
    {
        constexpr int SalesPerScale = 6;
        Shop shop;
        ShopServer server({ "X07" + QByteArray("Apple").leftJustified(36, ' ') + "  1234" + QByteArray(53, '0') });
        writeFile(shop.file("SYSTEM.CFG"), "[Comm]\r\nRetry delay=500\r\n[Language]\r\nCode=ENGLISH\r\nArea=ENGLISH\r\n"
                                           "[Schedule]\r\nUseDailyUploadAccount=1\r\nUploadAccountHour=20\r\nUploadAccountMinute=0\r\n"
                                           "[TCPIP]\r\nUseTCPIP=1\r\nAddress=127.0.0.1\r\nPort="
                                               + QByteArray::number(server.port()) + "\r\n");
        const std::unique_ptr<SimProcess> fleet = shop.fleet({ QStringLiteral("--make-sales"), QString::number(SalesPerScale) });
        QVERIFY(fleet);
        Service service(shop, QStringLiteral("2026-03-04T19:59:00"));
        QTRY_VERIFY2_WITH_TIMEOUT(service.err().contains(QStringLiteral("job ended: update-and-upload")), qPrintable(service.err()), 120000);
        service.signal(SIGTERM);
        QVERIFY(service.process().waitForFinished(30000));
        QCOMPARE(service.process().exitCode(), 143);
        QCOMPARE(fleet->stop(), 0);

        const QString err = service.err();
        QVERIFY2(err.contains(QStringLiteral("job ended: update-and-upload: done (O 2, E 0, S 0)")), qPrintable(err));
        QCOMPARE(err.count(QStringLiteral("job started: update-and-upload")), 1);
        const QByteArray log = shop.dayLog();
        QCOMPARE(int(log.count("Scheduled update PLU and upload account\r\n")), 1);
        QCOMPARE(int(log.count("Last update PLU and upload account time:")), 1);
        QVERIFY(log.indexOf("Scheduled update PLU and upload account") < log.indexOf("Last update PLU and upload account time:"));

        SQLite::Database db(shop.file("DB/TESSRA.db").toStdString(), SQLite::OPEN_READONLY);
        QCOMPARE(db.execAndGet("select count(*) from Sales").getInt(), 2 * SalesPerScale);
        QTRY_VERIFY(server.finished());
        // The title line, then every sale.
        QCOMPARE(server.received(210).size(), 1 + 2 * SalesPerScale);
        QVERIFY(readFile(shop.file("07.TXU")).contains("Apple"));
        for (int scale = 0; scale < 2; ++scale) {
            const QMap<int, QByteArray> table = savedPluTable(QDir(shop.state()).filePath(address(scale)));
            QCOMPARE(priceOf(table.value(1)), price(111));
        }
        QVERIFY(!QFile::exists(shop.file("shop.TXU")));
    }
};

QTEST_GUILESS_MAIN(TestRunSchedule)
#include "tst_runschedule.moc"
