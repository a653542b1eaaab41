// "Update price" of 1,000 PLUs through tessra-cli to 32 scales of one tessra-scale-sim fleet whose
// scales hold every reply back 5 ms, against the same update to one scale alone, measured in the
// same run. The price file is read and merged into its main file once per run, and the scales are
// served in as many sessions as there are scales, so 32 scales should take about the time of one
// (goal: at most 1.5 times). The 5 ms delay dominates every round trip, so the figures are taken
// unpinned. Prints figures only; never fails on time (exit 1 when a run did not end as it should).
//
// usage: bench_update_price [N]   (scales in the fleet run; default 32)

#include "BenchCommon.h"
#include "scalelist/ScaleListFile.h"
#include "scalelist/TFerrumMachine.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <optional>
#include <vector>

namespace {

constexpr int PluCount = 1000;
constexpr int DelayMs = 5;
constexpr int DefaultScales = 32;
constexpr int Rounds = 3;

QString address(int host)
{
    return QStringLiteral("127.0.41.%1").arg(host + 2);
}

QByteArray priceFile()
{
    QByteArray text;
    for (int i = 1; i <= PluCount; ++i)
        text += QByteArray::number(i) + "\tArticle " + QByteArray::number(i) + '\t' + QByteArray::number(i) + '\t'
            + QByteArray::number(2000000 + i) + "\t7\t" + QByteArray::number(150 + i) + "\t4\t21\t0\t0\t0\t0\t0\t0\t0\t0\t64\t0\t0\r\n";
    return text;
}

QByteArray listOf(int scales)
{
    QByteArray list;
    for (int row = 1; row <= scales; ++row) {
        TFerrumMachine machine;
        machine.Columns.setCell(ScaleListLayout::ColSelectionMark, "Y");
        machine.Columns.setCell(ScaleListLayout::ColLabelScale, "LS-" + QByteArray::number(row));
        machine.Columns.setCell(ScaleListLayout::ColAddress, address(row - 1).toLatin1());
        machine.Columns.setCell(ScaleListLayout::ColUpdateFile, row == 1 ? "prices.TXU" : "");
        machine.RowNo = QByteArray::number(row);
        list += ScaleListFile::formatLine(machine);
    }
    return list;
}

bool write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The wall time of one update-price run to the first scales of the fleet; nothing when it did not
// end with every scale "O".
std::optional<double> updatePrices(const QString& home, int scales)
{
    if (!write(home + QStringLiteral("/bench.L32"), listOf(scales)))
        return std::nullopt;
    QProcess cli;
    QElapsedTimer timer;
    timer.start();
    cli.start(QStringLiteral(TESSRA_CLI_PATH), { QStringLiteral("--home"), home, QStringLiteral("--quiet"), QStringLiteral("update-price"), QStringLiteral("--list"),
                                                 QStringLiteral("bench.L32"), QStringLiteral("--sessions"), QString::number(scales) });
    const bool finished = cli.waitForFinished(-1);
    const double wall = timer.nsecsElapsed() / 1e9;
    const QByteArray report = cli.readAllStandardOutput();
    if (!finished || cli.exitCode() != 0) {
        std::printf("tessra-cli update-price to %d scales did not end with every scale done:\n%s%s\n", scales, report.constData(),
                    cli.readAllStandardError().constData());
        return std::nullopt;
    }
    return wall;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int scales = argc > 1 ? QByteArray(argv[1]).toInt() : DefaultScales;
    if (scales < 1 || scales > 98) {
        std::fprintf(stderr, "usage: bench_update_price [N]   (1 to 98 scales)\n");
        return 2;
    }
    QTemporaryDir home;
    if (!write(home.filePath(QStringLiteral("SYSTEM.CFG")), "[Comm]\r\nRetry delay=1000\r\n[Language]\r\nCode=ENGLISH\r\nArea=ENGLISH\r\n")
        || !write(home.filePath(QStringLiteral("prices.TXU")), priceFile())) {
        std::fprintf(stderr, "could not prepare the home folder %s\n", qPrintable(home.path()));
        return 1;
    }
    QProcess fleet;
    fleet.start(QStringLiteral(TESSRA_SIM_PATH), { QStringLiteral("--fleet"), address(0) + QLatin1Char('-') + address(scales - 1), QStringLiteral("--class"),
                                                   QStringLiteral("5120"), QStringLiteral("--kind"), QStringLiteral("LB"), QStringLiteral("--delay"),
                                                   QString::number(DelayMs) });
    QByteArray ready;
    while (!ready.contains("ready")) {
        if (!fleet.waitForReadyRead(10000)) {
            std::fprintf(stderr, "the simulated fleet did not start: %s\n", fleet.readAllStandardError().constData());
            return 1;
        }
        ready += fleet.readAllStandardOutput();
    }

    std::vector<double> one;
    std::vector<double> many;
    bool ok = true;
    for (int round = 0; round < Rounds && ok; ++round) {
        const std::optional<double> alone = updatePrices(home.path(), 1);
        const std::optional<double> fleetRun = updatePrices(home.path(), scales);
        ok = alone && fleetRun;
        if (ok) {
            one.push_back(*alone);
            many.push_back(*fleetRun);
        }
    }
    fleet.terminate();
    fleet.waitForFinished(10000);
    if (!ok)
        return 1;
    const double oneScale = BenchCommon::median(one);
    const double allScales = BenchCommon::median(many);
    std::printf("price update of %d PLUs, scales hold every reply %d ms\n", PluCount, DelayMs);
    std::printf("update-price to %2d scales: %.2fs, one scale alone %.2fs (medians of %d) | ratio %.2f (goal 1.5)\n", scales, allScales, oneScale,
                Rounds, allScales / oneScale);
    return 0;
}
