/*
 * Tests the simulator's sale account preparation: generated records are checked by decoding them
 * as the PC does, and starting accounts and security log pages are checked for where they come
 * from. The order of precedence is saved state first, then the file named on the command line,
 * with generated records appended after the file's. Bad files, missing files and oversized
 * accounts must make preparation fail with a message naming the cause.
 */
#include "ScaleDevice.h"
#include "SimOptions.h"
#include "SimSales.h"
#include "StateDirectory.h"
#include "TestFiles.h"

#include "images/WeightUnits.h"
#include "sales/AccountTime.h"
#include "sales/SaleRecord.h"

#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace {

// Scale used by most tests: serial number 7, class nolimit and kind LS, the same values parse()
// passes on its command line.
ScaleConfig noLimitScale()
{
    ScaleConfig c;
    c.serialNo = 7;
    c.pluClass = ScaleConfig::PluClass::NoLimit;
    c.kind = "LS";
    return c;
}

// The options in extra come after the fixed ones, and the 1024 row in badAccounts relies on its
// later --class and --kind taking effect over nolimit and LS.
std::optional<SimOptions> parse(const QStringList& extra, QString* error)
{
    // Cleared first so a message left by an earlier failing call cannot pass a later contains()
    // check.
    error->clear();
    return SimOptions::parse(QStringList { "sim", "--udp", "127.0.0.2", "--serial-no", "7", "--class", "nolimit", "--kind", "LS" } + extra, error);
}

} // namespace

class TestSimSales : public QObject
{
    Q_OBJECT
private slots:
    // Generated records read as the PC reads them: sales of today, in time order, with totals that
    // follow from price and weight or count.
    void generatedRecordsAreSales()
    {
        // A fixed date keeps the day-of-month check below independent of when the test runs.
        const QDate today(2024, 5, 17);
        const QList<QByteArray> records = SimSales::generate(500, 3, noLimitScale(), today);
        QCOMPARE(records.size(), 500);
        QSet<int> units;
        QSet<QByteArray> names;
        double previous = 0;
        for (const QByteArray& record : records) {
            QCOMPARE(record.size(), 128);
            const TNewAccount a = SaleRecord::decode(record, AccountLayout::Standard, {});
            QVERIFY(SaleRecord::isTaken(a, AccountLayout::Standard));
            QCOMPARE(AccountTime::split(a.saletime).day, 17);
            // Sale times must never decrease; previous starts at 0 so the first record always
            // passes.
            QVERIFY(a.saletime >= previous);
            previous = a.saletime;
            QVERIFY(a.Clerk == 1 || a.Clerk == 2);
            // Pieces units multiply by quantity; units 2 and 3 divide the weight by 10 or 100, so
            // price 3.5 with weight 12 in unit 2 gives 3.5 * 12 / 10 = 4.2; other units multiply
            // by weight directly.
            const double expected = a.WeightUnit >= WeightUnits::PiecesGram ? a.UnitPrice * a.quantity
                : a.WeightUnit == 2 || a.WeightUnit == 3 ? a.UnitPrice * a.Weight / (a.WeightUnit == 2 ? 10 : 100)
                                                         : a.UnitPrice * a.Weight;
            // A total rounded to two decimals differs from the exact product by at most 0.005, and
            // 1e-9 absorbs floating point error in that bound.
            QVERIFY2(std::fabs(a.TotalPrice - expected) <= 0.005 + 1e-9, qPrintable(QString::number(a.TotalPrice)));
            units.insert(a.WeightUnit);
            names.insert(a.PluName);
        }
        // At least 5 units and 10 names across 500 records, so generation is not stuck on one
        // article.
        QVERIFY(units.size() >= 5);
        QVERIFY(names.size() >= 10);
        // Same second argument gives identical records; a different one must give different
        // records.
        QCOMPARE(SimSales::generate(500, 3, noLimitScale(), today), records);
        QVERIFY(SimSales::generate(500, 4, noLimitScale(), today) != records);
    }

    void namesFitTheScale()
    {
        ScaleConfig narrow = noLimitScale();
        narrow.nameWidth = 6;
        for (const QByteArray& record : SimSales::generate(50, 1, narrow, QDate(2024, 1, 1))) {
            // With a name width of 6 the name fills bytes 32 to 37 without a NUL, and every byte
            // from 38 to the end of the 128-byte record stays zero.
            QCOMPARE(record.mid(38), QByteArray(90, '\0'));
            QVERIFY(!record.mid(32, 6).contains('\0'));
        }
    }

    // The account a scale starts with: the state's, else the file's, then generated records.
    void startingAccount()
    {
        QTemporaryDir dir;
        // Two whole records with distinct fill bytes, so their position in the prepared account
        // can be checked.
        QVERIFY(writeFile(dir.filePath(QStringLiteral("sales.raw")), QByteArray(128, '\x11') + QByteArray(128, '\x22')));
        QString error;
        std::optional<SimOptions> options = parse({ "--sales", dir.filePath(QStringLiteral("sales.raw")), "--make-sales", "3" }, &error);
        QVERIFY2(options, qPrintable(error));
        ScaleData data;
        QVERIFY2(SimSales::prepare(*options, options->config, dir.filePath(QStringLiteral("state")), data, &error), qPrintable(error));
        // No state exists yet, so the account is the file's 2 records followed by 3 generated
        // ones, with the file's second record at index 1.
        QCOMPARE(data.sales.size(), 5);
        QCOMPARE(data.sales.at(1), QByteArray(128, '\x22'));

        ScaleData left;
        left.sales = { QByteArray(128, '\x33') };
        QVERIFY(StateDirectory::save(dir.filePath(QStringLiteral("state")), left, &error));
        ScaleData restarted;
        QVERIFY(StateDirectory::load(dir.filePath(QStringLiteral("state")), restarted, &error));
        // With state saved, the same options are prepared again, and the state's single record
        // must win over both the file and --make-sales.
        QVERIFY(SimSales::prepare(*options, options->config, dir.filePath(QStringLiteral("state")), restarted, &error));
        QCOMPARE(restarted.sales, left.sales);
    }

