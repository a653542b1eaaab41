/*
 * Moves the preferences dialog's values between the Preferences record and the two settings files.
 * read takes each value from SYSTEM.CFG and the trace-code folder from the local file, using
 * defaults for missing keys. write saves the SYSTEM.CFG values in one batch and only then touches
 * the local file. scheduleProblem checks the repeat intervals separately; write stores the
 * schedule without checking it.
 */
#include "Preferences.h"

#include "config/CodePage.h"
#include "config/IniFile.h"
#include "config/PasswordCipher.h"
#include "config/SettingRanges.h"

namespace {

// Any stored value other than 1, such as 2 or -1, reads as 0.
int zeroOrOne(int value)
{
    return value == 1 ? 1 : 0;
}

} // namespace

Preferences Preferences::read(const IniFile& ini, const IniFile& local, const QString& programFolder)
{
    Preferences p;
    // When WorkDir is missing, the program folder is used, converted to the settings' code page.
    p.workDir = ini.readString("TESSRA", "WorkDir", CodePage::fromText(programFolder));
    // The decimal position and the number of parallel sessions are read through SettingRanges
    // rather than directly.
    p.decimalPosition = SettingRanges::read(ini, "Decimal", "Position");
    p.fullCode = ini.readBool("Language", "isFullCode", false);
    p.rebateWay = zeroOrOne(ini.readInteger("TESSRA", "RebateWay", 0));
    p.hotkeyWay = zeroOrOne(ini.readInteger("TESSRA", "HotkeyWay", 0));
    p.filterPluByIp = ini.readBool("TESSRA", "FilterPLUChk", false);
    p.traceCodeDir = local.readString("set", "TraceCodeDir");
    p.parallelSessions = SettingRanges::read(ini, "Comm", "Parallel sessions");
    for (int i = 0; i < WeightUnitCount; ++i)
        p.weightUnits[static_cast<size_t>(i)] = ini.readString("User Weight Unit", QByteArray::number(i));
    p.sbcsName = ini.readString("Scale Font", "SBCS Name");
    // Both font weights default to 4 when missing.
    p.sbcsWeight = ini.readInteger("Scale Font", "SBCS Weight", 4);
    p.dbcsName = ini.readString("Scale Font", "DBCS Name");
    p.dbcsWeight = ini.readInteger("Scale Font", "DBCS Weight", 4);
    p.schedule = ScheduleSettings::read(ini);
    p.exchange = ExchangeSettings::read(ini);
    return p;
}

QByteArray Preferences::scheduleProblem() const
{
    const TimedJobSettings& plu = schedule.job(ScheduleJob::UpdatePlu);
    // Only repeating jobs are checked, so a one-time job passes with any interval. A repeating PLU
    // update every 20 seconds returns the PLU key before the price job is looked at.
    if (plu.repeat && plu.intervalSeconds < MinimumRepeatSeconds)
        return "sUpdatePlutimeCannotLess";
    const TimedJobSettings& price = schedule.job(ScheduleJob::UpdatePrice);
    if (price.repeat && price.intervalSeconds < MinimumRepeatSeconds)
        return "sUpdatePricetimeCannotLess";
    return {};
}

bool Preferences::write(IniFile& ini, IniFile& local) const
{
    // Every SYSTEM.CFG write below is held until commitBatch saves them together.
    ini.beginBatch();
    ini.writeString("TESSRA", "WorkDir", workDir);
    ini.writeInteger("Decimal", "Position", decimalPosition);
    ini.writeBool("Language", "isFullCode", fullCode);
    ini.writeInteger("TESSRA", "RebateWay", rebateWay);
    ini.writeInteger("TESSRA", "HotkeyWay", hotkeyWay);
    ini.writeBool("TESSRA", "FilterPLUChk", filterPluByIp);
    ini.writeInteger("Comm", "Parallel sessions", parallelSessions);
    for (int i = 0; i < WeightUnitCount; ++i)
        ini.writeString("User Weight Unit", QByteArray::number(i), weightUnits[static_cast<size_t>(i)]);
    ini.writeString("Scale Font", "SBCS Name", sbcsName);
    ini.writeInteger("Scale Font", "SBCS Weight", sbcsWeight);
    ini.writeString("Scale Font", "DBCS Name", dbcsName);
    ini.writeInteger("Scale Font", "DBCS Weight", dbcsWeight);
    schedule.write(ini);
    const ExchangeSettings& x = exchange;
    ini.writeBool("TCPIP", "UseTCPIP", x.UseTCPIP);
    ini.writeString("TCPIP", "Address", x.Address);
    ini.writeInteger("TCPIP", "Port", x.Port);
    ini.writeBool("FTP", "UseFtp", x.UseFtp);
    ini.writeString("FTP", "Host", x.FtpHost);
    ini.writeInteger("FTP", "Port", x.FtpPort);
    ini.writeString("FTP", "User", x.FtpUser);
    // A password ending in a zero byte cannot be typed; an empty one is stored empty.
    ini.writeString("FTP", "Pass", PasswordCipher::storedForm(x.FtpPassword).value_or(QByteArray()));
    ini.writeString("FTP", "Dir", x.FtpDir);
    ini.writeBool("FTP", "Binary Mode", x.FtpBinaryMode);
    ini.writeBool("External Program", "Start", x.StartExternalProgram);
    ini.writeString("External Program", "App1", x.App1);
    ini.writeString("External Program", "App2", x.App2);
    // When SYSTEM.CFG cannot be saved, the local file is left untouched.
    if (!ini.commitBatch())
        return false;
    // The local file is written only when the folder changed, and the result of that write is
    // returned.
    if (local.readString("set", "TraceCodeDir") != traceCodeDir)
        return local.writeString("set", "TraceCodeDir", traceCodeDir);
    return true;
}

QString Preferences::storedDirectory(const QString& chosen)
{
    // "D:\" has 3 characters and becomes "D:\.". Longer paths are stored unchanged.
    return chosen.size() <= 3 ? chosen + QLatin1Char('.') : chosen;
}

PreferenceVisibility PreferenceVisibility::of(const QByteArray& languageCode, const QByteArray& area, bool showTraceCode)
{
    PreferenceVisibility v;
    const bool venezuela = languageCode == "VENEZUELA";
    v.weightUnitTab = !venezuela;
    v.tcpipTab = !venezuela;
    // Indonesia hides only the external program tab, while Venezuela hides all three tabs.
    v.externalProgramTab = !venezuela && languageCode != "INDONESIA";
    // The double-byte font is shown for either the Chinese language or the China area.
    v.doubleByteFont = languageCode == "CHINESE" || area == "CHINA";
    v.traceCodeDir = showTraceCode;
    return v;
}
