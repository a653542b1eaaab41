/*
 * Carries out the operator-report and security-log commands. Each one opens the scale list named
 * by --list and returns the usage exit code when the list cannot be opened. Otherwise it builds
 * its workflow on a copy of that snapshot and hands it to ConsoleRun::runScales, together with the
 * run choices. Both commands take the same single option. Only the operator report prints
 * something after the run: the report's path, when the workflow says it wrote one.
 */
#include "ScaleReportCommands.h"

#include "ConsoleRun.h"

#include "sales/OperatorReportWorkflow.h"
#include "sales/SecurityLogWorkflow.h"

#include <QDir>

#include <memory>

namespace {

QList<CommandOption> listOption()
{
    return { { QStringLiteral("list"), CommandOption::Kind::InputFile, QStringLiteral("FILE.L32"), QStringLiteral("the scale list"), true } };
}

} // namespace

QList<CommandOption> OperatorReportCommand::runOptions() const
{
    return listOption();
}

int OperatorReportCommand::executeRun(const CommandLine& line, const RunChoices& choices, Console& console)
{
    const std::optional<ScaleListSnapshot> list = ConsoleRun::openScaleList(name(), line.value(QStringLiteral("list")), "taken", console.err);
    if (!list)
        return ExitCode::Usage;
    // The workflow is kept in a named pointer rather than created inside the call, so its report
    // state can still be read once runScales returns.
    const auto workflow = std::make_shared<OperatorReportWorkflow>(*list);
    const int code = ConsoleRun::runScales(workflow, choices, name(), console);
    // The path is printed whenever the report was written, whatever exit code the run returns, so
    // a run that failed on some scales still names the file it produced.
    if (workflow->reportWritten())
        console.out << QDir::toNativeSeparators(workflow->reportPath()) << '\n';
    return code;
}

QList<CommandOption> SecurityLogCommand::runOptions() const
{
    return listOption();
}

int SecurityLogCommand::executeRun(const CommandLine& line, const RunChoices& choices, Console& console)
{
    const std::optional<ScaleListSnapshot> list = ConsoleRun::openScaleList(name(), line.value(QStringLiteral("list")), "taken", console.err);
    if (!list)
        return ExitCode::Usage;
    return ConsoleRun::runScales(std::make_shared<SecurityLogWorkflow>(*list), choices, name(), console);
}
