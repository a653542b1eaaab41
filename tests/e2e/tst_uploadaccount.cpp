/*
 * Runs the command-line upload of sale records against simulated scale processes and checks the
 * result three ways: the lines of salelist.txt, the row count of salelist.xls, and the database
 * rows rebuilt into the same text lines. Shop prepares a temporary home with a settings file and a
 * scale list. It also generates each scale's records and works out the expected lines before any
 * simulator starts. startScales must come before the upload and stopAndCountUnread after it, since
 * the unread count is read from state the simulators save when they stop. The kill test first
 * measures how many packets a complete run takes, then kills uploads at twenty spread-out packet
 * counts and reruns until one succeeds.
 */
#include "CliProcess.h"
#include "ScaleListLine.h"
#include "SimProcess.h"
#include "SimRecords.h"
#include "SimSales.h"
#include "TestFiles.h"
#include "TempHome.h"
#include "TestPaths.h"

#include "ScaleConfig.h"

#include "sales/AccountFiles.h"
#include "sales/AccountTime.h"
#include "sales/SaleRecord.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

// "Upload account" through tessra-cli against tessra-scale-sim processes of both account paths:
// every sale a scale held ends in the sales database and in the account files exactly once, the
// scales are left with nothing unread, also when the upload is killed at any point and run again,
// and when a scale refuses its clear.
namespace {

// One simulated scale: its UDP address, the serial number that also names its files in the shop's
// temporary folder, the class and kind passed to the simulator, and how many records it is
// generated with.
struct ShopScale {
    const char* address;
    int serialNo;
    const char* scaleClass;
    const char* kind;
    int records;
    int firstPage = 0; // the page of the ring that holds a page scale's first record
};

// Written as SYSTEM.CFG into every shop's home before the scale list; it sets only the language.
const QByteArray Settings = "[Language]\r\nCode=English\r\n";

// The lines salelist.txt should hold for a scale's records, sorted.
QList<QByteArray> expectedLines(const ShopScale& scale, const QList<QByteArray>& records)
{
    QList<QByteArray> lines;
    for (const QByteArray& record : records) {
        // Each record is decoded with the standard layout and then given the scale's address as
        // ScaleId, so the expected line carries the address the list names; textLine gets the same
        // second argument as in databaseLines, so both sides format alike.
        TNewAccount account = SaleRecord::decode(record, AccountLayout::Standard, {});
        account.ScaleId = scale.address;
        lines.append(AccountFiles::textLine(account, 2));
    }
    return lines;
}

// Reads an account file as its data lines: the first line is dropped, empty lines are skipped, and
// each kept line gets its '\n' back so it compares equal to a textLine line. A missing or empty
// file gives an empty list.
QList<QByteArray> fileLines(const QString& path)
{
    QList<QByteArray> lines;
    const QByteArray text = readFile(path);
    if (text.isEmpty())
        return lines;
    // Splitting on '\n' leaves an empty last element when the text ends with a newline; the
    // emptiness check drops it.
    for (const QByteArray& line : text.split('\n').mid(1)) {
        if (!line.isEmpty())
            lines.append(line + '\n');
    }
    return lines;
}

// The database's sales as account lines, as another program reads them.
QList<QByteArray> databaseLines(const QString& path)
{
    QList<QByteArray> lines;
    // Checked first because a read-only open does not create the file; a home with no database
    // gives no lines instead of an exception.
    if (!QFile::exists(path))
        return lines;
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READONLY);
    // Columns are read by position, so the order in this select must match the getColumn indexes
    // below.
    SQLite::Statement query(db, "select ScaleId,User,Lfcode,PluName,UnitPrice,WeightUnit,TotalPrice,Weight,Saletime,OnlineTime,rebate,"
                                "quantity,Clerk from Sales");
    while (query.executeStep()) {
        TNewAccount a;
        a.ScaleId = query.getColumn(0).getText();
        a.user = query.getColumn(1).getInt();
        a.lfcode = query.getColumn(2).getInt();
        a.PluName = query.getColumn(3).getText();
        a.UnitPrice = query.getColumn(4).getDouble();
        a.WeightUnit = query.getColumn(5).getInt();
        a.TotalPrice = query.getColumn(6).getDouble();
        a.Weight = query.getColumn(7).getDouble();
        a.saletime = *AccountTime::parseDatabase(query.getColumn(8).getText());
        a.OnlineTime = *AccountTime::parseDatabase(query.getColumn(9).getText());
        a.rebate = query.getColumn(10).getInt();
        a.quantity = query.getColumn(11).getInt();
        a.Clerk = query.getColumn(12).getInt();
        // Formatting with the same textLine call as expectedLines makes a database row and a file
        // line for the same sale identical strings.
        lines.append(AccountFiles::textLine(a, 2));
    }
    return lines;
}

