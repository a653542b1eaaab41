#pragma once

#include "exchange/ExchangeSettings.h"
#include "schedule/ScheduleSettings.h"

#include <QByteArray>
#include <QString>

#include <array>

class IniFile;

// What the preferences dialog edits, as SYSTEM.CFG (and ParamCfg.dat for the trace-code folder)
// holds it. read() takes every value, write() puts every value back in one batch, so Cancel
// (never calling write) leaves the files as they were.
struct Preferences {
    static constexpr int WeightUnitCount = 25;
    // The shortest repeat interval of the update jobs: an update every few seconds would keep the
    // scales busy all day.
    static constexpr int MinimumRepeatSeconds = 30;

    // General
    QByteArray workDir; // [TESSRA] WorkDir, the program folder when missing
    int decimalPosition = 2; // [Decimal] Position, the value in force (0..2)
    bool fullCode = false; // [Language] isFullCode
    int rebateWay = 0; // [TESSRA] RebateWay, 0 or 1
    int hotkeyWay = 0; // [TESSRA] HotkeyWay, 0 or 1
    bool filterPluByIp = false; // [TESSRA] FilterPLUChk
    QByteArray traceCodeDir; // ParamCfg.dat [set] TraceCodeDir
    int parallelSessions = 8; // [Comm] "Parallel sessions", 1..98
    // Weight unit: [User Weight Unit] "0".."24"
    std::array<QByteArray, WeightUnitCount> weightUnits;
    // Scale fonts: [Scale Font]
    QByteArray sbcsName;
    int sbcsWeight = 4;
    QByteArray dbcsName;
    int dbcsWeight = 4;
    // Schedule: [Schedule]; the update jobs' intervals in whole seconds.
    ScheduleSettings schedule;
    // TCP/IP, FTP and External program: [TCPIP], [FTP] (the password deciphered), [External Program]
    ExchangeSettings exchange;

    static Preferences read(const IniFile& settings, const IniFile& local, const QString& programFolder);
    // The language key of the first repeat interval that is too short ("sUpdatePlutimeCannotLess"
    // or "sUpdatePricetimeCannotLess"), or nothing when the schedule can be stored.
    QByteArray scheduleProblem() const;
    // Writes every value; the FTP password is stored enciphered. False, with settings' lastError,
    // when SYSTEM.CFG or ParamCfg.dat could not be written.
    bool write(IniFile& settings, IniFile& local) const;

    // A chosen directory as it is stored: a drive root ("D:\") gets a "." so that it names the
    // folder and not the drive.
    static QString storedDirectory(const QString& chosen);
};

// Which tabs and controls the dialog shows for an installation.
struct PreferenceVisibility {
    bool weightUnitTab = true;
    bool tcpipTab = true;
    bool externalProgramTab = true;
    bool doubleByteFont = false; // also "Use full charset for LFZK" and the rare characters
    bool traceCodeDir = false;

    static PreferenceVisibility of(const QByteArray& languageCode, const QByteArray& area, bool showTraceCode);
};
