#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// An option a command takes: "--name", "--name VALUE" or "--name=VALUE".
struct CommandOption {
    enum class Kind {
        Switch,
        Value,
        InputFile, // a file the command reads; a relative name is taken in the work folder
        OutputFile, // a file the command writes; likewise
    };

    QString name; // without the leading "--"
    Kind kind = Kind::Switch;
    QString valueName; // "FILE", "N"; shown in the usage
    QString help;
    bool required = false; // the command line is refused without it

    bool takesValue() const { return kind != Kind::Switch; }
    bool isFile() const { return kind == Kind::InputFile || kind == Kind::OutputFile; }
};

// A word of the command line that is not an option, in order.
struct CommandArgument {
    QString name; // "FILE", "TEXT"
    bool isFile = false; // a relative name is taken in the work folder
    bool optional = false;
};

// A command's arguments, parsed against what it declared. Options may be given more than once:
// value() is the last, values() all of them.
class CommandLine
{
public:
    // Nothing, with error naming the fault (an unknown option, a missing value, a required option
    // left out, a missing or an extra argument), when arguments do not fit the declarations.
    static std::optional<CommandLine> parse(const QList<CommandOption>& options, const QList<CommandArgument>& declared,
                                            const QStringList& arguments, QString* error);

    bool isSet(const QString& option) const { return FValues.contains(option); }
    QString value(const QString& option) const;
    QStringList values(const QString& option) const { return FValues.value(option); }
    const QStringList& arguments() const { return FArguments; }
    QString argument(int index) const { return FArguments.value(index); }

    // Every file option and file argument passed through resolve (relative names made absolute).
    void resolveFiles(const QList<CommandOption>& options, const QList<CommandArgument>& declared,
                      const std::function<QString(const QString&)>& resolve);

private:
    QHash<QString, QStringList> FValues; // a switch holds one empty value per time given
    QStringList FArguments;
};
