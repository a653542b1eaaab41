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
    // The program folder when neither --home nor TESSRA_HOME names one; empty: the executable's.
    virtual QString defaultHome() const { return {}; }
    // Called with the program folder (created when missing) before the settings are loaded from
    // it, for a command that makes its own home; false ends the command with exit status 1.
    virtual bool prepareHome(const QString& programFolder, QTextStream& err)
    {
        Q_UNUSED(programFolder);
        Q_UNUSED(err);
        return true;
    }
    // arguments excludes the program, --home and the command name. Returns the exit code.
    virtual int execute(const QStringList& arguments, QTextStream& out, QTextStream& err) = 0;
};
