// "Download data" with PLU data of 5,120 PLUs and 1,221 messages to a simulated 5120 PLU scale
// with 1,221 messages on loopback, against as many plain 261-byte request / 1-byte reply round
// trips between two sockets, measured in the same run in alternating order. The download's time
// is what the user waits for: connect, capability and firmware reads, the PLU and message images
// built for this scale, the clears, every block, the disconnect. "transfer only" leaves out the
// image build (from the "prepare PLU data" line to the first "download" line); "scale done" ends
// when the scale is marked "O", before the run waits for the image files that people and tools
// look at (written meanwhile, each waiting for the disk).
//
// Series: the row names a ".PLU" file, or the same PLUs as a ".TXP" file (converted to records
// and written as ".PLU" too); the file is touched before every download, so every download
// builds its images. A last series leaves the ".TXP" file alone: every download after the first
// finds its images built before. Run once on whatever CPUs the system picks and once with every
// thread pinned to CPU 0, as bench_link does: unpinned, where the answering threads land swings
// the figures from run to run. Prints figures only; never fails on time.

#include "BenchCommon.h"
#include "FaultPlan.h"
#include "RawUdpPair.h"
#include "ScaleConfig.h"
#include "ScaleDevice.h"
#include "SimulatedScale.h"
#include "UdpFrontEnd.h"

#include "config/LanguageTable.h"
#include "images/ImageBuildError.h"
#include "images/PluFile.h"
#include "link/TPBusComm.h"
#include "scalelist/ScaleRow.h"
#include "status/ProgressSink.h"
#include "status/StatusSink.h"
#include "transfer/DownloadWorkflow.h"
#include "workflow/Interaction.h"
#include "workflow/StopToken.h"
#include "workflow/WorkflowContext.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sched.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int PluCount = 5120;
constexpr int MessageCount = 1221;
constexpr int Rounds = 15;
const char* const RawHost = "127.0.34.1";
const char* const ScaleHost = "127.0.34.2";
constexpr quint16 Port = 5001;

// Keeps only the moments the figures need.
class TimingStatus : public StatusSink
{
public:
    void BeginRun() override
    {
        FLines.clear();
        prepared = downloading = done = -1;
        FTimer.start();
        lastState = RowState::Skipped;
    }
    void AddLine(const QString& line) override
    {
        if (prepared < 0 && line == GetLangText("sPreparePluData"))
            prepared = FTimer.nsecsElapsed();
        if (downloading < 0 && line.startsWith(GetLangText("sDownload")))
            downloading = FTimer.nsecsElapsed();
        FLines.append(line);
    }
    void SetRowState(int row, RowState state) override
    {
        if (row == 1)
            lastState = state;
        if (row == 1 && state == RowState::Done)
            done = FTimer.nsecsElapsed();
    }
    void ShowCount(const QString&, int, int) override {}
    void AddScaleLine(int, const QString& line) override { AddLine(line); }
    void ShowScaleCount(int, const QString&, int, int) override {}
    void AddRunFooter(const QString& text) override { FLines.append(text); }
    void EndScale(int, RowState, bool) override {}
    bool WriteDayLog() override { return true; }
    bool AddDayLogLine(const QString&) override { return true; }
    QStringList Lines() const override { return FLines; }

    qint64 prepared = -1;
    qint64 downloading = -1;
    qint64 done = -1;
    RowState lastState = RowState::Skipped;

private:
    QElapsedTimer FTimer;
    QStringList FLines;
};

struct Figures {
    double total = -1; // seconds
    double scaleDone = 0;
    double build = 0;
    int packets = 0;
};

ImageSettings benchSettings(const QString& folder)
{
    ImageSettings settings;
    settings.programFolder = folder;
    settings.languageCode = "ENGLISH";
    settings.area = "ENGLISH";
    return settings;
}

// Gives the file a modification time it never had, so the next download builds its images anew.
bool touch(const QString& path)
{
    static QDateTime time = QDateTime::currentDateTime().addDays(-1);
    time = time.addSecs(1);
    QFile file(path);
    return file.open(QIODevice::ReadWrite) && file.setFileTime(time, QFileDevice::FileModificationTime);
}

