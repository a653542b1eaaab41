#pragma once

#include <QString>
#include <QStringList>

// tessra-cli run as a script runs it: its own process with the home given. The process settings
// are loaded once per process, so every home needs a process of its own.
struct CliRun {
    int code = -1; // -1 when the program crashed or did not finish in time
    QString out;
    QString err;
};

// input goes to the program's standard input, which is then closed.
CliRun runCli(const QString& home, const QStringList& arguments, int timeoutMs = 60000, const QByteArray& input = {});
