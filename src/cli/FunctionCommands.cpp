/*
 * Implements two commands around the scale's function block. build-function calls PrepareFunction
 * for a SYSTEM.CFG section, optionally the factory variant, and reports the file it wrote.
 * read-function reads a block file, checks its size against FunctionBlock::BlockSize, and hands it
 * to UpLoadFunction to apply it to the settings. Text passes between QString and the settings'
 * bytes through CodePage in both directions.
 */
#include "FunctionCommands.h"

#include "config/CodePage.h"
#include "config/FileRead.h"
#include "config/SystemSettings.h"
#include "function/FunctionBlock.h"
#include "function/FunctionFiles.h"

QList<CommandOption> BuildFunctionCommand::options() const
{
    return { { QStringLiteral("section"), CommandOption::Kind::Value, QStringLiteral("NAME"),
               QStringLiteral("the scale's section of SYSTEM.CFG") },
             { QStringLiteral("factory"), CommandOption::Kind::Switch, {}, QStringLiteral("the factory variant") } };
}

int BuildFunctionCommand::execute(const CommandLine& line, Console& console)
{
    // The reported section is taken from result.section rather than from this value, so the
    // section PrepareFunction actually used is the one printed.
    const QByteArray section = CodePage::fromText(line.value(QStringLiteral("section")));
    const bool factory = line.isSet(QStringLiteral("factory"));
    const PrepareFunctionResult result = PrepareFunction(section, factory);
    if (!result.written) {
        console.err << "tessra-cli build-function: cannot write " << result.error << '\n';
        return ExitCode::Failed;
    }
    console.out << result.path << " built from [" << CodePage::toText(result.section) << "]" << (factory ? " (factory variant)" : "")
                << '\n';
    return ExitCode::Done;
}

int ReadFunctionCommand::execute(const CommandLine& line, Console& console)
{
    const QString path = line.argument(0);
    // Read past the block's size, so a whole FUNCTION.USR or a dump is told by its size.
    constexpr qint64 ReadLimit = qint64(1) << 20;
    // The limit is 1 MiB (1 << 20). Reading up to it lets a longer file show its real size in the
    // message below instead of being cut to BlockSize and looking right.
    FileRead::Problem problem;
    const std::optional<QByteArray> block = FileRead::read(path, ReadLimit, &problem);
    if (!block) {
        console.err << "tessra-cli read-function: " << problem.message(path) << '\n';
        return ExitCode::Usage;
    }
    // The size must match exactly. A file that is too short and one that is too long are both
    // usage errors.
    if (block->size() != FunctionBlock::BlockSize) {
        console.err << "tessra-cli read-function: " << path << " has " << block->size() << " bytes; a function block has "
                    << FunctionBlock::BlockSize << '\n';
        return ExitCode::Usage;
    }
    QString error;
    // A block of the right size that cannot be applied counts as Failed, not Usage, which keeps
    // bad input apart from a failed write.
    if (!UpLoadFunction(*block, &error)) {
        console.err << "tessra-cli read-function: " << error << '\n';
        return ExitCode::Failed;
    }
    console.out << "function block of " << path << " written to [Default] and [Set BarCode] of "
                << systemSettings().SettingsFile->path() << '\n';
    return ExitCode::Done;
}
