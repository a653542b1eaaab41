/*
 * Runs the scale simulator. It prints usage for --help or -h, parses the options (exit 2 on bad
 * ones) and starts the Simulator (exit 1 if that fails). It then runs the event loop until a stop
 * signal quits it, and finally finishes the simulator, exiting 1 if that reports an error.
 */
#include "SimOptions.h"
#include "Simulator.h"

#include "app/StopSignal.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char* argv[])
{
    // Qt's own event dispatcher: lighter per serial read than the GLib one.
    qputenv("QT_NO_GLIB", "1");
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.contains(QStringLiteral("--help")) || arguments.contains(QStringLiteral("-h"))) {
        out << SimOptions::usage();
        return 0;
    }
    QString error;
    const std::optional<SimOptions> options = SimOptions::parse(arguments, &error);
    if (!options) {
        err << "tessra-scale-sim: " << error << "\n\n" << SimOptions::usage();
        return 2;
    }

    Simulator simulator(*options);
    if (!simulator.start(&error)) {
        err << "tessra-scale-sim: " << error << '\n';
        return 1;
    }
    StopSignal quitOnSignal([] { QCoreApplication::quit(); });
    out << "tessra-scale-sim: ready" << Qt::endl;
    app.exec();

    if (!simulator.finish(err, &error)) {
        // Each line of a multi-line error gets its own program-name prefix.
        err << "tessra-scale-sim: " << error.replace(QLatin1Char('\n'), QLatin1String("\ntessra-scale-sim: ")) << '\n';
        return 1;
    }
    return 0;
}
