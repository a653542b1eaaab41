#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The programs of the product family that the desktop program only starts (the PLU manager, the
// label editor, the NI manager): each lives in the program folder under the name the settings
// give, and is started with its arguments, in a normal window, without waiting for it.
namespace ExternalProgram {

// The command line of such a program ("NORPLU.exe D 5") may hold at most this many characters.
constexpr int MaxCommandLine = 255;

enum class Outcome { Started, NotFound, CommandLineTooLong, StartFailed };

struct Result {
    Outcome outcome = Outcome::Started;
    QString program; // the full path
    QString detail; // the system's reason when the start failed

    bool started() const { return outcome == Outcome::Started; }
    // What to tell the user, in the process language; empty when the program started.
    QString message() const;
};

// The program named in the folder, matched without regard to letter case.
QString pathIn(const QString& folder, const QByteArray& name);
bool exists(const QString& folder, const QByteArray& name);

// Starts the program with the folder as its working directory. A missing program, one that
// cannot be run and a command line longer than MaxCommandLine are reported, never started cut.
Result start(const QString& program, const QStringList& arguments, const QString& workingDirectory);

} // namespace ExternalProgram
