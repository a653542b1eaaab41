#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    err << "usage: tessra-scale-sim [options]\n";
    return QCoreApplication::arguments().contains(QStringLiteral("--help")) ? 0 : 2;
}