    void badAccounts_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("message");
        QTest::newRow("not whole records") << QStringList { "--sales", "FILE" } << QByteArray(200, '\0') << QStringLiteral("200 bytes");
        QTest::newRow("more than a 1024 scale holds") << QStringList { "--class", "1024", "--kind", "LB", "--make-sales", "2049" } << QByteArray()
                                                      << QStringLiteral("2049 sale records do not fit the scale's account of 2048");
        QTest::newRow("missing file") << QStringList { "--sales", "NONE" } << QByteArray() << QStringLiteral("--sales");
    }
    void badAccounts()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, file);
        QFETCH(QString, message);
        QTemporaryDir dir;
        QVERIFY(writeFile(dir.filePath(QStringLiteral("FILE")), file));
        // Data rows cannot know the temporary directory, so FILE and NONE are placeholders
        // replaced here with real paths.
        arguments.replaceInStrings(QStringLiteral("FILE"), dir.filePath(QStringLiteral("FILE")));
        arguments.replaceInStrings(QStringLiteral("NONE"), dir.filePath(QStringLiteral("none")));
        QString error;
        const std::optional<SimOptions> options = parse(arguments, &error);
        QVERIFY2(options, qPrintable(error));
        ScaleData data;
        // An empty state path leaves only the options to build the account from, so their errors
        // surface.
        QVERIFY(!SimSales::prepare(*options, options->config, QString(), data, &error));
        QVERIFY2(error.contains(message), qPrintable(error));
    }

    // The security log page a scale starts with: the state's, else the file's, else an empty log.
    void startingSecurityLog()
    {
        QTemporaryDir dir;
        QByteArray page(256, '\xFF');
        page[103] = static_cast<char>(0xA1);
        QVERIFY(writeFile(dir.filePath(QStringLiteral("log.page")), page));
        QString error;
        ScaleData fresh;
        QVERIFY(SimSales::prepareSecurityLog(*parse({}, &error), QString(), fresh, &error));
        // With no file and no state, a fresh log is made; byte 103 of it is 0xA0, unlike the 0xA1
        // written into the file's page.
        QCOMPARE(static_cast<quint8>(fresh.securityLog.at(103)), 0xA0);

        const std::optional<SimOptions> options = parse({ "--security-log", dir.filePath(QStringLiteral("log.page")) }, &error);
        QVERIFY2(options, qPrintable(error));
        ScaleData data;
        QVERIFY2(SimSales::prepareSecurityLog(*options, dir.filePath(QStringLiteral("state")), data, &error), qPrintable(error));
        QCOMPARE(data.securityLog, page);

        ScaleData left;
        // The saved log differs from the file's page at byte 103, so the comparison below shows
        // which source was taken.
        left.securityLog[103] = static_cast<char>(0xA0);
        QVERIFY(StateDirectory::save(dir.filePath(QStringLiteral("state")), left, &error));
        ScaleData restarted;
        QVERIFY(StateDirectory::load(dir.filePath(QStringLiteral("state")), restarted, &error));
        QVERIFY(SimSales::prepareSecurityLog(*options, dir.filePath(QStringLiteral("state")), restarted, &error));
        QCOMPARE(restarted.securityLog, left.securityLog);

        // Pages one byte short or long are both refused.
        for (const QByteArray& wrong : { QByteArray(255, '\0'), QByteArray(257, '\0') }) {
            QVERIFY(writeFile(dir.filePath(QStringLiteral("log.page")), wrong));
            QVERIFY(!SimSales::prepareSecurityLog(*options, QString(), data, &error));
            QVERIFY2(error.contains(QStringLiteral("not a page of 256 bytes")), qPrintable(error));
        }
        const std::optional<SimOptions> missing = parse({ "--security-log", dir.filePath(QStringLiteral("none")) }, &error);
        // A missing file is reported with the option name at the start of the message.
        QVERIFY(!SimSales::prepareSecurityLog(*missing, QString(), data, &error));
        QVERIFY2(error.startsWith(QStringLiteral("--security-log")), qPrintable(error));
    }

    void options()
    {
        QString error;
        const std::optional<SimOptions> refusing = parse({ "--refuse-clear", "2" }, &error);
        QVERIFY(refusing);
        QCOMPARE(refusing->config.refusedClears, 2);
        QVERIFY(!parse({ "--make-sales", "-1" }, &error));
        QVERIFY(error.contains(QStringLiteral("--make-sales")));
        // A count that is not a number is refused as well as a negative one.
        QVERIFY(!parse({ "--make-sales", "many" }, &error));
    }
};

QTEST_GUILESS_MAIN(TestSimSales)
#include "tst_simsales.moc"
