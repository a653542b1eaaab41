#include "ImageTargetOptions.h"

bool takeOptionValue(QStringList& arguments, const QString& option, QString& value, bool& present)
{
    present = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == option && i + 1 < arguments.size()) {
            value = arguments[i + 1];
            arguments.remove(i, 2);
            present = true;
            return true;
        }
        if (argument == option)
            return false;
        if (argument.startsWith(option + QLatin1Char('='))) {
            value = argument.mid(option.size() + 1);
            arguments.remove(i);
            present = true;
            return true;
        }
    }
    return true;
}

namespace {

bool numberIn(const QString& text, int low, int high, int& value)
{
    bool ok = false;
    value = text.toInt(&ok);
    return ok && value >= low && value <= high;
}

} // namespace

bool takeImageTargetOptions(QStringList& arguments, ImageTarget& target, QTextStream& err)
{
    QString value;
    bool present = false;
    auto fail = [&](const char* option) {
        err << "tessra-cli: bad value for " << option << ": \"" << value << "\"\n";
        return false;
    };
    if (!takeOptionValue(arguments, QStringLiteral("--class"), value, present))
        return fail("--class");
    if (present) {
        if (value == QLatin1String("1024"))
            target.pluClass = PluClass::Plu1024;
        else if (value == QLatin1String("5120"))
            target.pluClass = PluClass::Plu5120;
        else if (value.compare(QLatin1String("nolimit"), Qt::CaseInsensitive) == 0)
            target.pluClass = PluClass::NoLimit;
        else
            return fail("--class");
    }
    if (!takeOptionValue(arguments, QStringLiteral("--kind"), value, present))
        return fail("--kind");
    if (present) {
        const QString kind = value.toUpper();
        if (kind != QLatin1String("LS") && kind != QLatin1String("LP") && kind != QLatin1String("LB"))
            return fail("--kind");
        target.scaleKind = kind.toLatin1();
    }
    int number = 0;
    if (!takeOptionValue(arguments, QStringLiteral("--message-class"), value, present) || (present && !numberIn(value, 0, 3, number)))
        return fail("--message-class");
    if (present)
        target.messageClass = number;
    if (!takeOptionValue(arguments, QStringLiteral("--message-count"), value, present) || (present && !numberIn(value, 0, 65535, number)))
        return fail("--message-count");
    if (present) {
        target.messageCount = number;
        target.messageCountReported = true;
    }
    if (!takeOptionValue(arguments, QStringLiteral("--name-width"), value, present) || (present && !numberIn(value, 1, 255, number)))
        return fail("--name-width");
    if (present)
        target.nameWidth = number;
    if (!takeOptionValue(arguments, QStringLiteral("--font-type"), value, present) || (present && !numberIn(value, 0, 255, number)))
        return fail("--font-type");
    if (present)
        target.fontType = number;
    if (!takeOptionValue(arguments, QStringLiteral("--firmware"), value, present) || (present && !numberIn(value, 0, 65535, number)))
        return fail("--firmware");
    if (present)
        target.firmwareNumber = number;
    if (!takeOptionValue(arguments, QStringLiteral("--label-flag"), value, present) || (present && !numberIn(value, 0, 1, number)))
        return fail("--label-flag");
    if (present)
        target.labelFlags[0] = number;
    return true;
}
