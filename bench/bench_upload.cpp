// "Upload account" of 100,000 sale records from a simulated no-limit scale on loopback: the
// record count, 50,000 blocks of two records, the records stored in the sales database (one
// transaction with the upload journal), both account files written, the clear; against as many
// plain 261-byte request / 261-byte reply round trips between two sockets, measured in the same
// run in alternating order. Run three ways, each the same for the upload and its reference:
// - unpinned: on whatever CPUs the system picks. Between idle CPUs of a virtual machine a round
//   trip is dominated by waking the other CPU, so this swings from run to run with where the
//   threads landed (see bench_link);
// - pinned: every thread on CPU 0, which adds up every CPU cost of both ends;
// - apart: the answering side (the simulated scale, the plain responder) on CPU 1 and the program
//   (the session and the sales writer) on CPU 0, as a scale and the shop's PC are two machines.
// Prints figures only; never fails on time.
#include "BenchCommon.h"
#include "FaultPlan.h"
#include "RawUdpPair.h"
#include "ScaleConfig.h"
#include "ScaleDevice.h"
#include "SimSales.h"
#include "SimulatedScale.h"
#include "UdpFrontEnd.h"

#include "link/TPBusComm.h"
#include "sales/SalesSettings.h"
#include "sales/SalesWriter.h"
#include "sales/UploadAccountWorkflow.h"
#include "scalelist/ScaleRow.h"
#include "status/ProgressSink.h"
#include "status/StatusSink.h"
#include "workflow/Interaction.h"
#include "workflow/StopToken.h"
#include "workflow/WorkflowContext.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sched.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int Records = 100000;
constexpr int Rounds = 5;
const char* const RawHost = "127.0.35.1";
const char* const ScaleHost = "127.0.35.2";
constexpr quint16 Port = 5001;

class QuietStatus : public StatusSink
{
public:
    void BeginRun() override { FLines.clear(); }
    void AddLine(const QString& line) override { FLines.append(line); }
    void SetRowState(int row, RowState state) override
    {
        if (row == 1)
            lastState = state;
    }
    void ShowCount(const QString&, int, int) override {}
    void AddScaleLine(int, const QString& line) override { AddLine(line); }
    void ShowScaleCount(int, const QString&, int, int) override {}
    void AddRunFooter(const QString& text) override { FLines.append(text); }
    void EndScale(int, RowState, bool) override {}
    bool WriteDayLog() override { return true; }
    bool AddDayLogLine(const QString&) override { return true; }
    QStringList Lines() const override { return FLines; }

    RowState lastState = RowState::Skipped;

private:
    QStringList FLines;
};

bool setCpus(const cpu_set_t& cpus)
{
    return sched_setaffinity(0, sizeof cpus, &cpus) == 0;
}

// The answering threads start on scaleCpus, everything else of the run on programCpus.
bool report(const char* label, const QString& folder, const cpu_set_t& scaleCpus, const cpu_set_t& programCpus)
{
    if (!setCpus(scaleCpus)) {
        std::printf("%-9s cannot be run here: the CPUs cannot be chosen\n", label);
        return true;
    }
    ScaleConfig config;
    config.pluClass = ScaleConfig::PluClass::NoLimit;
    config.kind = "LS";
    ScaleDevice device(config);
    FaultPlan faults;
    SimulatedScale scale(device, faults);
    UdpFrontEnd frontEnd(scale);
    QString error;
    if (!frontEnd.listen(QHostAddress(QString::fromLatin1(ScaleHost)), Port, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return false;
    }
    RawUdpPair raw(RawHost, Port, 261);
    if (!raw.ready()) {
        std::fprintf(stderr, "could not set up the plain sockets\n");
        return false;
    }
    setCpus(programCpus);
    const QList<QByteArray> records = SimSales::generate(Records, 1, config, QDate::currentDate());

    ScaleListSnapshot list;
    list.Rows[0].setCell(ScaleListLayout::ColSelectionMark, "Y");
    list.Rows[0].setCell(ScaleListLayout::ColAddress, ScaleHost);
    SalesSettings settings;
    settings.programFolder = folder;
    settings.workDirectory = folder;
    settings.languageCode = "ENGLISH";

    TPBusComm link;
    QuietStatus status;
    BenchCommon::QuietProgress progress;
    BenchCommon::NoQuestions interaction;
    StopToken stop;
    ScaleCapabilities capabilities;
    // Seconds of one upload of every record, or a negative value when it failed.
    auto upload = [&](int& packets) {
        QDir(folder + QStringLiteral("DB")).removeRecursively();
        device.data().sales = records;
        SalesWriter writer(settings.databasePath(), settings.keepDays);
        if (!writer.openError().isEmpty())
            return -1.0;
        RunSettings run;
        run.programFolder = folder;
        run.workDirectory = folder;
        run.sessions = 1;
        WorkflowContext context(link, status, progress, interaction, stop, capabilities, run);
        UploadAccountWorkflow workflow(list, settings, writer);
        const int before = scale.statistics().received;
        QElapsedTimer timer;
        timer.start();
        const bool ok = workflow.run(context);
        const double seconds = timer.nsecsElapsed() / 1e9;
        packets = scale.statistics().received - before;
        if (!ok || status.lastState != StatusSink::RowState::Done || !device.data().sales.isEmpty()) {
            for (const QString& line : status.Lines())
                std::fprintf(stderr, "%s\n", qPrintable(line));
            return -1.0;
        }
        return seconds;
    };

    // Each round times both, in turns of which goes first; the ratio is the median of the rounds'
    // ratios, so a machine that slows down between rounds slows both sides of one ratio alike.
    std::vector<double> uploads, raws, ratios;
    int packets = 0;
    for (int round = 0; round < Rounds; ++round) {
        double seconds = -1;
        double rawSeconds = -1;
        if (round % 2 == 1) {
            rawSeconds = raw.round(packets);
            seconds = upload(packets);
        } else {
            seconds = upload(packets);
            rawSeconds = packets > 0 ? raw.round(packets) : -1;
        }
        if (seconds < 0 || rawSeconds < 0) {
            std::printf("%-9s the upload or a plain round trip failed\n", label);
            return false;
        }
        uploads.push_back(seconds);
        raws.push_back(rawSeconds);
        ratios.push_back(seconds / rawSeconds);
        if (round == 0)
            std::printf("%-9s %d packets a round\n", label, packets);
    }
    std::printf("%-9s upload %.3fs | raw round trips %.3fs | ratio %.2f (goal: at most 1.1)\n", label, BenchCommon::median(uploads),
                BenchCommon::median(raws), BenchCommon::median(ratios));
    std::fflush(stdout);
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    const QString folder = home.path() + QLatin1Char('/');
    std::printf("%d sale records from a no-limit scale; medians of %d rounds\n", Records, Rounds);
    cpu_set_t all;
    sched_getaffinity(0, sizeof all, &all);
    cpu_set_t first;
    CPU_ZERO(&first);
    CPU_SET(0, &first);
    cpu_set_t second;
    CPU_ZERO(&second);
    CPU_SET(1, &second);
    const bool ok = report("unpinned", folder, all, all) && report("pinned", folder, first, first) && report("apart", folder, second, first);
    setCpus(all);
    return ok ? 0 : 1;
}
