#pragma once

#include "Command.h"

// "test-network --list FILE.L32 [--sessions N]": the network test over the scales of a scale list
// file. The status text is printed as the run goes, each scale's lines whole when the scale is
// done;
// the test report is written beside the list (FILE.Tst); its path and the mark of every row with
// an address ("row 4 (10.0.0.5): E", "-" for a row the run did not reach) go to the error stream.
// A list without any address is refused.
class TestNetworkCommand : public RunCommand
{
public:
    QString name() const override { return QStringLiteral("test-network"); }
    QString description() const override { return QStringLiteral("test every scale of a scale list (Test network)"); }

protected:
    QList<CommandOption> runOptions() const override;
    int executeRun(const CommandLine& line, const RunChoices& choices, Console& console) override;
};
