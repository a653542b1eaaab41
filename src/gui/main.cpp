#include "app/ProgramStart.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char* argv[])
{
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
