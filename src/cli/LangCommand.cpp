/*
 * Prints the language text for the key given as the first argument, passed as Latin-1.
 */
#include "LangCommand.h"

#include "config/LanguageTable.h"

int LangCommand::execute(const CommandLine& line, Console& console)
{
    console.out << GetLangText(line.argument(0).toLatin1()) << '\n';
    return ExitCode::Done;
}
