#include "LanguageApply.h"
#include "MainWindowShell.h"

#include "config/ProgramFolder.h"
#include "app/Startup.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QStringList arguments = QApplication::arguments();
    const QString home = ProgramFolder::takeHomeArgument(arguments);
    startProgram(home);
    ApplyGridFilterTexts();

    MainWindowShell window;
    window.show();
    ApplyLanguageAll();
    return app.exec();
}
