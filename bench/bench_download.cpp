// "Download data" with PLU data of 5,120 PLUs and 1,221 messages to a simulated 5120 PLU scale
// with 1,221 messages on loopback, against as many plain 261-byte request / 1-byte reply round
// trips between two sockets, measured in the same run in alternating order. The download's time
// is what the user waits for: connect, capability and firmware reads, the PLU and message images
// built for this scale, the clears, every block, the disconnect. "transfer only" leaves out the
// image build (from the "prepare PLU data" line to the first "download" line).
// Prints figures only; never fails on time.

#include "FaultPlan.h"
#include "RawUdpPair.h"
#include "ScaleConfig.h"
#include "ScaleDevice.h"
#include "SimulatedScale.h"
#include "UdpFrontEnd.h"

#include "config/LanguageTable.h"
#include "link/TPBusComm.h"
#include "scalelist/ScaleRow.h"
#include "status/ProgressSink.h"
#include "status/StatusSink.h"
#include "transfer/DownloadWorkflow.h"
#include "workflow/Interaction.h"
#include "workflow/StopToken.h"
#include "workflow/WorkflowContext.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int PluCount = 5120;
constexpr int MessageCount = 1221;
constexpr int Rounds = 6;
const char* const RawHost = "127.0.34.1";
const char* const ScaleHost = "127.0.34.2";
constexpr quint16 Port = 5001;

QByteArray txpFile()
{
    QByteArray text;
    for (int i = 1; i <= PluCount; ++i) {
        text += QByteArray::number(i % 100) + "\tArticle number " + QByteArray::number(i) + '\t' + QByteArray::number(i) + '\t'
            + QByteArray::number(2000000 + i) + "\t7\t" + QByteArray::number(100 + i % 9000) + "\t4\t21\t0.125\t"
            + QByteArray::number(i % 30) + "\t0\t0\t0\t" + QByteArray::number(1 + (i - 1) % MessageCount) + "\t0\t0\t64\t0\t0\r\n";
    }
    return text;
}

QByteArray msgFile()
{
    QByteArray text;
    for (int m = 1; m <= MessageCount; ++m) {
        text += "Ingredients of message " + QByteArray::number(m) + "\r\nwater, salt\r\n";
        for (int line = 2; line < 8; ++line)
            text += "\r\n";
    }
    return text;
}

// Keeps only the moments the figures need.
class TimingStatus : public StatusSink
{
public:
    void BeginRun() override
    {
        FLines.clear();
        prepared = downloading = -1;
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
    }
    void ShowCount(const QString&, int, int) override {}
    void AddRunFooter(const QString& text) override { FLines.append(text); }
    bool WriteDayLog() override { return true; }
    bool AddDayLogLine(const QString&) override { return true; }
    QStringList Lines() const override { return FLines; }

    qint64 prepared = -1;
    qint64 downloading = -1;
    RowState lastState = RowState::Skipped;

private:
    QElapsedTimer FTimer;
    QStringList FLines;
};

class QuietProgress : public ProgressSink
{
public:
    void ShowStatus(bool, const QString&) override {}
    void SetTotal(int) override {}
    void SetCurrent(int) override {}
};

class NoQuestions : public Interaction
{
public:
    bool AskYesNo(Kind, const QString&, const QString&) override { return false; }
    void ShowMessage(Kind, const QString&, const QString&) override {}
    void OpenFile(const QString&) override {}
    void CancelPending() override {}
};

struct Figures {
    double total = -1; // seconds
    double build = 0;
    int packets = 0;
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    const QString folder = home.path() + QLatin1Char('/');
    for (const auto& [name, bytes] : { std::pair { "bench.TXP", txpFile() }, std::pair { "bench.MSG", msgFile() } }) {
        QFile file(folder + QLatin1String(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return 1;
    }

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
        return 1;
    }
    RawUdpPair raw(RawHost, Port);
    if (!raw.ready()) {
        std::fprintf(stderr, "could not set up the plain sockets\n");
        return 1;
    }

    ScaleListSnapshot list;
    list.Rows[0].setCell(ScaleListLayout::ColSelectionMark, "Y");
    list.Rows[0].setCell(ScaleListLayout::ColAddress, ScaleHost);
    list.Rows[0].setCell(ScaleListLayout::ColPluFile, "bench.TXP");
    ImageSettings settings;
    settings.programFolder = folder;
    settings.languageCode = "ENGLISH";
    settings.area = "ENGLISH";
    DownloadChoice choice;

    TPBusComm link;
    TimingStatus status;
    QuietProgress progress;
    NoQuestions interaction;
    StopToken stop;
    ScaleCapabilities capabilities;
    auto download = [&]() {
        WorkflowContext context { link, status, progress, interaction, stop, capabilities, LinkSettings {}, folder, folder, {} };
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
        figures.packets = scale.statistics().received - before;
        return figures;
    };

    // The first download finds the packet count and fills the caches; it is not counted.
    const Figures warmUp = download();
    if (warmUp.total < 0) {
        std::printf("the download failed\n");
        return 1;
    }
    const int packets = warmUp.packets;
    std::printf("%d PLUs, %d messages: %d packets per download (warm-up %.3fs)\n", PluCount, MessageCount, packets, warmUp.total);
    std::printf("round  download  (image build  transfer only)  raw sockets  ratio  ratio transfer only\n");
    std::vector<double> totals, transfers, raws;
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
            std::printf("the download or a plain round trip failed (%d packets)\n", figures.packets);
            return 1;
        }
        const double transfer = figures.total - figures.build;
        std::printf("%5d  %7.3fs  (%9.3fs  %12.3fs)  %10.3fs  %5.2f  %5.2f\n", round, figures.total, figures.build, transfer,
                    rawSeconds, figures.total / rawSeconds, transfer / rawSeconds);
        std::fflush(stdout);
        totals.push_back(figures.total);
        transfers.push_back(transfer);
        raws.push_back(rawSeconds);
    }
    std::printf("median: download %.3fs, transfer only %.3fs, raw %.3fs; ratio %.2f, transfer only %.2f (goal 1.25)\n",
                median(totals), median(transfers), median(raws), median(totals) / median(raws), median(transfers) / median(raws));
    return 0;
}
