#pragma once

#include "app/StartupReport.h"

#include <QString>
#include <QStringList>

#include <memory>

class DemoSimulators;
class TFerrumForm;

// The start of the desktop program, in order: the command line (--home DIR, --demo, an optional
// scale list file), the demo home when asked for, a look at what SYSTEM.CFG and the language file
// hold, the settings loaded, the simulated scales of the demo, and the main window.
class ProgramStart
{
public:
    enum class Information { None, Help, Version };

    // --help or --version anywhere on the command line (the first one given wins).
    static Information informationRequest(int argc, const char* const* argv);
    static const char* usageText();
    // False, with the reason, where the window system has no display to show a window on (a
    // server or a container without X11 or Wayland): Qt would abort in its platform plugin.
    static bool displayAvailable(QString* reason);

    explicit ProgramStart(QStringList arguments);
    ~ProgramStart();

    // Everything before the main window; false with the reason when the program cannot start.
    bool prepare(QString* error);
    // The main window, shown; it tells what could not be read.
    TFerrumForm* showWindow();

    bool demo() const { return FDemo; }
    QString programFolder() const { return FFolder; }
    DemoSimulators* simulators() const { return FSimulators.get(); }

private:
    QString FHome;
    bool FDemo = false;
    QString FListArgument;
    QString FFolder;
    StartupReport FReport;
    std::unique_ptr<DemoSimulators> FSimulators;
    std::unique_ptr<TFerrumForm> FWindow;
};
