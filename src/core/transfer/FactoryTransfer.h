#pragma once

#include "FactoryParameters.h"
#include "FirmwareImage.h"

#include "workflow/ScaleWorkflow.h"

#include <QString>

#include <optional>

// The factory transfer of "Download data" for one scale: the factory parameter block of
// facconfig.ini (command 0x50, with the longer wait of FactoryRetryInterval) and, when the file
// asks for it, the program file after it (update unlock, service step, update mode, pages; see
// ProgramUpdateSteps). After a program the scale restarts; it is connected again so the rest of
// the download reaches it.
class FactoryTransfer
{
public:
    static constexpr int FactoryRetryInterval = 2400;
    // The line added when a scale took its factory parameters.
    static QString doneLine() { return QStringLiteral("下载工厂参数成功!"); }

    // Reads facconfig.ini and the program file it names, once per run. Nothing, with the line
    // naming the file added, when facconfig.ini or the program file cannot be read. A program
    // file that does not exist sends no program, as the factory tools always did, and says so.
    static std::optional<FactoryTransfer> prepare(WorkflowContext& context, const ScaleListSnapshot& list);

    StepResult run(SessionContext& session, const ScaleVisit& visit) const;

    bool sendsProgram() const { return FFirmware.has_value(); }

private:
    FactoryParameters FParameters;
    std::optional<FirmwareImage> FFirmware;
    bool FServiceCode = false;
};
