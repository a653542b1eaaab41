#include "FunctionCommands.h"

#include "config/CodePage.h"
#include "config/SystemSettings.h"
#include "function/FunctionBlock.h"
#include "function/FunctionFiles.h"

#include <QFile>

int BuildFunctionCommand::execute(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    QByteArray section;
    bool factory = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QLatin1String("--factory")) {
            factory = true;
        } else if (argument == QLatin1String("--section") && i + 1 < arguments.size()) {
            section = CodePage::fromText(arguments[++i]);
        } else if (argument.startsWith(QLatin1String("--section="))) {
            section = CodePage::fromText(argument.mid(10));
        } else {
            err << "tessra-cli build-function: unexpected argument \"" << argument << "\"\n";
            return 2;
        }
    }
    const PrepareFunctionResult result = PrepareFunction(section, factory);
    if (!result.written) {
        err << "tessra-cli build-function: cannot write " << result.error << '\n';
        return 1;
    }
    out << result.path << " built from [" << CodePage::toText(result.section) << "]"
        << (factory ? " (factory variant)" : "") << '\n';
    return 0;
}

int ReadFunctionCommand::execute(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    if (arguments.size() != 1) {
        err << "usage: tessra-cli [--home DIR] read-function FILE\n";
        return 2;
    }
    const QString path = arguments.first();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        err << "tessra-cli read-function: cannot read " << path << ": " << file.errorString() << '\n';
        return 1;
    }
    if (file.size() != FunctionBlock::BlockSize) {
        err << "tessra-cli read-function: " << path << " has " << file.size() << " bytes; a function block has "
            << FunctionBlock::BlockSize << '\n';
        return 1;
    }
    const QByteArray block = file.readAll();
    QString error;
    if (!UpLoadFunction(block, &error)) {
        err << "tessra-cli read-function: " << error << '\n';
        return 1;
    }
    out << "function block of " << path << " written to [Default] and [Set BarCode] of "
        << systemSettings().SettingsFile->path() << '\n';
    return 0;
}
