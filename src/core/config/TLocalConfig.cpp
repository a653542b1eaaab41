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

TLocalConfig& GetLocalConfig()
{
    static QMutex creation;
    static std::unique_ptr<TLocalConfig> instance;
    QMutexLocker lock(&creation);
    if (!instance)
        instance = std::make_unique<TLocalConfig>(systemSettings().ProgramFolder + QStringLiteral("ParamCfg.dat"));
    return *instance;
}
