#include "CliApplication.h"

#include <QGuiApplication>
#include <QTextStream>

#include <cstdio>
#include <cstdlib>

namespace {

// Standard error carries the program's own messages only: scripts and cron mail take every line
// there as a fault. Qt's notes (a missing XDG_RUNTIME_DIR, font fallbacks) are dropped; a fatal
// one still ends the program with its text.
void keepQtMessagesOff(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "tessra-cli: %s\n", message.toLocal8Bit().constData());
        std::abort();
    }
}

} // namespace

int main(int argc, char* argv[])
{
    qInstallMessageHandler(keepQtMessagesOff);
    // Glyphs of the scale fonts are drawn with the font engine; a console program needs no screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    out.setEncoding(QStringConverter::Utf8);
    err.setEncoding(QStringConverter::Utf8);
    return runCli(QGuiApplication::arguments(), out, err);
}
