#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QtGlobal>

// One timed transfer of one machine: it fires when the clock shows Next ("hh:mm") while the
// moment lies between Start and End, either once a day or every Cycle minutes.
struct TFerrumTask {
    // The five tasks of a machine, in this order.
    enum Kind { FirstLabelFormat, SecondLabelFormat, PluDownload, PluUpdate, HotkeyDownload };
    static constexpr int KindCount = 5;

    // Outcome of the last run.
    static constexpr qint32 ResultDone = 0;
    static constexpr qint32 ResultFailed = -1;
    static constexpr qint32 ResultNoConnection = -2;
    static constexpr qint32 ResultNotRun = 1;

    qint32 Enabled = 0; // 1 = on
    qint32 Repeat = 0; // 1 = every Cycle minutes, else once a day at Start's clock time
    QDateTime Start;
    QDateTime End;
    qint32 Cycle = 0; // minutes
    QByteArray Next; // "hh:mm"
    qint32 Result = ResultNotRun;
    // The minute the task fired last. A task whose next time is the same clock minute (a Cycle of
    // a whole number of days) must not fire again on every tick of that minute.
    QDateTime LastFired;

    // A fresh task, off, whose window is the one moment now.
    void Reset(const QDateTime& now);

    // Next after dayStep days: 0 when the task timer is switched on, 1 after the task fired.
    // Repeating: now plus Cycle minutes, Cycle taken as a clock text (hours wrap at 24, so 1440
    // minutes add nothing). Otherwise Start moves on by dayStep days and Next is its clock time.
    void ComputeNext(const QDateTime& now, int dayStep);

    // On, within its window, the clock at Next, and not fired in this minute yet.
    bool IsDue(const QDateTime& now) const;
    // Marks the task fired now and computes its next time.
    void Fire(const QDateTime& now);

    // The clock offset of a Cycle in minutes (0..1439): hours are counted modulo 24 and a
    // negative Cycle counts as 0.
    static int cycleClockMinutes(qint32 cycle);
    static QByteArray clockText(const QDateTime& moment);
};
