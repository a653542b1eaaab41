/*
 * A single data-driven test writes a SYSTEM.CFG whose FilterPLUChk flag follows the row, a grid
 * file shop.TXP holding only PLU 1 and a per-scale file holding only PLU 7, then starts one
 * simulated scale on UDP with its own state directory. It runs download-plu against a one-row list
 * and reads back the PLU table the simulator saved. Because the two files carry different PLU
 * numbers, the key set of that table alone shows which file was sent.
 */
#include "CliProcess.h"
#include "ScaleListLine.h"
#include "SimProcess.h"
#include "SimRecords.h"
#include "TempHome.h"

#include "scalelist/TFerrumMachine.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

// tessra-cli takes a scale's files as the desktop program does: with SYSTEM.CFG [TESSRA]
// FilterPLUChk on, "Download PLU" sends the scale's own file (DPLU and its address in the
// program folder), not the PLU file the grid names.
namespace {

const QByteArray Address = "127.0.93.2";

QByteArray txpLine(int lfCode, const QByteArray& name)
{
    // The PLU number and the LF code are both lfCode, and every other numeric field is fixed, so
    // two lines differ only in number and name.
    return QByteArray::number(lfCode) + "\t" + name + "\t" + QByteArray::number(lfCode) + "\t" + QByteArray::number(2000 + lfCode)
        + "\t7\t100\t4\t21\t0\t0\t0\t0\t0\t0\t0\t0\t64\t0\t0\r\n";
}

} // namespace

class TestPerScaleFiles : public QObject
{
    Q_OBJECT
private slots:
    void downloadTakesTheFileTheSettingsSay_data()
    {
        QTest::addColumn<bool>("perScale");
        QTest::addColumn<int>("expected");
        // FilterPLUChk=0: the scale must end with PLU 1, the only line in shop.TXP.
        QTest::newRow("the grid's file") << false << 1;
        QTest::newRow("the scale's own file") << true << 7;
    }
    void downloadTakesTheFileTheSettingsSay()
    {
        QFETCH(bool, perScale);
        QFETCH(int, expected);
        TempHome home;
        home.write(QStringLiteral("SYSTEM.CFG"), "[Comm]\r\nRetry delay=1000\r\n[Language]\r\nCode=ENGLISH\r\nArea=ENGLISH\r\n[TESSRA]\r\nFilterPLUChk="
                                                     + QByteArray(perScale ? "1" : "0") + "\r\n");
        home.write(QStringLiteral("shop.TXP"), txpLine(1, "Grid"));
        // The per-scale file name comes from the production helper, built from the folder, the
        // "DPLU" prefix and the scale's address. Only its file-name part is written into the home
        // folder, so the test follows whatever name that helper makes.
        const QString own = TFerrumMachine::perScaleFileName(home.path(), "DPLU", Address);
        home.write(QFileInfo(own).fileName(), txpLine(7, "Own"));
        home.write(QStringLiteral("shop.L32"),
                   scaleListLine(1, { .department = "Shop", .selectionMark = "Y", .labelScale = "LS", .address = Address, .pluFile = "shop.TXP" }));
        QTemporaryDir state;
        // The simulator listens on the same address that the list row names, so the CLI reaches it
        // through the list.
        SimProcess scale({ QStringLiteral("--udp"), QString::fromLatin1(Address + ":5001"), QStringLiteral("--serial-no"), QStringLiteral("9302"),
                           QStringLiteral("--class"), QStringLiteral("1024"), QStringLiteral("--kind"), QStringLiteral("LB"), QStringLiteral("--state"),
                           state.path() });
        QVERIFY(scale.start());
        const CliRun run = runCli(home.path(), { QStringLiteral("download-plu"), QStringLiteral("--list"), QStringLiteral("shop.L32") });
        // The simulator is stopped before run.code is checked, so the saved table is read only
        // after it has ended.
        QCOMPARE(scale.stop(), 0);
        QVERIFY2(run.code == 0, qPrintable(run.out + run.err));
        // The whole key list is compared: exactly one PLU must arrive, 7 with the flag on and 1
        // with it off, and having both would fail.
        QCOMPARE(savedPluTable(state.path()).keys(), QList<int> { expected });
    }
};

QTEST_GUILESS_MAIN(TestPerScaleFiles)
#include "tst_perscalefiles.moc"
