// The PLU import on a full no-limit list: a 65,535-line comma-separated foreign file checked and
// converted into ".TXP" lines, against an awk program that makes the same lines from the same
// file (price × 100, unit text to unit number, the 19 columns), measured in the same run. Prints
// both times and their ratio; never fails on time.
#include "BenchCommon.h"
#include "import/ImportSettings.h"
#include "import/PluTextCheck.h"
#include "import/PluTextConvert.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kLines = 65535;
constexpr int kRounds = 7;

QByteArray foreignFile()
{
    QByteArray text;
    text.reserve(kLines * 48);
    const char* units[] = { "kg", "g", "PCS(g)", "lb" };
    for (int i = 1; i <= kLines; ++i) {
        text += "0,Article number " + QByteArray::number(i) + ',' + QByteArray::number(i) + ',' + QByteArray::number(2000000 + i)
            + ",," + QByteArray::number(i % 9000) + '.' + QByteArray::number(10 + i % 90) + ',' + units[i % 4] + "\r\n";
    }
    return text;
}

// The same conversion written in awk: the reference a plain text tool sets.
const char* const kAwkProgram =
    "BEGIN { FS = \",\"; RS = \"\\r\\n\"; n[\"50g\"] = 0; n[\"g\"] = 1; n[\"kg\"] = 4; n[\"lb\"] = 6; n[\"pcs(g)\"] = 9 }\n"
    "{ u = tolower($7); unit = (u in n) ? n[u] : 4;\n"
    "  f = (unit == 4 || unit == 6 || unit == 10 || unit == 12) ? \"%6.3f\" : (unit == 5 || unit == 11) ? \"%6.1f\" : \"%6.0f\";\n"
    "  w = sprintf(f, 0);\n"
    "  printf \"%d\\t%s\\t%d\\t%s\\t%d\\t%d\\t%x\\t%d\\t%s\\t%d\\t%d\\t%s\\t%d\\t%d\\t%d\\t%d\\t%d\\t%.4f\\t%d\\r\\n\",\n"
    "         0, substr($2, 1, 36), $3, substr($4, 1, 10), 0, int($6 * 100 + 0.0000001), unit, 0, w, 0, 0, w, 0, 0, 0, 0, 0, 0, 0 }\n";

double best(const std::vector<double>& values)
{
    return *std::min_element(values.begin(), values.end());
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    const QString foreign = home.filePath(QStringLiteral("supplier.txt"));
    const QString converted = home.filePath(QStringLiteral("supplier.TXP"));
    const QString awkOut = home.filePath(QStringLiteral("awk.TXP"));
    {
        QFile file(foreign);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        file.write(foreignFile());
    }
    ImportSettings settings;
    settings.workDirectory = home.path() + QLatin1Char('/');

    std::vector<double> awkTimes;
    std::vector<double> checkTimes;
    std::vector<double> convertTimes;
    for (int round = 0; round < kRounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        QProcess awk;
        awk.setStandardOutputFile(awkOut);
        awk.start(QStringLiteral("awk"), { QString::fromLatin1(kAwkProgram), foreign });
        if (!awk.waitForFinished(60000) || awk.exitCode() != 0) {
            std::fprintf(stderr, "awk did not run\n");
            return 1;
        }
        awkTimes.push_back(timer.nsecsElapsed() / 1e6);

        timer.restart();
        const ImportResult checked = CheckPluText(foreign, settings);
        checkTimes.push_back(timer.nsecsElapsed() / 1e6);
        timer.restart();
        const ImportResult result = convertPluTextTo(foreign, converted, settings);
        convertTimes.push_back(timer.nsecsElapsed() / 1e6);
        if (!checked.ok() || !result.ok() || result.lines != kLines) {
            std::fprintf(stderr, "the import failed\n");
            return 1;
        }
    }
    const bool same = QFile(awkOut).size() > 0 && [&] {
        QFile a(awkOut);
        QFile b(converted);
        return a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly) && a.readAll() == b.readAll();
    }();
    // Best of the rounds for the ratio: on a shared machine the slowest rounds measure the neighbours.
    std::printf("PLU import of %d foreign lines, %d rounds (awk output %s the import's)\n", kLines, kRounds,
                same ? "equal to" : "DIFFERENT from");
    std::printf("                              best      median\n");
    std::printf("awk conversion:         %8.1f ms %8.1f ms\n", best(awkTimes), BenchCommon::median(awkTimes));
    std::printf("check:                  %8.1f ms %8.1f ms\n", best(checkTimes), BenchCommon::median(checkTimes));
    std::printf("conversion:             %8.1f ms %8.1f ms\n", best(convertTimes), BenchCommon::median(convertTimes));
    std::printf("ratio conversion / awk (best): %5.2f (goal: within 2)\n", best(convertTimes) / best(awkTimes));
    std::printf("ratio check + conversion / awk: %5.2f\n", (best(checkTimes) + best(convertTimes)) / best(awkTimes));
    return 0;
}
