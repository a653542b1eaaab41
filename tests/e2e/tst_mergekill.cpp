#include "ScaleListLine.h"
#include "TempHome.h"
#include "TestImageSettings.h"
#include "TestPaths.h"

#include "images/UpdateFile.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTest>

// tessra-cli killed while "Update price" merges a price file into a main file of 65,535 PLUs:
// whenever the kill lands, the main file is the old one or the merged one, never a mix or a cut.
namespace {

constexpr int MainLines = 65535;
constexpr int Kills = 8;

QByteArray txpLine(int lfCode, int price)
{
    return QByteArray::number(lfCode % 100) + "\tArticle " + QByteArray::number(lfCode) + "\t" + QByteArray::number(lfCode) + "\t"
        + QByteArray::number(2000000 + lfCode) + "\t7\t" + QByteArray::number(price) + "\t4\t21\t0\t0\t0\t0\t0\t0\t0\t0\t64\t0\t0\r\n";
}

} // namespace

class TestMergeKill : public QObject
{
    Q_OBJECT
private slots:
    void theMainFileIsOldOrNew()
    {
        TempHome home;
        home.write("SYSTEM.CFG", "[Comm]\r\nRetry delay=50\r\n[Language]\r\nCode=ENGLISH\r\nArea=ENGLISH\r\n");
        // No scale answers at this address: the run merges, then fails to connect.
        home.write("shop.L32", scaleListLine(1, { .selectionMark = "Y", .address = "127.0.56.2", .updateFile = "shop.TXU" }));
        QByteArray main;
        for (int i = 1; i <= MainLines; ++i)
            main += txpLine(i, 100);
        QByteArray prices;
        for (int i = 1; i <= MainLines; i += 7)
            prices += txpLine(i, 555);
        home.write("shop.TXU", prices);

        // How long a whole run takes; the kills are spread over it, so some land while the main
        // file is read, some while it is merged and some while it is written.
        QElapsedTimer whole;
        home.write("shop.TXP", main);
        whole.start();
        QProcess full;
        full.start(QStringLiteral(TESSRA_CLI_PATH), { QStringLiteral("--home"), home.path(), QStringLiteral("update-price"), QStringLiteral("--list"),
                                                      home.file(QStringLiteral("shop.L32")) });
        QVERIFY(full.waitForFinished(120000));
        const qint64 runMs = whole.elapsed();
        // The merged file, as an uninterrupted run leaves it: every seventh price changed.
        const QByteArray merged = home.read(QStringLiteral("shop.TXP"));
        const UpdateFile::Content after = UpdateFile::parse(merged, QStringLiteral("shop.TXP"), englishImageSettings(home.path()));
        QCOMPARE(after.plus.size(), MainLines);
        QCOMPARE(after.plus[0].unitPrice, 555);
        QCOMPARE(after.plus[1].unitPrice, 100);
        QCOMPARE(after.plus[7].unitPrice, 555);

        for (int kill = 0; kill < Kills; ++kill) {
            home.write("shop.TXP", main);
            QProcess cli;
            cli.start(QStringLiteral(TESSRA_CLI_PATH), { QStringLiteral("--home"), home.path(), QStringLiteral("update-price"), QStringLiteral("--list"),
                                                         home.file(QStringLiteral("shop.L32")) });
            QVERIFY(cli.waitForStarted());
            cli.waitForFinished(int(runMs * (kill + 1) / (Kills + 1)));
            cli.kill();
            cli.waitForFinished();
            const QByteArray left = home.read(QStringLiteral("shop.TXP"));
            QVERIFY2(left == main || left == merged, qPrintable(QStringLiteral("kill %1: %2 bytes").arg(kill).arg(left.size())));
        }
    }
};

QTEST_GUILESS_MAIN(TestMergeKill)
#include "tst_mergekill.moc"