// Whether every stored sale has reached the files of a run that finished.
bool nothingPending(const QString& path)
{
    // A home without a database has nothing stored, so nothing can be pending.
    if (!QFile::exists(path))
        return true;
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READONLY);
    return db.execAndGet("select count(*) from SalesOutbox").getInt() == 0;
}

// Sorts a copy taken by value, so order-free comparisons leave the caller's list as it was;
// duplicates are kept, so a sale delivered twice still makes a comparison fail.
QList<QByteArray> sorted(QList<QByteArray> lines)
{
    std::sort(lines.begin(), lines.end());
    return lines;
}

// A shop of scales with their records: the simulators, the list, the home.
class Shop
{
public:
    // Builds everything before any simulator runs. Scale i becomes list row i+1, marked "Y", and
    // its generated records are saved as <serialNo>.sales with their expected lines collected, so
    // expected() is complete even if startScales fails. refusedClears goes to every simulator as
    // --refuse-clear.
    Shop(const QList<ShopScale>& scales, int refusedClears = 0) : FScales(scales)
    {
        FHome.write(QStringLiteral("SYSTEM.CFG"), Settings);
        QByteArray list;
        for (qsizetype i = 0; i < scales.size(); ++i) {
            const ShopScale& scale = scales.at(i);
            list += scaleListLine(static_cast<int>(i + 1), { .selectionMark = "Y", .address = scale.address });
            ScaleConfig config;
            // Any class other than "nolimit" is generated with the 1024 PLU class, including
            // "5120"; the class string itself still reaches the simulator unchanged.
            config.pluClass = QByteArray(scale.scaleClass) == "nolimit" ? ScaleConfig::PluClass::NoLimit : ScaleConfig::PluClass::Plu1024;
            const QList<QByteArray> records = SimSales::generate(scale.records, static_cast<quint32>(scale.serialNo), config, QDate::currentDate());
            FExpected += expectedLines(scale, records);
            const QString name = QString::number(scale.serialNo);
            // A failing QVERIFY returns from the constructor and records the failure, so the test
            // fails even though the shop is left partly built.
            QVERIFY(writeFile(FDir.filePath(name + QStringLiteral(".sales")), records.join()));
            // This folder is the simulator's --state directory; stopAndCountUnread later reads
            // sales.bin from it.
            QVERIFY(QDir(FDir.path()).mkpath(name));
            // salespage.txt is written only for a positive firstPage, so scales with the default 0
            // start with no page file in their state.
            if (scale.firstPage > 0)
                QVERIFY(writeFile(FDir.filePath(name + QStringLiteral("/salespage.txt")), QByteArray::number(scale.firstPage)));
            // All simulators listen on UDP port 5001 at their own loopback address; the transcript
            // gets one line per accepted packet, which packets() counts.
            FArguments.append(QStringList { "--udp", QStringLiteral("%1:5001").arg(QLatin1String(scale.address)), "--serial-no", name, "--class",
                                            QLatin1String(scale.scaleClass), "--kind", QLatin1String(scale.kind), "--sales",
                                            FDir.filePath(name + QStringLiteral(".sales")), "--state", FDir.filePath(name), "--transcript",
                                            FDir.filePath(name + QStringLiteral(".log")), "--refuse-clear", QString::number(refusedClears) });
        }
        FHome.write(QStringLiteral("shop.L32"), list);
    }