// One series of rounds with a simulator and a plain responder of its own; false when the
// download or a plain round trip failed.
bool report(const char* label, const QString& folder, const QByteArray& source, bool rebuild)
{
    ScaleConfig config;
    config.pluClass = ScaleConfig::PluClass::Plu5120;
    config.messageClass = 1;
    ScaleDevice device(config);
    FaultPlan faults;
    SimulatedScale scale(device, faults);
    UdpFrontEnd frontEnd(scale);
    QString error;
    if (!frontEnd.listen(QHostAddress(QString::fromLatin1(ScaleHost)), Port, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return false;
    }
    RawUdpPair raw(RawHost, Port);
    if (!raw.ready()) {
        std::fprintf(stderr, "could not set up the plain sockets\n");
        return false;
    }

    ScaleListSnapshot list;
    list.Rows[0].setCell(ScaleListLayout::ColSelectionMark, "Y");
    list.Rows[0].setCell(ScaleListLayout::ColAddress, ScaleHost);
    list.Rows[0].setCell(ScaleListLayout::ColPluFile, source);
    const ImageSettings settings = benchSettings(folder);
    const DownloadChoice choice;

    TPBusComm link;
    TimingStatus status;
    BenchCommon::QuietProgress progress;
    BenchCommon::NoQuestions interaction;
    StopToken stop;
    ScaleCapabilities capabilities;
    auto download = [&]() {
        if (rebuild && !touch(folder + QString::fromLatin1(source)))
            return Figures {};
        RunSettings run;
        run.programFolder = folder;
        run.workDirectory = folder;
        run.sessions = 1;
        WorkflowContext context(link, status, progress, interaction, stop, capabilities, run);
        DownloadWorkflow workflow(list, choice, settings);
        const int before = scale.statistics().received;
        QElapsedTimer timer;
        timer.start();
        const bool ok = workflow.run(context);
        Figures figures;
        if (!ok || status.lastState != StatusSink::RowState::Done || status.prepared < 0 || status.downloading < 0) {
            for (const QString& line : status.Lines())
                std::fprintf(stderr, "%s\n", qPrintable(line));
            return figures;
        }
        figures.total = timer.nsecsElapsed() / 1e9;
        figures.build = (status.downloading - status.prepared) / 1e9;
        figures.scaleDone = status.done / 1e9;
        figures.packets = scale.statistics().received - before;
        return figures;
    };

    // The first download finds the packet count and fills the caches; it is not counted.
    const Figures warmUp = download();
    if (warmUp.total < 0) {
        std::printf("%-9s the download failed\n", label);
        return false;
    }
    const int packets = warmUp.packets;
    std::vector<double> totals, dones, builds, transfers, raws;
    for (int round = 0; round < Rounds; ++round) {
        Figures figures;
        double rawSeconds = -1;
        if (round % 2 == 0) {
            rawSeconds = raw.round(packets);
            figures = download();
        } else {
            figures = download();
            rawSeconds = raw.round(packets);
        }
        if (figures.total < 0 || rawSeconds < 0 || figures.packets != packets) {
            std::printf("%-9s the download or a plain round trip failed (%d packets)\n", label, figures.packets);
            return false;
        }
        totals.push_back(figures.total);
        dones.push_back(figures.scaleDone);
        builds.push_back(figures.build);
        transfers.push_back(figures.total - figures.build);
        raws.push_back(rawSeconds);
    }
    const double total = BenchCommon::median(totals);
    const double transfer = BenchCommon::median(transfers);
    const double plain = BenchCommon::median(raws);
    const double done = BenchCommon::median(dones);
    std::printf("%-9s %-9s %-12s %d packets | download %.4fs (scale done %.4fs, image build %.4fs, transfer only %.4fs)"
                " | raw sockets %.4fs | ratio %.2f, scale done %.2f, transfer only %.2f\n",
                label, source.constData(), rebuild ? "built" : "built before", packets, total, done, BenchCommon::median(builds), transfer, plain,
                total / plain, done / plain, transfer / plain);
    std::fflush(stdout);
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    const QString folder = home.path() + QLatin1Char('/');
    for (const auto& [name, bytes] : { std::pair { "bench.TXP", BenchCommon::shopTxp(PluCount, MessageCount) }, std::pair { "bench.MSG", BenchCommon::shopMsg(MessageCount) } }) {
        QFile file(folder + QLatin1String(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return 1;
    }
    std::printf("%d PLUs and %d messages to a 5120 PLU scale with 1221 messages; medians of %d alternating rounds"
                " (goal: a .TXP download with its images built within 1.15x of the raw time)\n",
                PluCount, MessageCount, Rounds);
    // The ".PLU" file is what the scale list normally names; a ".TXP" file is converted to one
    // inside every download, so it is timed in a series of its own.
    try {
        PluFile::convertText(folder + QStringLiteral("bench.TXP"), benchSettings(folder), ImageTarget {});
    } catch (const ImageBuildError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    if (!QFile::rename(folder + QStringLiteral("bench.PLU"), folder + QStringLiteral("list.PLU"))
        || !QFile::copy(folder + QStringLiteral("bench.MSG"), folder + QStringLiteral("list.MSG")))
        return 1;
    const auto series = [&folder](const char* label) {
        return report(label, folder, "list.PLU", true) && report(label, folder, "bench.TXP", true)
            && report(label, folder, "bench.TXP", false);
    };
    if (!series("unpinned"))
        return 1;
    cpu_set_t all;
    sched_getaffinity(0, sizeof all, &all);
    cpu_set_t first;
    CPU_ZERO(&first);
    CPU_SET(0, &first);
    bool ok = true;
    if (sched_setaffinity(0, sizeof first, &first) == 0)
        ok = series("pinned");
    sched_setaffinity(0, sizeof all, &all);
    return ok ? 0 : 1;
}
