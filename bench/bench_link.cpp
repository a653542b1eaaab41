// Block writes through TPBusComm over UDP on loopback, against the same number of 261-byte
// request / 1-byte reply round trips between two plain sockets. TPBusComm writes once to the
// simulated scale and once to the plain responder, which tells the link's own cost from the
// simulator's. All three run in the same process in short alternating rounds, so a busy machine
// slows them alike: once on whatever CPUs the system picks, once with everything pinned to CPU 0
// (between idle CPUs of a virtual machine a round trip is dominated by waking the other CPU).
// Unpinned, the system puts each answering thread on the client's CPU or on another one, so
// that ratio swings from run to run with where they landed; the pinned one does not.
// Then the cost of repeats: block writes to a simulated scale that loses 30 % of the packets,
// with a short retry interval, as time per write and as time per lost packet beyond a write
// that needs no repeat.
// Prints figures only; never fails on time.

#include "FaultPlan.h"
#include "RawUdpPair.h"
#include "ScaleDevice.h"
#include "SimulatedScale.h"
#include "UdpFrontEnd.h"

#include "link/ScaleNumber.h"
#include "link/TPBusComm.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <sched.h>

#include <cstdio>

namespace {

constexpr int RoundTrips = 20000;
constexpr int Rounds = 100;
constexpr int PerRound = RoundTrips / Rounds;
const char* const RawHost = "127.0.33.1";
const char* const ScaleHost = "127.0.33.2";
const char* const LossyHost = "127.0.33.3";
constexpr quint16 Port = 5001;
constexpr int LossyWrites = 400;
constexpr double LossRate = 0.3;
constexpr int LossyRetryIntervalMs = 20;

// Seconds for count block writes, or a negative value when one failed.
double writeRound(TPBusComm& link, int count, int& block)
{
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < count; ++i) {
        if (!link.WriteBlock(1, static_cast<quint16>(512 + (block++ % 1024))))
            return -1;
    }
    return timer.nsecsElapsed() / 1e9;
}

// The simulator's UDP front end (it answers on a thread of its own) and a connected TPBusComm.
class LinkToSimulator
{
public:
    // lossRate of the packets are lost, the rest answered at once.
    explicit LinkToSimulator(const char* host = ScaleHost, double lossRate = 0.0, int retryIntervalMs = 800)
        : FHost(host), FDevice(config()), FScale(FDevice, FFaults), FFrontEnd(FScale)
    {
        QString error;
        if (!FFrontEnd.listen(QHostAddress(QString::fromLatin1(FHost)), Port, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return;
        }
        FLink.setMode(TPBusComm::tmTCPIP);
        FLink.OpenLink(true, FHost, Port);
        FLink.setRetryInterval(retryIntervalMs);
        FLink.setRetryCount(TPBusComm::MaxRetryCount);
        FConnected = FLink.Connect(AddressToScaleNo(FHost, true));
        FLink.setBlockData(QByteArray(256, '\x5A'));
        FFaults.setRate(FailureMode::Drop, lossRate);
    }
    ~LinkToSimulator()
    {
        FFaults.setRate(FailureMode::Drop, 0.0);
        if (FConnected)
            FLink.Disconnect(AddressToScaleNo(FHost, true));
    }
    bool ready() const { return FConnected; }
    int lost() const { return FScale.statistics().dropped; }

    double round(int count) { return writeRound(FLink, count, FBlock); }

private:
    static ScaleConfig config()
    {
        ScaleConfig config;
        config.serialNo = 12345678;
        return config;
    }

    const char* FHost;
    ScaleDevice FDevice;
    FaultPlan FFaults;
    SimulatedScale FScale;
    UdpFrontEnd FFrontEnd;
    TPBusComm FLink;
    bool FConnected = false;
    int FBlock = 0;
};

void report(const char* label)
{
    RawUdpPair raw(RawHost, Port);
    LinkToSimulator simulator;
    TPBusComm toResponder;
    toResponder.setMode(TPBusComm::tmTCPIP);
    toResponder.OpenLink(true, RawHost, Port);
    toResponder.setBlockData(QByteArray(256, '\x5A'));
    if (!raw.ready() || !simulator.ready()) {
        std::printf("%-9s could not set up the sockets or the simulator\n", label);
        return;
    }
    double rawSeconds = 0;
    double simulatorSeconds = 0;
    double responderSeconds = 0;
    int block = 0;
    for (int r = 0; r < Rounds; ++r) {
        const double rawRound = raw.round(PerRound);
        const double simulatorRound = simulator.round(PerRound);
        const double responderRound = writeRound(toResponder, PerRound, block);
        if (rawRound < 0 || simulatorRound < 0 || responderRound < 0) {
            std::printf("%-9s a reply did not come\n", label);
            return;
        }
        rawSeconds += rawRound;
        simulatorSeconds += simulatorRound;
        responderSeconds += responderRound;
    }
    std::printf("%-9s raw sockets %7.0f/s | TPBusComm to simulator %7.0f/s, ratio %.2f"
                " | TPBusComm to the plain responder %7.0f/s, ratio %.2f\n",
                label, RoundTrips / rawSeconds, RoundTrips / simulatorSeconds, rawSeconds / simulatorSeconds,
                RoundTrips / responderSeconds, rawSeconds / responderSeconds);
    std::fflush(stdout);
}

// Writes to a scale that loses packets, against the same writes to one that loses none.
void reportRepeats()
{
    double cleanSeconds = 0;
    {
        LinkToSimulator clean(LossyHost, 0.0, LossyRetryIntervalMs);
        if (!clean.ready() || (cleanSeconds = clean.round(LossyWrites)) < 0) {
            std::printf("repeats   could not reach the simulator\n");
            return;
        }
    }
    LinkToSimulator lossy(LossyHost, LossRate, LossyRetryIntervalMs);
    const double lossySeconds = lossy.ready() ? lossy.round(LossyWrites) : -1;
    if (lossySeconds < 0) {
        std::printf("repeats   a write failed at %.0f %% loss\n", LossRate * 100);
        return;
    }
    const int lost = lossy.lost();
    std::printf("repeats   %d writes, %.0f %% lost, retry interval %d ms: %.2f ms a write (%.3f ms without loss);"
                " %d packets lost, %.1f ms each (%.2f retry intervals)\n",
                LossyWrites, LossRate * 100, LossyRetryIntervalMs, 1000 * lossySeconds / LossyWrites, 1000 * cleanSeconds / LossyWrites, lost,
                1000 * (lossySeconds - cleanSeconds) / qMax(1, lost), (lossySeconds - cleanSeconds) * 1000 / qMax(1, lost) / LossyRetryIntervalMs);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    std::printf("%d round trips each in %d alternating rounds (261-byte packet, 1-byte reply)\n", RoundTrips, Rounds);
    report("unpinned");
    cpu_set_t all;
    sched_getaffinity(0, sizeof all, &all);
    cpu_set_t first;
    CPU_ZERO(&first);
    CPU_SET(0, &first);
    if (sched_setaffinity(0, sizeof first, &first) == 0)
        report("pinned");
    sched_setaffinity(0, sizeof all, &all);
    reportRepeats();
    return 0;
}
