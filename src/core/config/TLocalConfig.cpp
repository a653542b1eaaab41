/*
 * Keeps the trace code folder read from ParamCfg.dat and writes it back only when it changes. One
 * instance is created lazily under a mutex for the program folder that systemSettings holds at
 * that moment.
 */
#include "TLocalConfig.h"

#include "SystemSettings.h"

#include <QMutex>

TLocalConfig::TLocalConfig(const QString& path)
    : FFile(path)
    , FTraceCodeDir(FFile.readString("set", "TraceCodeDir"))
{
}

void TLocalConfig::SetTraceCodeDir(const QByteArray& text)
{
    if (text == FTraceCodeDir)
        return;
    FFile.writeString("set", "TraceCodeDir", text);
    FTraceCodeDir = text;
}

namespace {

QMutex localCreation;
std::unique_ptr<TLocalConfig> localInstance;

} // namespace

TLocalConfig& GetLocalConfig()
{
    QMutexLocker lock(&localCreation);
    if (!localInstance)
        localInstance = std::make_unique<TLocalConfig>(systemSettings().ProgramFolder + QStringLiteral("ParamCfg.dat"));
    return *localInstance;
}

void ReloadLocalConfig()
{
    QMutexLocker lock(&localCreation);
    localInstance = std::make_unique<TLocalConfig>(systemSettings().ProgramFolder + QStringLiteral("ParamCfg.dat"));
}
