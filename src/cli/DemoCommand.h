#pragma once

#include "Command.h"

// "demo": the demo without a display. Makes the demo home (the folder is created; files that
// exist are kept), starts its simulated scales (four on UDP, three on a serial line), runs the
// network test and a download of the demo list, then a download over the serial line, prints
// what each run did and how each scale ended, tells how to start the desktop program on the
// home, and stops the scales. Without --home the home is demo-home beside the program.
// Exit status 0 when every run ended with every scale "O", 1 otherwise.
class DemoCommand : public Command
{
public:
    QString name() const override { return QStringLiteral("demo"); }
    QString description() const override
    {
        return QStringLiteral("make the demo home (created when missing), start its simulated scales, run a network test and downloads, stop them");
    }
    QList<CommandOption> options() const override { return {}; }
    bool createsHome() const override { return true; }
    QString defaultHome() const override;
    bool prepareHome(const QString& programFolder, QTextStream& err) override;
    int execute(const CommandLine& line, Console& console) override;
};
