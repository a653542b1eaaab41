// Many IP scales in one run: tessra-cli against one tessra-scale-sim fleet whose scales hold
// every reply back 5 ms, as a scale busy storing what it gets does.
//
// - "Download data" of 1,024 PLUs (PLU data only) to N scales of 1,024 PLUs (32 and 98 unless
//   other counts are given), against the same download to one scale alone, measured in the same
//   run: the ratio of the wall times, and the CPU time per scale of tessra-cli and of the
//   simulator beside those of the one scale. Scales served at once finish in about the time of
//   one; scales served one after another take N times as long.
// - The network test of 98 rows of which 10 are addresses that never answer, against the test
//   of one such row alone: a silent scale costs its retries ([Comm] "Retry delay", 7 tries), and
//   when silent scales are tried at once ten of them cost about what one does.
//
// When tessra-cli offers --sessions, each run gets as many sessions as it has scales (16 for the
// network test). The 5 ms delay dominates every round trip, so the figures are taken unpinned.
// Prints figures only; never fails on time (exit 1 when a run did not end as it should).
//
// usage: bench_sessions [N ...]   (1 to 98 scales per download; default 32 98)

#include "BenchCommon.h"
#include "scalelist/ScaleListFile.h"
#include "scalelist/TFerrumMachine.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

constexpr int PluCount = 1024;
constexpr int DelayMs = 5;
constexpr int NetworkRows = 98;
constexpr int SilentRows = 10;
constexpr int NetworkSessions = 16;
constexpr int FirstHost = 2;
// Hosts 2..99 answer (98 scales); the 10 after them drop every packet.
constexpr int AnsweringScales = 98;
constexpr int FirstSilentHost = FirstHost + AnsweringScales;
constexpr int ReferenceRounds = 3;

QString address(int host)
{
    return QStringLiteral("127.0.40.%1").arg(host);
}

QByteArray txpFile()
{
    QByteArray text;
    for (int i = 1; i <= PluCount; ++i)
        text += QByteArray::number(i) + "\tArticle " + QByteArray::number(i) + '\t' + QByteArray::number(i) + '\t'
            + QByteArray::number(2000000 + i) + "\t7\t" + QByteArray::number(100 + i) + "\t4\t21\t0\t0\t0\t0\t0\t0\t0\t0\t64\t0\t0\r\n";
    return text;
}

QByteArray listLine(int row, int host)
{
    TFerrumMachine machine;
    machine.Columns.setCell(ScaleListLayout::ColSelectionMark, "Y");
    machine.Columns.setCell(ScaleListLayout::ColLabelScale, "LS-" + QByteArray::number(row));
    machine.Columns.setCell(ScaleListLayout::ColAddress, address(host).toLatin1());
    machine.Columns.setCell(ScaleListLayout::ColPluFile, "bench.TXP");
    machine.RowNo = QByteArray::number(row);
    return ScaleListFile::formatLine(machine);
}

bool write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

double seconds(const timeval& time)
{
    return time.tv_sec + time.tv_usec / 1e6;
}