    // Starts one simulator per scale in list order and returns false at the first that fails to
    // start; the ones already started remain held in FSims.
    bool startScales()
    {
        for (const QStringList& arguments : std::as_const(FArguments)) {
            FSims.push_back(std::make_unique<SimProcess>(arguments));
            if (!FSims.back()->start())
                return false;
        }
        return true;
    }
    // Stops the simulators (they save their state) and says how many records they hold unread.
    int stopAndCountUnread()
    {
        int unread = 0;
        for (size_t i = 0; i < FSims.size(); ++i) {
            // A simulator that exits with a nonzero code makes the whole result -1, which no
            // comparison against 0 accepts.
            if (FSims[i]->stop() != 0)
                return -1;
            // Unread records are the size of the saved sales.bin divided by 128; for example a
            // 256-byte file counts 2, and a missing file reads as empty and counts 0.
            unread += static_cast<int>(readFile(FDir.filePath(QString::number(FScales.at(static_cast<qsizetype>(i)).serialNo) + QStringLiteral("/sales.bin"))).size() / 128);
        }
        FSims.clear();
        return unread;
    }
    // The packets the scales have accepted so far.
    int packets() const
    {
        // Read from the transcripts, so it works while the simulators run; the kill test polls it
        // to decide when to kill.
        int count = 0;
        for (const ShopScale& scale : FScales)
            count += static_cast<int>(readFile(FDir.filePath(QString::number(scale.serialNo) + QStringLiteral(".log"))).count('\n'));
        return count;
    }
    // Arguments for starting the program directly with QProcess, as the kill test does; runCli
    // instead gets the home path separately and only the command arguments.
    QStringList uploadArguments() const
    {
        return { QStringLiteral("--home"), FHome.path(), QStringLiteral("upload-account"), QStringLiteral("--list"), QStringLiteral("shop.L32") };
    }

    QString transcript(int serialNo) const { return FDir.filePath(QString::number(serialNo) + QStringLiteral(".log")); }
    const QList<QByteArray>& expected() const { return FExpected; }
    QString home(const QString& name) const { return FHome.file(name); }
    const TempHome& homeDir() const { return FHome; }

private:
    // Same order as the simulators in FSims, which stopAndCountUnread relies on to pair index i
    // with a serial number.
    QList<ShopScale> FScales;
    // Holds every scale's .sales and .log files and state folder; QTemporaryDir removes it with
    // the shop.
    QTemporaryDir FDir;
    TempHome FHome;
    QList<QStringList> FArguments;
    // Expected lines of all scales in scale order, not sorted.
    QList<QByteArray> FExpected;
    std::vector<std::unique_ptr<SimProcess>> FSims;
};

} // namespace

class TestUploadAccount : public QObject
{
    Q_OBJECT
private slots:
    // Four scales, both paths, 2,000 records each; the 5120 scale's pages wrap around its ring.
    // Served one after another and all at once.
    void everySaleOnceFromBothPaths_data()
    {
        // Passed to the program as --sessions.
        QTest::addColumn<int>("sessions");
        QTest::newRow("one session") << 1;
        QTest::newRow("four sessions") << 4;
    }
    void everySaleOnceFromBothPaths()
    {
        QFETCH(int, sessions);
        Shop shop({ { "127.0.0.2", 2, "nolimit", "LS", 2000 },
                    { "127.0.0.3", 3, "nolimit", "LP", 2000 },
                    { "127.0.0.4", 4, "1024", "LB", 2000 },
                    { "127.0.0.5", 5, "5120", "LB", 2000, 1000 } });
        QVERIFY(shop.startScales());
        // The 600000 ms timeout allows for 8,000 records.
        const CliRun run = runCli(shop.homeDir().path(), { QStringLiteral("upload-account"), QStringLiteral("--list"), QStringLiteral("shop.L32"),
                                                                          QStringLiteral("--sessions"), QString::number(sessions) },
                                  600000);
        QVERIFY2(run.code == 0, qPrintable(run.out + run.err));
        // Zero unread means every scale was cleared after its records were taken.
        QCOMPARE(shop.stopAndCountUnread(), 0);
        // Four scales of 2,000 records each give 8,000 lines; this checks the setup before the
        // outputs are compared.
        QCOMPARE(shop.expected().size(), 8000);
        // Sorting both sides ignores the order of scales and sessions but still catches lost and
        // duplicated sales.
        QCOMPARE(sorted(fileLines(shop.home(QStringLiteral("salelist.txt")))), sorted(shop.expected()));
        // Only the row count of salelist.xls is checked, not its contents.
        QCOMPARE(fileLines(shop.home(QStringLiteral("salelist.xls"))).size(), 8000);
        QCOMPARE(sorted(databaseLines(shop.home(QStringLiteral("DB/TESSRA.db")))), sorted(shop.expected()));
    }

