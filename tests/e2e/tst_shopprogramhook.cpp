/*
 * A data-driven test runs update-price once with App2 naming a shell script and once naming a
 * program that does not exist, against one simulated UDP scale. Both the script's output and the
 * starting prices.TXP come from priceLine and differ only in price, 777 from the script and 100
 * beforehand. That lets each row check which price ended up in prices.TXP.
 */
#include "CliProcess.h"
#include "ScaleListLine.h"
#include "SimProcess.h"
#include "TempHome.h"

#include <QFile>
#include <QTest>

// "tessra-cli update-price" with the shop's program switched on in SYSTEM.CFG: the program (App2)
// runs before any scale is visited and the prices it writes are the ones sent and merged; a
// program that cannot be started ends the run before a scale is touched.
namespace {

// A tab-separated price line with the LF code in the first and third fields and the price in the
// sixth.
QByteArray priceLine(int lfCode, int price)
{
    return QByteArray::number(lfCode) + "\tItem\t" + QByteArray::number(lfCode) + "\t0\t7\t" + QByteArray::number(price)
        + "\t4\t21\t0\t0\t0\t0\t0\t0\t0\t0\t64\t0\t0\r\n";
}

} // namespace

class TestShopProgramHook : public QObject
{
    Q_OBJECT

private slots:
    void theShopsProgramMakesThePrices_data()
    {
        QTest::addColumn<bool>("startable");
        QTest::newRow("the program writes the price file") << true;
        QTest::newRow("a program that cannot start") << false;
    }
    void theShopsProgramMakesThePrices()
    {
        QFETCH(bool, startable);
        TempHome home;
        const QString program = home.file(QStringLiteral("make-prices.sh"));
        // Tabs and CRLF are turned into printf escapes so the script writes them back as real
        // characters into prices.TXU beside itself, the file the scale row names as its update
        // file.
        home.write(QStringLiteral("make-prices.sh"), "#!/bin/sh\nprintf '" + priceLine(5, 777).replace("\t", "\\t").replace("\r\n", "\\r\\n")
                                                         + "' > \"$(dirname \"$0\")/prices.TXU\"\n");
        // The owner execute bit lets the script be started as a program.
        QFile::setPermissions(program, QFile::permissions(program) | QFile::ExeOwner);
        home.write(QStringLiteral("SYSTEM.CFG"), "[Language]\r\nCode=English\r\n[External Program]\r\nStart=1\r\nApp2="
                                                     + (startable ? program.toUtf8() : QByteArray("no-such-program-here")) + "\r\n");
        home.write(QStringLiteral("prices.TXP"), priceLine(5, 100));
        home.write(QStringLiteral("shop.L32"), scaleListLine(1, { .selectionMark = "Y", .address = "127.0.6.2", .updateFile = "prices.TXU" }));
        const std::unique_ptr<SimProcess> scale = SimProcess::udpScale("127.0.6.2", 5601, "1024", "LB");
        // udpScale gives null when the simulator could not be started.
        QVERIFY(scale);

        const CliRun run = runCli(home.path(), { QStringLiteral("update-price"), QStringLiteral("--list"), QStringLiteral("shop.L32") });
        if (startable) {
            QVERIFY2(run.code == 0, qPrintable(run.out + run.err));
            QVERIFY(home.read(QStringLiteral("prices.TXP")).contains("\t777\t"));
        } else {
            QVERIFY(run.code != 0);
            QVERIFY2(run.out.contains(QStringLiteral("no-such-program-here")), qPrintable(run.out + run.err));
            // No "O" for row 1 shows the scale was never reported done, and the price file still
            // holds 100.
            QVERIFY(!run.err.contains(QStringLiteral("row 1 (127.0.6.2): O")));
            QVERIFY(home.read(QStringLiteral("prices.TXP")).contains("\t100\t"));
        }
    }
};

QTEST_GUILESS_MAIN(TestShopProgramHook)
#include "tst_shopprogramhook.moc"
