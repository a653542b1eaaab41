#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>

// One subcommand of tessra-cli. The streams are injected so tests run commands in-process.
class Command
{
public:
    virtual ~Command() = default;
    virtual QString name() const = 0;
    virtual QString usage() const = 0;
    // arguments excludes the program, --home and the command name. Returns the exit code.
    virtual int execute(const QStringList& arguments, QTextStream& out, QTextStream& err) = 0;
};
