#pragma once

#include "Command.h"

// "test-network --list FILE.L32": the network test over the scales of a scale list file. The
// status text is printed as the transfer status window shows it, line by line as the run goes;
// the test report is written beside the list (FILE.Tst); its path and the mark of every row with
// an address ("row 4 (10.0.0.5): E", "-" for a row the run did not reach) go to the error stream.
// Exit status 0 when every row with an address ended "O", 1 otherwise (or when the list holds no
// address), 2 for a wrong command line or a list file that is refused.
class TestNetworkCommand : public Command
{
public:
    QString name() const override { return QStringLiteral("test-network"); }
    QString usage() const override
    {
        return QStringLiteral("test-network --list FILE.L32 [--yes|--no]   test every scale of a scale list");
    }
    int execute(const QStringList& arguments, QTextStream& out, QTextStream& err) override;
};
