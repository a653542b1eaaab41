// Takes the README's pictures: the main window on the demo list, and the transfer status window
// after a network test of the simulated scales. Run under a display of 1280x800 (scripts/screenshots
// starts one with Xvfb): tessra-screenshots OUTPUT-FOLDER HOME-FOLDER.

#include "app/DemoSimulators.h"
#include "app/TFerrumForm.h"
#include "scalelist/ScaleListGrid.h"

#include "app/DemoHome.h"
#include "app/Startup.h"
#include "config/ProgramFolder.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QPixmap>
#include <QScreen>
#include <QThread>
#include <QTimer>

#include <cstdio>

namespace {

constexpr QSize kWindowSize(1280, 800);

bool waitFor(const std::function<bool()>& done, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    return true;
}

void settle()
{
    waitFor([] { return false; }, 400);
}

bool save(QWidget* window, const QString& path)
{
    const QPixmap picture = window->grab();
    if (!picture.save(path)) {
        std::fprintf(stderr, "tessra-screenshots: cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("wrote %s (%dx%d)\n", qPrintable(path), picture.width(), picture.height());
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("TESSRA"));
    QApplication::setApplicationVersion(QStringLiteral(TESSRA_VERSION));
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() != 3) {
        std::fprintf(stderr, "usage: tessra-screenshots OUTPUT-FOLDER HOME-FOLDER\n");
        return 2;
    }
    const QDir output(arguments.at(1));
    const QString folder = ProgramFolder::resolve(arguments.at(2));
    QString error;
    if (!DemoHome::prepare(folder, &error)) {
        std::fprintf(stderr, "tessra-screenshots: %s\n", qPrintable(error));
        return 1;
    }
    startProgram(folder);

    DemoSimulators simulators(folder);
    if (!simulators.start() || !waitFor([&] { return simulators.readyCount() == simulators.count(); }, 10000)) {
        std::fprintf(stderr, "tessra-screenshots: the simulated scales did not start\n");
        return 1;
    }

    TFerrumForm window({ QString(), StartupReport() });
    window.resize(kWindowSize);
    window.move(0, 0);
    window.show();
    settle();
    window.grid()->setPosition({ 3, 4 });
    settle();
    if (!save(&window, output.filePath(QStringLiteral("main-window.png"))))
        return 1;
    return 0;
}
