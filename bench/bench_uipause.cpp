// How long the main window stands still while runs go on: the longest gap between the ticks of a
// 10 ms timer of the user-interface thread during a network test (two simulated scales and one
// address that never answers, so the link waits seven times 300 ms there) and during "Download
// data" of 5,120 PLUs and 1,221 messages to two simulated 5120 PLU scales, against the longest gap
// of the same timer while the window is idle for as long, measured in the same run. The scales
// answer on threads of their own in this process, as a scale on the network would.
// Prints figures only; never fails on time.

#include "BenchCommon.h"
#include "FaultPlan.h"
#include "ScaleConfig.h"
#include "ScaleDevice.h"
#include "SimulatedScale.h"
#include "UdpFrontEnd.h"

#include "app/TFerrumForm.h"
#include "common/DesktopOpener.h"
#include "common/UserDialogs.h"
#include "config/SystemSettings.h"
#include "images/ImageSettings.h"
#include "scalelist/ScaleListDocument.h"
#include "scalelist/ScaleListModel.h"
#include "status/TStatusForm.h"
#include "transfer/DownloadWorkflow.h"
#include "workflow/WorkflowRunner.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int PluCount = 5120;
constexpr int MessageCount = 1221;
const char* const Hosts[] = { "127.0.36.2", "127.0.36.3" };
const char* const SilentHost = "127.0.36.4";

struct Pauses {
    qint64 longest = 0; // ms
    qint64 duration = 0; // ms
};

// The longest gap between ticks of a 10 ms timer while running() holds (at most limitMs).
Pauses pausesWhile(const std::function<bool()>& running, qint64 limitMs)
{
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    Pauses pauses;
    QTimer ticker;
    ticker.setInterval(10);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        pauses.longest = qMax(pauses.longest, clock.elapsed() - last);
        last = clock.elapsed();
    });
    ticker.start();
    while (running() && clock.elapsed() < limitMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    pauses.duration = clock.elapsed();
    return pauses;
}

struct Scale {
    explicit Scale(const ScaleConfig& config) : device(config), scale(device, faults), frontEnd(scale) {}
    ScaleDevice device;
    FaultPlan faults;
    SimulatedScale scale;
    UdpFrontEnd frontEnd;
};

void report(const char* what, const Pauses& run, const Pauses& idle)
{
    std::printf("%-28s %7.1fs | longest pause %5lld ms | idle window %4lld ms | ratio %.1f\n", what, run.duration / 1000.0,
                static_cast<long long>(run.longest), static_cast<long long>(idle.longest),
                idle.longest > 0 ? double(run.longest) / double(idle.longest) : 0.0);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir home;
    const QString folder = home.path() + QLatin1Char('/');
    const std::pair<const char*, QByteArray> files[] = {
        { "SYSTEM.CFG", "[Comm]\r\nRetry delay=300\r\nMode=1\r\n[Language]\r\nCode=ENGLISH\r\nArea=ENGLISH\r\n" },
        { "bench.TXP", BenchCommon::shopTxp(PluCount, MessageCount) },
        { "bench.MSG", BenchCommon::shopMsg(MessageCount) },
    };
    for (const auto& [name, bytes] : files) {
        QFile file(folder + QLatin1String(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return 1;
    }
    LoadSystemSettings(folder);
    UserDialogs::setScripted(true);
    DesktopOpener::setHandler([](const QString&) { return true; });

    std::vector<std::unique_ptr<Scale>> scales;
    for (const char* host : Hosts) {
        ScaleConfig config;
        config.pluClass = ScaleConfig::PluClass::Plu5120;
        config.messageClass = 1;
        scales.push_back(std::make_unique<Scale>(config));
        QString error;
        if (!scales.back()->frontEnd.listen(QHostAddress(QString::fromLatin1(host)), 5001, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
    }

    TFerrumForm form({});
    form.show();
    form.actions().New->trigger();
    int row = 1;
    for (const char* host : { Hosts[0], Hosts[1], SilentHost }) {
        form.scaleList().setCell(row, ScaleListLayout::ColSelectionMark, "Y");
        form.scaleList().setCell(row, ScaleListLayout::ColAddress, host);
        form.scaleList().setCell(row, ScaleListLayout::ColPluFile, "bench.TXP");
        ++row;
    }
    auto busy = [&form] { return form.runner().isBusy(); };
    std::printf("the user-interface thread's longest pause while a run goes on, against the idle window\n");

    form.actions().TestNetwork->trigger();
    const Pauses network = pausesWhile(busy, 120000);
    const Pauses networkIdle = pausesWhile([] { return true; }, network.duration);
    report("network test, 3 rows", network, networkIdle);
    form.statusForm()->close();

    if (!form.runner().start(std::make_shared<DownloadWorkflow>(form.document().snapshot(), DownloadChoice {}, ImageSettings::fromProcess())))
        return 1;
    const Pauses download = pausesWhile(busy, 600000);
    const Pauses downloadIdle = pausesWhile([] { return true; }, download.duration);
    report("download, 5120 PLUs, 3 rows", download, downloadIdle);
    const bool done = form.statusText().rowState(1) == QLatin1Char('O') && form.statusText().rowState(2) == QLatin1Char('O');
    if (!done)
        std::printf("the download did not reach both scales\n");
    form.statusForm()->close();
    return done ? 0 : 1;
}
