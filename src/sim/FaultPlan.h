#pragma once

#include <QByteArray>

#include <array>
#include <random>

// The ways a simulated scale misbehaves on purpose, each with a rate (delay: a time), drawn
// from one generator with a fixed seed so a run repeats exactly.
enum class FailureMode { Drop, Delay, Refuse, Corrupt, CorruptAck, FakeAck, Stray };

struct FailureModeInfo {
    FailureMode mode;
    const char* option; // the command-line option
    const char* meaning;
};

inline constexpr std::array<FailureModeInfo, 7> FailureModes { {
    { FailureMode::Drop, "drop", "probability that a packet is lost on the way: not processed, not answered" },
    { FailureMode::Delay, "delay", "milliseconds every reply is held back" },
    { FailureMode::Refuse, "refuse", "probability that the scale refuses a packet (0x55) without processing it" },
    { FailureMode::Corrupt, "corrupt", "probability that a data reply leaves with one data byte changed (its checksum fails)" },
    { FailureMode::CorruptAck, "corrupt-ack", "probability that an acknowledgement or refusal leaves as another byte" },
    { FailureMode::FakeAck, "fake-ack",
      "probability that a packet, lost or not, is answered first by an acknowledgement\n"
      "                 from another port (UDP only)" },
    { FailureMode::Stray, "stray",
      "probability that a stray datagram from another port reaches the sender of a packet\n"
      "                 first: a refusal, a sealed data reply of random bytes, or random bytes (UDP only)" },
} };

class FaultPlan
{
public:
    explicit FaultPlan(quint32 seed = 1) : FRandom(seed) {}

    // Probability 0..1 of the modes other than the delay.
    void setRate(FailureMode mode, double probability) { FRates[static_cast<size_t>(mode)] = probability; }
    double rate(FailureMode mode) const { return FRates[static_cast<size_t>(mode)]; }
    void setDelayMs(int ms) { FDelayMs = ms; }
    int delayMs() const { return FDelayMs; }
    // From now on at most this many packets are lost, then none (a scale that misses a few
    // packets once); a negative limit is none.
    void setDropLimit(int limit)
    {
        FDropLimit = limit;
        FDropped = 0;
    }

    // Whether the mode strikes this packet; a mode with rate 0 draws nothing.
    bool strikes(FailureMode mode);
    // Changes one data byte of a 261-byte packet so its checksum no longer matches.
    void corrupt(QByteArray& packet);
    // A byte that is neither an acknowledgement nor a refusal.
    QByteArray corruptReplyCode();
    // A stray datagram: a refusal, a sealed 261-byte packet of random bytes, or 1 to 300 random
    // bytes, each as likely.
    QByteArray strayDatagram();

private:
    std::mt19937 FRandom;
    std::array<double, FailureModes.size()> FRates {};
    int FDelayMs = 0;
    int FDropLimit = -1;
    int FDropped = 0;
};
