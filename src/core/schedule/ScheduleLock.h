#pragma once

#include <QLockFile>
#include <QString>

// One program per program folder runs the unattended work (the schedule, the machine tasks, the
// trace codes): the desktop program for the life of its window, or the headless service for the
// life of the service. A lock file in the folder, beside the per-run lock; the second program to
// start finds it held and leaves the unattended work to the first. A lock left by a program that
// crashed or was killed is taken over (the process it names is gone).
class ScheduleLock
{
public:
    static constexpr char FileName[] = "tessra-schedule.lock";

    explicit ScheduleLock(const QString& programFolder);

    // True when this program now runs the unattended work: the lock is taken, or the folder can
    // hold no lock file at all (read only: there is nobody to keep apart). False when another
    // program holds it.
    bool tryLock();
    bool isLocked() const { return FFile.isLocked(); }
    // The program and process holding the lock ("tessra-cli, process 1234"), when another does.
    QString holder() const;
    QString path() const { return FPath; }

private:
    QString FPath;
    QLockFile FFile;
};
