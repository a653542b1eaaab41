// The PLU pass on a full no-limit scale: a 65,535-line ".TXP" file converted to ".PLU" and built
// into PLU.USR (and the other images of the pass), against one awk pass summing a column of the
// same file, measured in the same run. Prints both times and their ratio; never fails on time.
#include "BenchCommon.h"
#include "images/ImageSettings.h"
#include "images/ImageTarget.h"
#include "images/PluFile.h"
#include "images/PluImageBuilder.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kLines = 65535;
constexpr int kRounds = 7;

QByteArray txpFile()
{
    QByteArray text;
    text.reserve(kLines * 90);
    for (int i = 1; i <= kLines; ++i) {
        text += QByteArray::number(i % 100) + "\tArticle number " + QByteArray::number(i) + '\t' + QByteArray::number(i)
            + '\t' + QByteArray::number(2000000 + i) + "\t7\t" + QByteArray::number(100 + i % 9000) + "\t4\t21\t0.125\t"
            + QByteArray::number(i % 30) + "\t0\t0\t0\t" + QByteArray::number(i % 197) + "\t0\t0\t64\t0\t0\r\n";
    }
    return text;
}

double best(const std::vector<double>& values)
{
    return *std::min_element(values.begin(), values.end());
}

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir home;
    const QString txp = home.filePath(QStringLiteral("bench.TXP"));
    {
        QFile file(txp);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        file.write(txpFile());
    }
    ImageSettings settings;
    settings.programFolder = home.path() + QLatin1Char('/');
    ImageTarget target;
    target.pluClass = PluClass::NoLimit;

    std::vector<double> awkTimes;
    std::vector<double> buildTimes;
    std::vector<double> convertTimes;
    QByteArray awkSum;
    for (int round = 0; round < kRounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        QProcess awk;
        awk.start(QStringLiteral("awk"), { QStringLiteral("-F\t"), QStringLiteral("{s+=$6} END{print s}"), txp });
        if (!awk.waitForFinished(60000) || awk.exitCode() != 0) {
            std::fprintf(stderr, "awk did not run\n");
            return 1;
        }
        awkTimes.push_back(timer.nsecsElapsed() / 1e6);
        awkSum = awk.readAllStandardOutput().trimmed();

        timer.restart();
        const QString plu = PluFile::convertText(txp, settings, target);
        convertTimes.push_back(timer.nsecsElapsed() / 1e6);
        if (!PluImageBuilder(settings, target).build(plu))
            return 1;
        buildTimes.push_back(timer.nsecsElapsed() / 1e6);
    }
    const qint64 imageSize = QFile(home.filePath(QStringLiteral("PLU.USR"))).size();
    // Best of the rounds for the ratio: on a shared machine the slowest rounds measure the neighbours.
    std::printf("PLU build of %d lines (no-limit scale): PLU.USR %lld bytes, %d rounds\n", kLines,
                static_cast<long long>(imageSize), kRounds);
    std::printf("                                   best      median\n");
    std::printf("awk column sum (%s): %8.1f ms %8.1f ms\n", awkSum.constData(), best(awkTimes), BenchCommon::median(awkTimes));
    std::printf(".TXP -> .PLU -> PLU.USR:    %8.1f ms %8.1f ms\n", best(buildTimes), BenchCommon::median(buildTimes));
    std::printf("  of which .TXP -> .PLU:    %8.1f ms %8.1f ms\n", best(convertTimes), BenchCommon::median(convertTimes));
    std::printf("ratio build / awk (best):   %8.2f (goal: within 3)\n", best(buildTimes) / best(awkTimes));
    return 0;
}
