/*
 * Parses a command's words against its declared options and arguments. parse walks the words once:
 * "--" ends the options, option words are matched by name and given their values, and every other
 * word becomes a positional argument. After the walk it checks the required options and the
 * argument count. resolveFiles later passes every file option and file argument through a
 * resolver.
 */
#include "CommandLine.h"

namespace {

const CommandOption* findOption(const QList<CommandOption>& options, const QString& name)
{
    for (const CommandOption& option : options) {
        if (option.name == name)
            return &option;
    }
    return nullptr;
}

// "-" alone is a word (standard input, a dash in a text); anything else starting with "-" is
// meant as an option.
bool looksLikeOption(const QString& word)
{
    // "-" alone is one character long, so it is kept as an argument.
    return word.size() > 1 && word.startsWith(QLatin1Char('-'));
}

} // namespace

std::optional<CommandLine> CommandLine::parse(const QList<CommandOption>& options, const QList<CommandArgument>& declared,
                                              const QStringList& arguments, QString* error)
{
    const auto fail = [error](const QString& text) -> std::optional<CommandLine> {
        if (error)
            *error = text;
        return std::nullopt;
    };
    CommandLine line;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& word = arguments[i];
        if (!optionsEnded && word == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        if (optionsEnded || !looksLikeOption(word)) {
            line.FArguments.append(word);
            continue;
        }
        const qsizetype equals = word.indexOf(QLatin1Char('='));
        // The name is the part before any "=", without its dashes. "--kind=a" gives "kind" and
        // "-x" gives "x".
        const QString name = (equals < 0 ? word : word.left(equals)).mid(word.startsWith(QLatin1String("--")) ? 2 : 1);
        const CommandOption* option = findOption(options, name);
        // Only the "--name" form is accepted. A single-dash word is refused as unknown even when
        // its name matches a declared option.
        if (!option || !word.startsWith(QLatin1String("--")))
            return fail(QStringLiteral("unknown option \"%1\"").arg(equals < 0 ? word : word.left(equals)));
        if (!option->takesValue()) {
            if (equals >= 0)
                return fail(QStringLiteral("--%1 takes no value").arg(name));
            // A switch stores one empty value each time it is given, so isSet() becomes true and
            // values() counts the repeats.
            line.FValues[name].append(QString());
            continue;
        }
        if (equals >= 0) {
            line.FValues[name].append(word.mid(equals + 1));
            continue;
        }
        if (i + 1 >= arguments.size())
            return fail(QStringLiteral("--%1 needs %2").arg(name, option->valueName.isEmpty() ? QStringLiteral("a value") : option->valueName));
        // The next word is taken as the value even when it starts with "-", so "--n -5" gives
        // "-5".
        line.FValues[name].append(arguments[++i]);
    }

    for (const CommandOption& option : options) {
        if (option.required && !line.isSet(option.name))
            return fail(QStringLiteral("--%1 %2 is required").arg(option.name, option.valueName).trimmed());
    }
    qsizetype required = 0;
    for (const CommandArgument& argument : declared)
        required += argument.optional ? 0 : 1;
    // Too many words names the first extra one. With one declared argument and two words given,
    // the second word is named.
    if (line.FArguments.size() > declared.size())
        return fail(QStringLiteral("unexpected argument \"%1\"").arg(line.FArguments.at(declared.size())));
    if (line.FArguments.size() < required)
        return fail(QStringLiteral("missing %1").arg(declared.at(line.FArguments.size()).name));
    return line;
}

QString CommandLine::value(const QString& option) const
{
    const QStringList given = FValues.value(option);
    // The last value given wins. An option never given yields an empty string.
    return given.isEmpty() ? QString() : given.last();
}

void CommandLine::resolveFiles(const QList<CommandOption>& options, const QList<CommandArgument>& declared,
                               const std::function<QString(const QString&)>& resolve)
{
    // Empty values, such as those of switches, are left as they are.
    for (const CommandOption& option : options) {
        if (!option.isFile() || !FValues.contains(option.name))
            continue;
        for (QString& value : FValues[option.name]) {
            if (!value.isEmpty())
                value = resolve(value);
        }
    }
    // Only words that have a declaration can be files.
    for (qsizetype i = 0; i < FArguments.size() && i < declared.size(); ++i) {
        if (declared.at(i).isFile && !FArguments[i].isEmpty())
            FArguments[i] = resolve(FArguments[i]);
    }
}
