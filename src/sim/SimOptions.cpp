#include "SimOptions.h"

#include "FaultPlan.h"

#include "config/TextRules.h"

namespace {

constexpr quint16 DefaultPort = 5001;

QString valueOf(const QStringList& arguments, int& i, QString* error)
{
    if (i + 1 >= arguments.size()) {
        *error = QStringLiteral("%1 needs a value").arg(arguments.at(i));
        return {};
    }
    return arguments.at(++i);
}

std::optional<int> integer(const QString& option, const QString& text, QString* error)
{
    const std::optional<int> value = TextRules::parseInteger(text.toLatin1());
    if (!value)
        *error = QStringLiteral("%1: \"%2\" is not a number").arg(option, text);
    return value;
}

std::optional<double> probability(const QString& option, const QString& text, QString* error)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || value < 0.0 || value > 1.0) {
        *error = QStringLiteral("%1: \"%2\" is not a probability 0..1").arg(option, text);
        return std::nullopt;
    }
    return value;
}

bool parseUdp(const QString& text, SimOptions& options, QString* error)
{
    const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    QString host = colon < 0 ? text : text.left(colon);
    quint16 port = DefaultPort;
    if (colon >= 0) {
        bool ok = false;
        const uint value = text.mid(colon + 1).toUInt(&ok);
        if (!ok || value == 0 || value > 0xFFFF) {
            *error = QStringLiteral("--udp %1: bad port").arg(text);
            return false;
        }
        port = static_cast<quint16>(value);
    }
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
        host = host.mid(1, host.size() - 2);
    QHostAddress address;
    if (!address.setAddress(host)) {
        *error = QStringLiteral("--udp %1: not an IP address").arg(text);
        return false;
    }
    options.udp.append({ address, port });
    return true;
}

} // namespace

std::optional<SimOptions> SimOptions::parse(const QStringList& arguments, QString* error)
{
    SimOptions options;
    bool haveSerialNo = false;
    bool haveClass = false;
    bool haveKind = false;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString option = arguments.at(i);
        const QString value = valueOf(arguments, i, error);
        if (!error->isEmpty())
            return std::nullopt;
        std::optional<int> number;
        std::optional<double> rate;
        if (option == QLatin1String("--udp")) {
            if (!parseUdp(value, options, error))
                return std::nullopt;
        } else if (option == QLatin1String("--serial")) {
            options.serialDevice = value;
        } else if (option == QLatin1String("--serial-no")) {
            if (!(number = integer(option, value, error)))
                return std::nullopt;
            options.config.serialNo = *number;
            haveSerialNo = true;
        } else if (option == QLatin1String("--class")) {
            if (value == QLatin1String("1024"))
                options.config.pluClass = ScaleConfig::PluClass::Plu1024;
            else if (value == QLatin1String("5120"))
                options.config.pluClass = ScaleConfig::PluClass::Plu5120;
            else if (value == QLatin1String("nolimit"))
                options.config.pluClass = ScaleConfig::PluClass::NoLimit;
            else {
                *error = QStringLiteral("--class must be 1024, 5120 or nolimit, not \"%1\"").arg(value);
                return std::nullopt;
            }
            haveClass = true;
        } else if (option == QLatin1String("--kind")) {
            options.config.kind = value.toLatin1();
            haveKind = true;
        } else if (option == QLatin1String("--message-class")) {
            if (!(number = integer(option, value, error)))
                return std::nullopt;
            options.config.messageClass = *number;
        } else if (option == QLatin1String("--message-count")) {
            if (!(number = integer(option, value, error)))
                return std::nullopt;
            options.config.messageCount = *number;
        } else if (option == QLatin1String("--font-type")) {
            if (!(number = integer(option, value, error)))
                return std::nullopt;
            options.config.fontType = *number;
        } else if (option == QLatin1String("--name-width")) {
            if (!(number = integer(option, value, error)))
                return std::nullopt;
            options.config.nameWidth = *number;
        } else if (option == QLatin1String("--firmware")) {
            if (!(number = integer(option, value, error)))
                return std::nullopt;
            options.config.firmware = *number;
        } else if (option == QLatin1String("--state")) {
            options.stateDirectory = value;
        } else if (option == QLatin1String("--transcript")) {
            options.transcriptPath = value;
        } else if (option == QLatin1String("--drop")) {
            if (!(rate = probability(option, value, error)))
                return std::nullopt;
            options.drop = *rate;
        } else if (option == QLatin1String("--refuse")) {
            if (!(rate = probability(option, value, error)))
                return std::nullopt;
            options.refuse = *rate;
        } else if (option == QLatin1String("--corrupt")) {
            if (!(rate = probability(option, value, error)))
                return std::nullopt;
            options.corrupt = *rate;
        } else if (option == QLatin1String("--delay")) {
            if (!(number = integer(option, value, error)) || *number < 0) {
                *error = QStringLiteral("--delay: \"%1\" is not a number of milliseconds").arg(value);
                return std::nullopt;
            }
            options.delayMs = *number;
        } else if (option == QLatin1String("--seed")) {
            if (!(number = integer(option, value, error)))
                return std::nullopt;
            options.seed = static_cast<quint32>(*number);
        } else {
            *error = QStringLiteral("unknown option \"%1\"").arg(option);
            return std::nullopt;
        }
    }
    if (!haveSerialNo || !haveClass || !haveKind) {
        *error = QStringLiteral("--serial-no, --class and --kind are required");
        return std::nullopt;
    }
    if (options.udp.isEmpty() && options.serialDevice.isEmpty()) {
        *error = QStringLiteral("give at least one --udp ADDR:PORT or --serial DEVICE");
        return std::nullopt;
    }
    *error = options.config.validate();
    if (!error->isEmpty())
        return std::nullopt;
    return options;
}

QString SimOptions::usage()
{
    QString text = QStringLiteral(
        "usage: tessra-scale-sim --udp ADDR:PORT [--udp ADDR:PORT ...] [--serial DEVICE]\n"
        "         --serial-no N --class 1024|5120|nolimit --kind LS|LP|LB\n"
        "         [--message-class 0..3] [--message-count N] [--font-type 0|3|4] [--name-width N]\n"
        "         [--firmware N] [--state DIR] [--transcript FILE]\n"
        "         [--drop P] [--delay MS] [--refuse P] [--corrupt P] [--seed N]\n"
        "\n"
        "One simulated label scale, reachable at every --udp address (port 5001 when left out) and\n"
        "on the serial DEVICE. It answers connects with its serial number, 1234, or the number of\n"
        "the IP address a packet arrives at; a scale of class 1024 or 5120 is kind LB, a no-limit\n"
        "scale LS or LP. --state DIR loads the scale's memory and sales from DIR and saves them there\n"
        "on SIGTERM; --transcript FILE gets one line \"CC AAAAA HEX512\" per accepted packet.\n"
        "\n"
        "failure modes (one generator, seeded by --seed, default 1):\n");
    for (const FailureModeInfo& info : FailureModes)
        text += QStringLiteral("  --%1  %2\n").arg(QString::fromLatin1(info.option).leftJustified(8), QString::fromLatin1(info.meaning));
    return text;
}
