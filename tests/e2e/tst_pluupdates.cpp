/*
 * A Shop owns two temporary folders: a home with settings, a 30-PLU shop.TXP and a four-row list,
 * and a state folder that outlives each simulator. Shop::run starts a fresh fleet over that same
 * state folder, runs one CLI command with one session per scale, stops the fleet and returns each
 * scale's saved PLU table. Successive calls therefore build on what earlier runs left on the
 * scales. The test chains download-plu, update-plu and update-price, comparing each step's tables
 * slot by slot with the step before.
 */
#include "CliProcess.h"
#include "ScaleListLine.h"
#include "SimProcess.h"
#include "SimRecords.h"
#include "TestFiles.h"

#include "images/Bcd.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

// "Download PLU", "Update PLU" and "Update price" through tessra-cli to a fleet of simulated
// scales of different classes served in parallel sessions: after each run every scale's PLU
// table (as its state directory shows it) holds exactly what the files say, and nothing else of
// it changed.
namespace {

constexpr int Scales = 4;
// Byte offset of the four-byte BCD unit price inside a saved PLU slot, used both to build and to
// check expected slots.
constexpr int PriceOffset = 43;

QByteArray txpLine(int lfCode, const QByteArray& name, int price)
{
    return QByteArray::number(lfCode) + "\t" + name + "\t" + QByteArray::number(lfCode) + "\t" + QByteArray::number(2000 + lfCode)
        + "\t7\t" + QByteArray::number(price) + "\t4\t21\t0\t0\t0\t0\t0\t0\t0\t0\t64\t0\t0\r\n";
}

QString address(int scale)
{
    return QStringLiteral("127.0.97.%1").arg(scale + 2);
}

class Shop
{
public:
    Shop()
    {
        writeFile(FHome.filePath(QStringLiteral("SYSTEM.CFG")),
                  "[Comm]\r\nRetry delay=1000\r\n[Language]\r\nCode=ENGLISH\r\nArea=ENGLISH\r\n");
        QByteArray shop;
        for (int i = 1; i <= 30; ++i)
            shop += txpLine(i, "Item " + QByteArray::number(i), 100 + i);
        writeFile(file("shop.TXP"), shop);
        QByteArray lines;
        for (int scale = 0; scale < Scales; ++scale) {
            // Only row 1 names shop.TXP and shop.TXU; rows 2 to 4 leave both cells empty, yet the
            // test expects every scale to end with the same tables.
            lines += scaleListLine(scale + 1, { .department = "Shop",
                                                .selectionMark = "Y",
                                                .labelScale = "LS",
                                                .address = address(scale).toLatin1(),
                                                .pluFile = scale == 0 ? "shop.TXP" : "",
                                                .updateFile = scale == 0 ? "shop.TXU" : "" });
        }
        writeFile(file("shop.L32"), lines);
    }

    QString file(const char* name) const { return FHome.filePath(QLatin1String(name)); }

    // Runs the command against the fleet (its state kept from run to run); the scales' PLU tables after it.
    QList<QMap<int, QByteArray>> run(const QString& command, CliRun& result)
    {
        // Scales default to class 1024 and kind LB. Scale 1 is class 5120, and scale 2 is no limit
        // and kind LS, so the same files reach three classes.
        SimProcess fleet({ QStringLiteral("--fleet"), address(0) + QLatin1Char('-') + address(Scales - 1), QStringLiteral("--class"),
                           QStringLiteral("1024"), QStringLiteral("--class"), QStringLiteral("5120@") + address(1), QStringLiteral("--class"),
                           QStringLiteral("nolimit@") + address(2), QStringLiteral("--kind"), QStringLiteral("LB"), QStringLiteral("--kind"),
                           QStringLiteral("LS@") + address(2), QStringLiteral("--state"), FState.path() });
        // On a failed start an empty list comes back, which fails the test's size check.
        if (!fleet.start())
            return {};
        result = runCli(FHome.path(), { command, QStringLiteral("--list"), file("shop.L32"), QStringLiteral("--sessions"), QString::number(Scales) });
        // The fleet's exit code is not checked here, and the tables are read only after it has
        // stopped.
        fleet.stop();
        QList<QMap<int, QByteArray>> tables;
        for (int scale = 0; scale < Scales; ++scale)
            tables.append(savedPluTable(QDir(FState.path()).filePath(address(scale))));
        return tables;
    }

private:
    QTemporaryDir FHome;
    QTemporaryDir FState;
};

QByteArray withPrice(QByteArray slot, int price)
{
    // The slot is taken by value, so the caller's copy stays as it was. For example,
    // withPrice(slot, 222) puts Bcd::encode(222, 4) over the four bytes at offset 43.
    return slot.replace(PriceOffset, 4, Bcd::encode(price, 4));
}

} // namespace

