#pragma once

#include "IniFile.h"

#include <QByteArray>

// ParamCfg.dat in the program folder: the folder of the trace code files.
class TLocalConfig
{
public:
    explicit TLocalConfig(const QString& path);

    QByteArray TraceCodeDir() const { return FTraceCodeDir; }
    // Writes [set] "TraceCodeDir" only when the value differs from the kept one.
    void SetTraceCodeDir(const QByteArray& text);

private:
    IniFile FFile;
    QByteArray FTraceCodeDir;
};

// The single instance for the process program folder, created on first use.
TLocalConfig& GetLocalConfig();
// The single instance anew, for the process program folder as it is now.
void ReloadLocalConfig();
