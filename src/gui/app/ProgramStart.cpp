#include "ProgramStart.h"

#include "DemoSimulators.h"
#include "TFerrumForm.h"

#include "LanguageApply.h"
#include "common/UserDialogs.h"

#include "app/DemoHome.h"
#include "app/Startup.h"
#include "config/ProgramFolder.h"
#include "config/SystemSettings.h"

#include <QApplication>

ProgramStart::ProgramStart(QStringList arguments)
{
    FHome = ProgramFolder::takeHomeArgument(arguments);
    FDemo = arguments.removeAll(QStringLiteral("--demo")) > 0;
    FListArgument = arguments.value(1);
    if (FDemo && FHome.isEmpty() && qEnvironmentVariableIsEmpty("TESSRA_HOME"))
        FHome = DemoHome::defaultFolder(QApplication::applicationDirPath());
}

ProgramStart::~ProgramStart()
{
    FWindow.reset();
    if (FSimulators)
        FSimulators->stop();
}

bool ProgramStart::prepare(QString* error)
{
    FFolder = ProgramFolder::resolve(FHome);
    if (FDemo && !DemoHome::prepare(FFolder, error))
        return false;
    FReport = StartupReport::inspect(FFolder);
    startProgram(FFolder);
    if (systemSettings().SettingsFile)
        FReport.checkSettingValues(*systemSettings().SettingsFile);
    ApplyGridFilterTexts();
    if (FDemo) {
        FSimulators = std::make_unique<DemoSimulators>(FFolder);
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
    FWindow = std::make_unique<TFerrumForm>(TFerrumForm::Options { FListArgument, FReport });
    FWindow->show();
    return FWindow.get();
}