class TestPluUpdates : public QObject
{
    Q_OBJECT
private slots:
    void updatesReachEveryScaleAndChangeNothingElse()
    {
        Shop shop;
        CliRun result;
        const QList<QMap<int, QByteArray>> downloaded = shop.run(QStringLiteral("download-plu"), result);
        QVERIFY2(result.code == 0, qPrintable(result.out + result.err));
        QCOMPARE(downloaded.size(), Scales);
        for (const auto& table : downloaded) {
            QCOMPARE(table.size(), 30);
            // Every scale must hold the same 30 slots as scale 0, whatever its class.
            QCOMPARE(table, downloaded[0]);
        }

        // Two changed PLUs, a new one, an empty line and a line that names no PLU.
        writeFile(shop.file("shop.TXU"), txpLine(4, "Fresh 4", 444) + "\r\n" + "garbage line\r\n" + txpLine(17, "Fresh 17", 1717)
                      + txpLine(31, "New 31", 3131));
        const QList<QMap<int, QByteArray>> updated = shop.run(QStringLiteral("update-plu"), result);
        // The line left out makes the run fail, but every scale took the rest.
        QCOMPARE(result.code, 1);
        QVERIFY2(result.out.contains(QStringLiteral("shop.TXU:3:")) && result.out.contains(QStringLiteral("garbage line")), qPrintable(result.out));
        QCOMPARE(result.err.count(QStringLiteral("): O")), Scales);
        for (const auto& table : updated) {
            // 31 slots: the 30 downloaded ones plus the new PLU 31.
            QCOMPARE(table.size(), 31);
            QCOMPARE(table[4].left(7), QByteArray("Fresh 4"));
            QCOMPARE(table[17].mid(PriceOffset, 4), Bcd::encode(1717, 4));
            QCOMPARE(table[31].left(6), QByteArray("New 31"));
            for (auto it = downloaded[0].cbegin(); it != downloaded[0].cend(); ++it) {
                if (it.key() != 4 && it.key() != 17)
                    QCOMPARE(table[it.key()], it.value());
            }
        }

        // Update price changes only prices: the names "Ignored" must not reach any slot, while PLU
        // 2 gets 222 and PLU 31 gets 3.
        writeFile(shop.file("shop.TXU"), txpLine(2, "Ignored", 222) + txpLine(31, "Ignored", 3));
        const QList<QMap<int, QByteArray>> repriced = shop.run(QStringLiteral("update-price"), result);
        QVERIFY2(result.code == 0, qPrintable(result.out + result.err));
        for (int scale = 0; scale < Scales; ++scale) {
            QCOMPARE(repriced[scale].keys(), updated[scale].keys());
            for (auto it = updated[scale].cbegin(); it != updated[scale].cend(); ++it) {
                // -1 marks a PLU the file does not name, whose slot must stay byte for byte as
                // update-plu left it.
                const int price = it.key() == 2 ? 222 : it.key() == 31 ? 3 : -1;
                QCOMPARE(repriced[scale][it.key()], price < 0 ? it.value() : withPrice(it.value(), price));
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestPluUpdates)
#include "tst_pluupdates.moc"
