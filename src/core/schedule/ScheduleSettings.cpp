/*
 * Maps each timed job of the Schedule section to its keys through one table, indexed like
 * ScheduleJob 0..3, so read and write walk the same keys in the same order. The automatic PLU
 * update flag is the one key outside the table.
 */
#include "ScheduleSettings.h"

#include "config/IniFile.h"

namespace {

struct JobKeys {
    const char* enabled;
    const char* hour;
    const char* minute;
    const char* repeat;
    const char* intervalMinutes;
    int defaultMinutes;
    const char* intervalSeconds; // nullptr: the interval is whole minutes
};

// The order must match ScheduleJob, from row 0 DownloadPlu to row 3 UpdatePluAndUploadAccount.
// Only the two update jobs store leftover seconds, and a missing interval reads as 240 or 60
// minutes.
constexpr JobKeys kKeys[TimedJobCount] = {
    { "UseDailyDownloadPLU", "DownloadHour", "DownloadMinute", "UseCycDownloadPLU", "CycDownloadPLUInterval", 240, nullptr },
    { "UseDailyUpdatePLU", "UpdateHour", "UpdateMinute", "UseCycUpdatePLU", "CycUpdatePLUInterval", 60, "CycUpdatePLUSecs" },
    { "UseDailyUpdatePrice", "UpdatePriceHour", "UpdatePriceMinute", "UseCycUpdatePrice", "CycUpdatePriceInterval", 60, "CycUpdatePriceSecs" },
    { "UseDailyUploadAccount", "UploadAccountHour", "UploadAccountMinute", "UseCycUploadAccount", "CycUploadAccountInterval", 60, nullptr },
};

constexpr char Section[] = "Schedule";

} // namespace

ScheduleSettings ScheduleSettings::read(const IniFile& ini)
{
    ScheduleSettings settings;
    for (int kind = 0; kind < TimedJobCount; ++kind) {
        const JobKeys& keys = kKeys[kind];
        TimedJobSettings& job = settings.jobs[static_cast<size_t>(kind)];
        job.enabled = ini.readBool(Section, keys.enabled, false);
        job.hour = ini.readInteger(Section, keys.hour, 0);
        job.minute = ini.readInteger(Section, keys.minute, 0);
        job.repeat = ini.readBool(Section, keys.repeat, false);
        // Adds both keys into seconds: 5 minutes and 30 seconds give 330, while a job with no
        // seconds key keeps whole minutes.
        job.intervalSeconds = ini.readInteger(Section, keys.intervalMinutes, keys.defaultMinutes) * 60
            + (keys.intervalSeconds ? ini.readInteger(Section, keys.intervalSeconds, 0) : 0);
    }
    settings.autoUpdatePlu = ini.readBool(Section, "UseDailyAutoUpdatePLU", false);
    return settings;
}

void ScheduleSettings::write(IniFile& ini) const
{
    for (int kind = 0; kind < TimedJobCount; ++kind) {
        const JobKeys& keys = kKeys[kind];
        const TimedJobSettings& job = jobs[static_cast<size_t>(kind)];
        ini.writeBool(Section, keys.enabled, job.enabled);
        ini.writeInteger(Section, keys.hour, job.hour);
        ini.writeInteger(Section, keys.minute, job.minute);
        ini.writeBool(Section, keys.repeat, job.repeat);
        // Splits the seconds back: 330 writes 5 minutes and, only where a seconds key exists, 30
        // seconds; for the other jobs the leftover seconds are dropped.
        ini.writeInteger(Section, keys.intervalMinutes, job.intervalSeconds / 60);
        if (keys.intervalSeconds)
            ini.writeInteger(Section, keys.intervalSeconds, job.intervalSeconds % 60);
    }
    ini.writeBool(Section, "UseDailyAutoUpdatePLU", autoUpdatePlu);
}
