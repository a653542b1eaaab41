#pragma once

#include "Command.h"

// "download-hotkey --list FILE.L32 [--sessions N]": every selected scale of the list gets the
// hotkey image of its key file. Exit status 0 when every selected scale ended "O".
class DownloadHotkeyCommand : public RunCommand
{
public:
    QString name() const override { return QStringLiteral("download-hotkey"); }
    QString description() const override { return QStringLiteral("send the hotkeys of each selected scale's key file"); }

protected:
    QList<CommandOption> runOptions() const override;
    int executeRun(const CommandLine& line, const RunChoices& choices, Console& console) override;
};

// "build-hotkey FILE --class 1024|5120|nolimit": writes Hotkey.hex in the home folder as a
// download would build it for such a scale, and prints its path. FILE is a key file (*.KEY) or
// a PLU text file, from which tempRdKey.Key is first made in the work folder.
class BuildHotkeyCommand : public Command
{
public:
    QString name() const override { return QStringLiteral("build-hotkey"); }
    QString description() const override { return QStringLiteral("build Hotkey.hex from a key file or a PLU text file"); }
    QList<CommandOption> options() const override;
    QList<CommandArgument> arguments() const override { return { { QStringLiteral("FILE"), true } }; }
    int execute(const CommandLine& line, Console& console) override;
};

// "hotkey-layout --plu FILE --keys FILE.KEY --print FILE.pdf": the key overlay of a scale's
// keyboard, the PLUs of the key file (or the keys of a .HotKey layout) at the keyboard's
// physical size, as a PDF for a shop without the desktop program at hand.
class HotkeyLayoutCommand : public Command
{
public:
    QString name() const override { return QStringLiteral("hotkey-layout"); }
    QString description() const override { return QStringLiteral("print the hotkey overlay of a key file as a PDF at real size"); }
    QList<CommandOption> options() const override;
    int execute(const CommandLine& line, Console& console) override;
};
