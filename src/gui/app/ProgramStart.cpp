/*
 * Reads the desktop program's command line and starts the program in a fixed order. The
 * constructor handles the home folder and takes --demo out of the arguments. prepare() resolves
 * the program folder, builds the demo home when asked, inspects the folder into a startup report,
 * starts the program on that folder and starts the demo's simulated scales. showWindow() then
 * hands the list argument and the report to the main window. The static helpers answer --help,
 * --version and the display check before any of this. Until the window exists, problems go into
 * the report; after that, simulator failures are shown in a dialog.
 */
#include "ProgramStart.h"

#include "TFerrumForm.h"

#include "LanguageApply.h"
#include "common/UserDialogs.h"

#include "app/DemoHome.h"
#include "app/DemoSimulators.h"
#include "app/Startup.h"
#include "config/ProgramFolder.h"
#include "config/SystemSettings.h"
#include "config/TUserManager.h"

#include <QApplication>

#include <cstring>

ProgramStart::Information ProgramStart::informationRequest(int argc, const char* const* argv)
{
    // Starts at 1 to skip the program name. The first match returns, so "-h --version" gives Help
    // and "--version --help" gives Version.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
            return Information::Help;
        if (std::strcmp(argv[i], "--version") == 0)
            return Information::Version;
    }
    return Information::None;
}

const char* ProgramStart::usageText()
{
    return "usage: tessra [--home DIR] [--demo] [LIST.L32]\n"
           "\n"
           "The desktop program of TESSRA: the scale list, its workflows and dialogs.\n"
           "\n"
           "  --home DIR   the program folder (SYSTEM.CFG, language files, scale images, DB/, bak/);\n"
           "               default $TESSRA_HOME, else the folder of the program\n"
           "  --demo       make the demo home (once) and start its simulated scales with the program;\n"
           "               without --home the demo home is demo-home beside the program\n"
           "  LIST.L32     a scale list file (in the work folder) to open after the stored one\n"
           "  --help       print this text and exit\n"
           "  --version    print the version and exit\n"
           "\n"
           "Every workflow also runs without windows: tessra-cli --help.\n";
}

bool ProgramStart::displayAvailable(QString* reason)
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    // QT_QPA_PLATFORM names the platform plugin Qt will load; each plugin needs a different
    // display variable, so the check follows the chosen plugin.
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    const bool x11 = !qEnvironmentVariableIsEmpty("DISPLAY");
    const bool wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    // With no plugin named, either display server is enough.
    bool available = x11 || wayland;
    // An explicit xcb or wayland plugin needs its own variable. For example, QT_QPA_PLATFORM=xcb
    // with only WAYLAND_DISPLAY set gives false.
    if (platform.startsWith("xcb"))
        available = x11;
    else if (platform.startsWith("wayland"))
        available = wayland;
    else if (!platform.isEmpty())
        available = true; // offscreen, vnc, eglfs...: the plugin needs no display server
    // The reason is written only when the caller passed a place for it; null is allowed.
    if (!available && reason) {
        *reason = QStringLiteral("there is no display to show the window on (DISPLAY and WAYLAND_DISPLAY are not set).\n"
                                 "tessra-cli runs every workflow without one; \"tessra-cli --home DIR demo\" runs the demo.");
    }
    return available;
#else
    // On Windows, macOS and other systems a display is always assumed.
    Q_UNUSED(reason);
    return true;
#endif
}

ProgramStart::ProgramStart(QStringList arguments)
{
    // Handled before --demo is removed and before the list argument is read, so the home option is
    // not taken for the list file.
    FHome = ProgramFolder::takeHomeArgument(arguments);
    // removeAll drops every "--demo", so a repeated flag counts once and cannot be read as the
    // list file.
    FDemo = arguments.removeAll(QStringLiteral("--demo")) > 0;
    // Index 0 is the program name, so index 1 is the first argument left; value() gives an empty
    // string when there is none.
    FListArgument = arguments.value(1);
    // The demo home beside the program is used only when neither --home nor TESSRA_HOME names a
    // folder.
    if (FDemo && FHome.isEmpty() && qEnvironmentVariableIsEmpty("TESSRA_HOME"))
        FHome = DemoHome::defaultFolder(QApplication::applicationDirPath());
}

ProgramStart::~ProgramStart()
{
    // The window goes before the simulators stop. A failure signalled while they stop then finds
    // no window and is added to the report instead of opening a dialog on a closing window.
    FWindow.reset();
    if (FSimulators)
        FSimulators->stop();
}

bool ProgramStart::prepare(QString* error)
{
    FFolder = ProgramFolder::resolve(FHome);
    // A demo home that cannot be made stops the start; DemoHome fills in the error.
    if (FDemo && !DemoHome::prepare(FFolder, error))
        return false;
    // The folder is inspected before startProgram loads it, so the report holds what SYSTEM.CFG
    // and the language file contained as found.
    FReport = StartupReport::inspect(FFolder);
    startProgram(FFolder);
    // Errors of the user manager become visible only after the program has started on the folder.
    if (!UserManager().lastError().isEmpty())
        FReport.add(UserManager().lastError());
    // The setting values are checked only when a settings file was loaded.
    if (systemSettings().SettingsFile)
        FReport.checkSettingValues(*systemSettings().SettingsFile);
    // Runs after startProgram, once the language texts are loaded.
    ApplyGridFilterTexts();
    if (FDemo) {
        FSimulators = std::make_unique<DemoSimulators>(FFolder);
        // The simulators are the connection's context object, so the handler ends with them.
        // Before showWindow a failure lands in the report that the window will show; afterwards it
        // opens a warning on the window.
        QObject::connect(FSimulators.get(), &DemoSimulators::failed, FSimulators.get(), [this](const QString& message) {
            if (FWindow)
                UserDialogs::notify(FWindow.get(), UserDialogs::Kind::Warning, FWindow->baseCaption(), message);
            else
                FReport.add(message);
        });
        FSimulators->start();
    }
    return true;
}

TFerrumForm* ProgramStart::showWindow()
{
    // The window receives the report as it stands at this point, with the problems gathered in
    // prepare().
    FWindow = std::make_unique<TFerrumForm>(TFerrumForm::Options { FListArgument, FReport });
    FWindow->show();
    return FWindow.get();
}
