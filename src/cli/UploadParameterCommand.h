#pragma once

#include "Command.h"

// "upload-parameter --list FILE.L32 [--sessions N]": the function settings of every selected
// scale of the list are read back and written to section "Default" and "Set BarCode" of the
// home's SYSTEM.CFG (the block itself is kept as UpLoadParameter.hex). A scale that does not
// answer the read ends the run. Exit status 0 when every selected scale ended "O".
class UploadParameterCommand : public RunCommand
{
public:
    QString name() const override { return QStringLiteral("upload-parameter"); }
    QString description() const override
    {
        return QStringLiteral("read the function settings of the selected scales back into SYSTEM.CFG");
    }

protected:
    QList<CommandOption> runOptions() const override;
    int executeRun(const CommandLine& line, const RunChoices& choices, Console& console) override;
};
