// "Upload account" of 100,000 sale records from a simulated no-limit scale on loopback: the
// record count, 50,000 blocks of two records, the records stored in the sales database (one
// transaction with the upload journal), both account files written, the clear; against as many
// plain 261-byte request / 261-byte reply round trips between two sockets, measured in the same
// run in alternating order. Run once on whatever CPUs the system picks and once with every thread
// pinned to CPU 0, as bench_link does. Prints figures only; never fails on time.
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
constexpr int Rounds = 3;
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

bool report(const char* label, const QString& folder)
{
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

    std::vector<double> uploads, raws;
    for (int round = 0; round < Rounds; ++round) {
        int packets = 0;
        double seconds = -1;
        double rawSeconds = -1;
        if (round % 2 == 0) {
            seconds = upload(packets);
            rawSeconds = packets > 0 ? raw.round(packets) : -1;
        } else {
            seconds = upload(packets);
            rawSeconds = raw.round(packets);
        }
        if (seconds < 0 || rawSeconds < 0) {
            std::printf("%-9s the upload or a plain round trip failed\n", label);
            return false;
        }
        uploads.push_back(seconds);
        raws.push_back(rawSeconds);
        if (round == 0)
            std::printf("%-9s %d packets a round\n", label, packets);
    }
    const double ours = BenchCommon::median(uploads);
    const double plain = BenchCommon::median(raws);
    std::printf("%-9s upload %.3fs | raw round trips %.3fs | ratio %.2f (goal: at most 1.1)\n", label, ours, plain, ours / plain);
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
    if (!report("unpinned", folder))
        return 1;
    cpu_set_t all;
    sched_getaffinity(0, sizeof all, &all);
    cpu_set_t first;
    CPU_ZERO(&first);
    CPU_SET(0, &first);
    bool ok = true;
    if (sched_setaffinity(0, sizeof first, &first) == 0)
        ok = report("pinned", folder);
    sched_setaffinity(0, sizeof all, &all);
    return ok ? 0 : 1;
}
