#include "TestNetworkCommand.h"

#include "ConsoleInteraction.h"
#include "ConsoleRun.h"

#include "config/WorkDirectory.h"
#include "status/TextStatusSink.h"
#include "workflow/NetworkTestWorkflow.h"

#include <memory>

namespace {

constexpr char Usage[] = "usage: tessra-cli [--home DIR] test-network --list FILE.L32 [--yes|--no]\n";

} // namespace

int TestNetworkCommand::execute(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    QStringList rest = arguments;
    ConsoleInteraction::Answer answer;
    if (!ConsoleInteraction::takeAnswerOption(rest, answer)) {
        err << "tessra-cli test-network: give --yes or --no, not both\n" << Usage;
        return 2;
    }
    if (rest.size() != 2 || rest.first() != QLatin1String("--list")) {
        err << Usage;
        return 2;
    }

    const std::optional<ScaleListSnapshot> list = ConsoleRun::openScaleList(QStringLiteral("test-network"), rest.at(1), "tested", err);
    if (!list)
        return 2;

    TextStatusSink status;
    const bool ok = ConsoleRun::run(std::make_shared<NetworkTestWorkflow>(*list, WorkDirectory::current()), answer, status, out, err);
    const int tested = ConsoleRun::printRowMarks(*list, status, [](const ScaleRow& row) { return row.hasAddress(); }, err);
    if (tested == 0) {
        err << "tessra-cli test-network: " << rest.at(1) << " holds no scale address\n";
        return 1;
    }
    return ok ? 0 : 1;
}
