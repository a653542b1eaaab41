#include "LangCommand.h"

#include "config/LanguageTable.h"

int LangCommand::execute(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    if (arguments.size() != 1) {
        err << "usage: tessra-cli [--home DIR] lang KEY\n";
        return 2;
    }
    out << GetLangText(arguments.first().toLatin1()) << '\n';
    return 0;
}