    // What reaches the scale on each path: the count and the blocks of two records, or the page
    // pointers, the pages and the mark of the last page read; the clear comes last.
    void packetsOfEachPath_data()
    {
        QTest::addColumn<QByteArray>("scaleClass");
        QTest::addColumn<QByteArray>("kind");
        QTest::addColumn<int>("records");
        QTest::addColumn<QStringList>("heads");
        QTest::addColumn<QByteArray>("markData");
        // Every row's transcript begins with these two heads before the path's own packets.
        const QStringList open { "0e 00001", "0e 00003" };
        // markData is empty in rows where no mark is checked.
        QTest::newRow("no limit, 5 records in 3 blocks") << QByteArray("nolimit") << QByteArray("LS") << 5
                                                         << open + QStringList { "0e 00128", "88 00000", "88 00001", "88 00002", "84 00000", "0e 00002" }
                                                         << QByteArray();
        QTest::newRow("no limit LP reads with 0x85") << QByteArray("nolimit") << QByteArray("LP") << 3
                                                     << open + QStringList { "0e 00128", "85 00000", "85 00001", "84 00000", "0e 00002" } << QByteArray();
        QTest::newRow("no limit, nothing: cleared all the same") << QByteArray("nolimit") << QByteArray("LS") << 0
                                                                 << open + QStringList { "0e 00128", "84 00000", "0e 00002" } << QByteArray();
        QTest::newRow("by page, 5 records on 3 pages") << QByteArray("1024") << QByteArray("LB") << 5
                                                       << open + QStringList { "0e 00022", "0e 00003", "0e 00003", "0e 00003", "0e 00023", "0e 00002" }
                                                       << QByteArray("0220");
        QTest::newRow("by page, nothing: the page before the first") << QByteArray("1024") << QByteArray("LB") << 0
                                                                     << open + QStringList { "0e 00022", "0e 00023", "0e 00002" } << QByteArray("ff1f");
    }
    void packetsOfEachPath()
    {
        QFETCH(QByteArray, scaleClass);
        QFETCH(QByteArray, kind);
        QFETCH(int, records);
        QFETCH(QStringList, heads);
        QFETCH(QByteArray, markData);
        Shop shop({ { "127.0.0.2", 2, scaleClass.constData(), kind.constData(), records } });
        QVERIFY(shop.startScales());
        const CliRun run = runCli(shop.homeDir().path(), { QStringLiteral("upload-account"), QStringLiteral("--list"), QStringLiteral("shop.L32") });
        QVERIFY2(run.code == 0, qPrintable(run.out + run.err));
        // The heads are compared as a whole list, so one extra or missing packet fails the row.
        QCOMPARE(transcriptHeads(shop.transcript(2)), heads);
        // Checked against the program's output exactly as written, spelling included.
        QVERIFY(run.out.contains(QStringLiteral("Last uUpload Account time:")));
        if (!markData.isEmpty())
            QCOMPARE(transcriptLines(shop.transcript(2)).at(heads.size() - 2).mid(9, 4), markData);
        QCOMPARE(shop.stopAndCountUnread(), 0);
        // Exactly one database row per generated record, and none in the rows with no records.
        QCOMPARE(databaseLines(shop.home(QStringLiteral("DB/TESSRA.db"))).size(), records);
    }

