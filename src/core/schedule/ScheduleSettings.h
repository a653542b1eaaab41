#pragma once

#include <array>
#include <cstddef>

class IniFile;

// The scheduled jobs of SYSTEM.CFG [Schedule], as read at start-up.
enum class ScheduleJob {
    DownloadPlu = 0,
    UpdatePlu = 1,
    UpdatePrice = 2,
    UpdatePluAndUploadAccount = 3,
    // Started by a change of the first row's update file, not by a time.
    AutoUpdatePlu = 4,
};

constexpr int TimedJobCount = 4;

struct TimedJobSettings {
    bool enabled = false;
    int hour = 0;
    int minute = 0;
    bool repeat = false;
    int intervalSeconds = 0;
};

struct ScheduleSettings {
    // Indexed by ScheduleJob 0..3.
    std::array<TimedJobSettings, TimedJobCount> jobs;
    bool autoUpdatePlu = false; // [Schedule] UseDailyAutoUpdatePLU

    const TimedJobSettings& job(ScheduleJob kind) const { return jobs[static_cast<size_t>(kind)]; }
    static ScheduleSettings read(const IniFile& settings);
    // Writes every key of [Schedule]; an update job's interval as whole minutes and the seconds
    // left over. Inside a batch of the caller's, or each key saved at once.
    void write(IniFile& settings) const;
};