// User and system time of the child processes that have ended.
double finishedChildrenCpu()
{
    rusage usage {};
    getrusage(RUSAGE_CHILDREN, &usage);
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The simulator process: every scale on its own address, the silent ones dropping every packet.
class Fleet
{
public:
    ~Fleet()
    {
        FProcess.terminate();
        if (!FProcess.waitForFinished(10000))
            FProcess.kill();
        FProcess.waitForFinished(2000);
    }

    bool start()
    {
        QStringList arguments { QStringLiteral("--fleet"),
                                address(FirstHost) + QLatin1Char('-') + address(FirstSilentHost + SilentRows - 1),
                                QStringLiteral("--class"),
                                QStringLiteral("1024"),
                                QStringLiteral("--kind"),
                                QStringLiteral("LB"),
                                QStringLiteral("--delay"),
                                QString::number(DelayMs) };
        for (int i = 0; i < SilentRows; ++i)
            arguments << QStringLiteral("--drop") << QStringLiteral("1@") + address(FirstSilentHost + i);
        FProcess.start(QStringLiteral(TESSRA_SIM_PATH), arguments);
        QByteArray output;
        while (!output.contains("ready")) {
            if (!FProcess.waitForReadyRead(10000)) {
                std::fprintf(stderr, "%s", FProcess.readAllStandardError().constData());
                return false;
            }
            output += FProcess.readAllStandardOutput();
        }
        return true;
    }

    // User and system time so far, from /proc.
    double cpu() const
    {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(FProcess.processId()));
        if (!stat.open(QIODevice::ReadOnly))
            return 0;
        const QByteArray text = stat.readAll();
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        // After the name: state is field 3 of the line, utime 14 and stime 15.
        if (fields.size() < 13)
            return 0;
        return double(fields[11].toLongLong() + fields[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
    }

private:
    QProcess FProcess;
};

struct Run {
    double wall = 0;
    double cliCpu = 0;
    double simCpu = 0;
};

class Bench
{
public:
    Bench(const QString& home, Fleet& fleet) : FHome(home), FFleet(fleet) {}

    // Whether the command offers --sessions (the sequential engine does not).
    bool offersSessions(const QString& command)
    {
        QProcess help;
        help.start(QStringLiteral(TESSRA_CLI_PATH), { command, QStringLiteral("--help") });
        help.waitForFinished(30000);
        return help.readAllStandardOutput().contains("--sessions");
    }

    // Runs tessra-cli COMMAND on a list of these hosts; nothing when it did not end with expectedMarks
    // (the quiet summary's "O n, E n").
    std::optional<Run> run(const QString& command, const QList<int>& hosts, int sessions, const QString& expectedMarks)
    {
        QByteArray list;
        for (int row = 1; row <= hosts.size(); ++row)
            list += listLine(row, hosts.at(row - 1));
        if (!write(FHome + QStringLiteral("/bench.L32"), list))
            return std::nullopt;
        QStringList arguments { QStringLiteral("--home"), FHome, QStringLiteral("--quiet"), command, QStringLiteral("--list"), QStringLiteral("bench.L32") };
        if (command == QLatin1String("download"))
            arguments << QStringLiteral("--plu");
        if (offersSessions(command))
            arguments << QStringLiteral("--sessions") << QString::number(sessions);

        QProcess cli;
        const double cpuBefore = finishedChildrenCpu();
        const double simBefore = FFleet.cpu();
        QElapsedTimer timer;
        timer.start();
        cli.start(QStringLiteral(TESSRA_CLI_PATH), arguments);
        const bool finished = cli.waitForFinished(-1);
        Run figures;
        figures.wall = timer.nsecsElapsed() / 1e9;
        figures.cliCpu = finishedChildrenCpu() - cpuBefore;
        figures.simCpu = FFleet.cpu() - simBefore;
        const QString report = QString::fromUtf8(cli.readAllStandardOutput());
        if (!finished || !report.contains(expectedMarks)) {
            std::printf("tessra-cli %s to %lld scales did not end with %s:\n%s%s\n", qPrintable(command), static_cast<long long>(hosts.size()),
                        qPrintable(expectedMarks), qPrintable(report), cli.readAllStandardError().constData());
            return std::nullopt;
        }
        return figures;
    }

private:
    QString FHome;
    Fleet& FFleet;
};

QList<int> answeringHosts(int count)
{
    QList<int> hosts;
    for (int i = 0; i < count; ++i)
        hosts.append(FirstHost + i);
    return hosts;
}

// 98 rows, every tenth from the fifth on an address that never answers.
QList<int> networkHosts()
{
    QList<int> hosts;
    int silent = 0;
    int answering = 0;
    for (int row = 1; row <= NetworkRows; ++row)
        hosts.append(row % 10 == 5 ? FirstSilentHost + silent++ : FirstHost + answering++);
    return hosts;
}

QString marks(int done, int failed)
{
    return QStringLiteral("(O %1, E %2, S 0)").arg(done).arg(failed);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QList<int> counts;
    for (const QString& argument : app.arguments().mid(1)) {
        const int count = argument.toInt();
        if (count < 1 || count > AnsweringScales) {
            std::fprintf(stderr, "usage: bench_sessions [N ...]   (1 to %d scales per download)\n", AnsweringScales);
            return 2;
        }
        counts.append(count);
    }
    if (counts.isEmpty())
        counts = { 32, 98 };

    QTemporaryDir home;
    QProcess init;
    init.start(QStringLiteral(TESSRA_CLI_PATH), { QStringLiteral("--home"), home.path(), QStringLiteral("init") });
    if (!init.waitForFinished(30000) || init.exitCode() != 0 || !write(home.filePath(QStringLiteral("bench.TXP")), txpFile())) {
        std::fprintf(stderr, "could not prepare the home folder %s\n", qPrintable(home.path()));
        return 1;
    }
    Fleet fleet;
    if (!fleet.start()) {
        std::fprintf(stderr, "the simulated fleet did not start\n");
        return 1;
    }
    Bench bench(home.path(), fleet);
    const bool sessions = bench.offersSessions(QStringLiteral("download"));
    std::printf("%d PLUs to scales of 1024 PLUs that hold every reply %d ms; tessra-cli %s\n", PluCount, DelayMs,
                sessions ? "with --sessions N (one session per scale)" : "without --sessions (scales one after another)");

    std::vector<Run> references;
    const auto alone = [&]() {
        const std::optional<Run> run = bench.run(QStringLiteral("download"), answeringHosts(1), 1, marks(1, 0));
        if (run)
            references.push_back(*run);
        return run.has_value();
    };
    for (int round = 0; round < ReferenceRounds; ++round) {
        if (!alone())
            return 1;
    }
    for (const int count : std::as_const(counts)) {
        const std::optional<Run> many = bench.run(QStringLiteral("download"), answeringHosts(count), count, marks(count, 0));
        if (!many || !alone())
            return 1;
        std::vector<double> walls, cliCpus, simCpus;
        for (const Run& reference : references) {
            walls.push_back(reference.wall);
            cliCpus.push_back(reference.cliCpu);
            simCpus.push_back(reference.simCpu);
        }
        const double one = BenchCommon::median(walls);
        std::printf("download to %2d scales: %7.2fs, one scale alone %.2fs (median of %zu) | ratio %.2f (goal 1.5 for 32, 2 for 98)"
                    " | CPU per scale: tessra-cli %.0f ms (alone %.0f ms), simulator %.0f ms (alone %.0f ms)\n",
                    count, many->wall, one, references.size(), many->wall / one, 1000 * many->cliCpu / count, 1000 * BenchCommon::median(cliCpus),
                    1000 * many->simCpu / count, 1000 * BenchCommon::median(simCpus));
        std::fflush(stdout);
    }

    const std::optional<Run> silentAlone = bench.run(QStringLiteral("test-network"), { FirstSilentHost }, NetworkSessions, marks(0, 1));
    const std::optional<Run> network =
        bench.run(QStringLiteral("test-network"), networkHosts(), NetworkSessions, marks(NetworkRows - SilentRows, SilentRows));
    if (!silentAlone || !network)
        return 1;
    std::printf("network test of %d rows, %d of them silent: %.2fs, one silent row alone %.2fs | ratio %.2f (goal about 1)"
                " | CPU: tessra-cli %.2fs, simulator %.2fs\n",
                NetworkRows, SilentRows, network->wall, silentAlone->wall, network->wall / silentAlone->wall, network->cliCpu, network->simCpu);
    return 0;
}