    // tessra-cli killed with SIGKILL after N packets have reached the scales, then run again until
    // it ends well: every sale once in the database, once in the files of the runs that finished,
    // nothing left unread. With a scale that refuses its first clear too.
    void killedAndRunAgain_data()
    {
        QTest::addColumn<int>("refusedClears");
        QTest::newRow("clears work") << 0;
        QTest::newRow("first clear refused") << 1;
    }
    void killedAndRunAgain()
    {
        QFETCH(int, refusedClears);
        // Two scales, one per path, with small record counts, so a complete run takes some tens of
        // packets.
        const QList<ShopScale> scales { { "127.0.0.2", 2, "nolimit", "LS", 41 }, { "127.0.0.3", 3, "1024", "LB", 37 } };
        int fullRun = 0;
        {
            Shop shop(scales, refusedClears);
            QVERIFY(shop.startScales());
            // Up to three tries, since a refused clear can end a run with a nonzero code;
            // packets() adds up the packets of all tries.
            for (int runs = 0; runs < 3; ++runs) {
                if (runCli(shop.homeDir().path(), { QStringLiteral("upload-account"), QStringLiteral("--list"), QStringLiteral("shop.L32") }).code == 0)
                    break;
            }
            fullRun = shop.packets();
        }
        // Above 40 packets each point moves killAfter by about two packets, so no two points
        // coincide; for example fullRun 42 gives 2, 4, … 40.
        QVERIFY(fullRun > 40);
        constexpr int Points = 20;
        for (int point = 1; point <= Points; ++point) {
            // Integer division; since point never exceeds 20, killAfter always stays below
            // fullRun.
            const int killAfter = point * fullRun / (Points + 1);
            Shop shop(scales, refusedClears);
            QVERIFY(shop.startScales());
            // Started directly instead of through runCli, so the test can watch the packets while
            // it runs and kill it.
            QProcess upload;
            upload.start(QStringLiteral(TESSRA_CLI_PATH), shop.uploadArguments());
            QVERIFY(upload.waitForStarted(10000));
            QDeadlineTimer deadline(120000);
            // Polls every 2 ms until the program exits by itself, the scales have accepted
            // killAfter packets, or two minutes pass, so it may already have finished before the
            // kill.
            while (upload.state() != QProcess::NotRunning && shop.packets() < killAfter && !deadline.hasExpired())
                upload.waitForFinished(2);
            upload.kill();
            upload.waitForFinished(10000);

            // The killed run's files count when it got as far as handing its sales over.
            QList<QByteArray> delivered;
            // While the outbox still holds rows, the killed run's salelist.txt is left out, and
            // the reruns must deliver those sales for the final comparison to pass.
            if (nothingPending(shop.home(QStringLiteral("DB/TESSRA.db"))))
                delivered += fileLines(shop.home(QStringLiteral("salelist.txt")));
            int runs = 0;
            CliRun again;
            // A rerun may end with 1, for example while a scale refuses its clear; any other code
            // fails at once. At most four reruns are made.
            do {
                again = runCli(shop.homeDir().path(), { QStringLiteral("upload-account"), QStringLiteral("--list"), QStringLiteral("shop.L32") });
                QVERIFY2(again.code == 0 || again.code == 1, qPrintable(again.out + again.err));
                // The file is read after every rerun and all reads are added up; the sorted
                // comparison below then needs each sale in exactly one of them.
                delivered += fileLines(shop.home(QStringLiteral("salelist.txt")));
            } while (again.code != 0 && ++runs < 4);
            QVERIFY2(again.code == 0, qPrintable(QStringLiteral("point %1: %2").arg(point).arg(again.out)));
            QCOMPARE(shop.stopAndCountUnread(), 0);
            QCOMPARE(sorted(databaseLines(shop.home(QStringLiteral("DB/TESSRA.db")))), sorted(shop.expected()));
            QCOMPARE(sorted(delivered), sorted(shop.expected()));
        }
    }
};

QTEST_GUILESS_MAIN(TestUploadAccount)
#include "tst_uploadaccount.moc"
