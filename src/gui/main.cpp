/*
 * Starts the program: answers help and version requests on standard output, checks for a display,
 * then lets ProgramStart prepare and show the main window before the event loop runs. Each failure
 * writes a message to standard error and exits with code 1.
 */
#include "app/ProgramStart.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char* argv[])
{
    // Answered before the window system or any folder is touched: they work without a display
    // and leave no trace.
    switch (ProgramStart::informationRequest(argc, argv)) {
    case ProgramStart::Information::Help:
        std::fputs(ProgramStart::usageText(), stdout);
        return 0;
    case ProgramStart::Information::Version:
        std::printf("tessra %s\n", TESSRA_VERSION);
        return 0;
    case ProgramStart::Information::None:
        break;
    }
    QString missingDisplay;
    // Checked before QApplication is built, so a missing display ends the program with a message
    // before Qt needs one.
    if (!ProgramStart::displayAvailable(&missingDisplay)) {
        std::fprintf(stderr, "tessra: %s\n", qPrintable(missingDisplay));
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("TESSRA"));
    QApplication::setApplicationVersion(QStringLiteral(TESSRA_VERSION));
    ProgramStart start(QApplication::arguments());
    QString error;
    if (!start.prepare(&error)) {
        std::fprintf(stderr, "tessra: %s\n", qPrintable(error));
        return 1;
    }
    start.showWindow();
    return QApplication::exec();
}
