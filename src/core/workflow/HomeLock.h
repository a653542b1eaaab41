#pragma once

#include <QLockFile>
#include <QString>

#include <functional>

// One run at a time in a program folder, whichever program starts it (the desktop program,
// tessra-cli from cron or a script): a lock file in the folder, held for the length of a run, so
// two programs never work the same scales, serial port or files at once. The lock names the
// process that holds it; a lock left by a program that crashed or was killed is free again.
class HomeLock
{
public:
    static constexpr char FileName[] = "tessra-run.lock";
    // How often a run that waits for the lock looks again.
    static constexpr int RetryMs = 100;

    explicit HomeLock(const QString& programFolder);

    // False only when another run holds the lock. A folder where no lock file can be made (read
    // only) has nothing to keep apart: the run goes on without the lock.
    bool tryLock();
    // Waits until the lock is taken (as tryLock), or until giveUp, asked every RetryMs, says to
    // stop waiting (false).
    bool lock(const std::function<bool()>& giveUp);
    void unlock();
    bool isLocked() const { return FFile.isLocked(); }
    // The program and process holding the lock ("tessra-cli, process 1234"), when another does.
    QString holder() const;
    // The program and process named by a lock file ("tessra-cli, process 1234"); empty when it names none.
    static QString holderOf(const QLockFile& file);

private:
    QLockFile FFile;
};
