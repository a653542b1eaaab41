#include "SimOptions.h"

#include "FaultPlan.h"

#include "config/TextRules.h"

#include <QDir>
#include <QFileInfo>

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

bool parseSerialNumbers(const QString& text, SimOptions& options, QString* error)
{
    options.serialNumbers.clear();
    for (const QString& part : text.split(QLatin1Char(','))) {
        const std::optional<int> number = TextRules::parseInteger(part.toLatin1());
        if (!number) {
            *error = QStringLiteral("--serial-no: \"%1\" is not a number").arg(part);
            return false;
        }
        if (options.serialNumbers.contains(*number)) {
            *error = QStringLiteral("--serial-no: %1 is given twice").arg(*number);
            return false;
        }
        options.serialNumbers.append(*number);
    }
    options.config.serialNo = options.serialNumbers.first();
    return true;
}

// A failure-mode option: "VALUE" for every scale or "VALUE@N" for scale N only.
bool parseFault(const QString& option, const QString& text, SimOptions& options, QString* error)
{
    const QString name = option.mid(2);
    const qsizetype at = text.indexOf(QLatin1Char('@'));
    const QString valueText = at < 0 ? text : text.left(at);
    double value = 0.0;
    if (name == QLatin1String("delay") || name == QLatin1String("drop-limit")) {
        const std::optional<int> number = TextRules::parseInteger(valueText.toLatin1());
        if (!number || *number < 0) {
            *error = QStringLiteral("%1: \"%2\" is not a number of %3")
                         .arg(option, valueText, name == QLatin1String("delay") ? QStringLiteral("milliseconds") : QStringLiteral("packets"));
            return false;
        }
        value = *number;
    } else {
        const std::optional<double> rate = probability(option, valueText, error);
        if (!rate)
            return false;
        value = *rate;
    }
    if (at >= 0) {
        const std::optional<int> scale = integer(option, text.mid(at + 1), error);
        if (!scale)
            return false;
        options.scaleFaults.append({ *scale, name, value });
        return true;
    }
    if (name == QLatin1String("drop"))
        options.drop = value;
    else if (name == QLatin1String("refuse"))
        options.refuse = value;
    else if (name == QLatin1String("corrupt"))
        options.corrupt = value;
    else if (name == QLatin1String("corrupt-ack"))
        options.corruptAck = value;
    else if (name == QLatin1String("fake-ack"))
        options.fakeAck = value;
    else if (name == QLatin1String("stray"))
        options.stray = value;
    else if (name == QLatin1String("delay"))
        options.delayMs = static_cast<int>(value);
    else
        options.dropLimit = static_cast<int>(value);
    return true;
}

bool isFaultOption(const QString& option)
{
    for (const char* name : { "--drop", "--refuse", "--corrupt", "--corrupt-ack", "--fake-ack", "--stray", "--delay", "--drop-limit" }) {
        if (option == QLatin1String(name))
            return true;
    }
    return false;
}

} // namespace

void SimOptions::applyFaults(FaultPlan& plan, qint32 serialNo) const
{
    struct Rate {
        const char* option;
        FailureMode mode;
        double value;
    };
    Rate rates[] = { { "drop", FailureMode::Drop, drop },
                     { "refuse", FailureMode::Refuse, refuse },
                     { "corrupt", FailureMode::Corrupt, corrupt },
                     { "corrupt-ack", FailureMode::CorruptAck, corruptAck },
                     { "fake-ack", FailureMode::FakeAck, fakeAck },
                     { "stray", FailureMode::Stray, stray } };
    int delay = delayMs;
    int limit = dropLimit;
    for (const ScaleFault& fault : scaleFaults) {
        if (fault.serialNo != serialNo)
            continue;
        if (fault.option == QLatin1String("delay"))
            delay = static_cast<int>(fault.value);
        else if (fault.option == QLatin1String("drop-limit"))
            limit = static_cast<int>(fault.value);
        for (Rate& rate : rates) {
            if (fault.option == QLatin1String(rate.option))
                rate.value = fault.value;
        }
    }
    for (const Rate& rate : rates)
        plan.setRate(rate.mode, rate.value);
    plan.setDelayMs(delay);
    plan.setDropLimit(limit);
}

QString SimOptions::stateDirectoryOf(qint32 serialNo) const
{
    if (!bus() || stateDirectory.isEmpty())
        return stateDirectory;
    return QDir(stateDirectory).filePath(QString::number(serialNo));
}

QString SimOptions::transcriptPathOf(qint32 serialNo) const
{
    if (!bus() || transcriptPath.isEmpty())
        return transcriptPath;
    const QFileInfo file(transcriptPath);
    const QString suffix = file.suffix();
    const QString name = file.completeBaseName() + QLatin1Char('-') + QString::number(serialNo)
        + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
    return file.dir().filePath(name);
}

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
        if (option == QLatin1String("--udp")) {
            if (!parseUdp(value, options, error))
                return std::nullopt;
        } else if (option == QLatin1String("--serial")) {
            options.serialDevice = value;
        } else if (option == QLatin1String("--serial-no")) {
            if (!parseSerialNumbers(value, options, error))
                return std::nullopt;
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
        } else if (option == QLatin1String("--function")) {
            const std::optional<QByteArray> block = ScaleConfig::readFunctionFile(value, error);
            if (!block)
                return std::nullopt;
            options.config.functionBlock = *block;
        } else if (option == QLatin1String("--state")) {
            options.stateDirectory = value;
        } else if (option == QLatin1String("--transcript")) {
            options.transcriptPath = value;
        } else if (option == QLatin1String("--stray-from")) {
            if (!options.strayFrom.setAddress(value)) {
                *error = QStringLiteral("--stray-from %1: not an IP address").arg(value);
                return std::nullopt;
            }
        } else if (isFaultOption(option)) {
            if (!parseFault(option, value, options, error))
                return std::nullopt;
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
    if (options.bus() && (!options.udp.isEmpty() || options.serialDevice.isEmpty())) {
        *error = QStringLiteral("several serial numbers share one serial line: give --serial DEVICE and no --udp");
        return std::nullopt;
    }
    for (const ScaleFault& fault : options.scaleFaults) {
        if (!options.serialNumbers.contains(fault.serialNo)) {
            *error = QStringLiteral("--%1 ...@%2: no scale has the serial number %2").arg(fault.option).arg(fault.serialNo);
            return std::nullopt;
        }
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
        "         --serial-no N[,N...] --class 1024|5120|nolimit --kind LS|LP|LB\n"
        "         [--message-class 0..3] [--message-count N] [--font-type 0|3|4] [--name-width N]\n"
        "         [--firmware N] [--function FILE] [--state DIR] [--transcript FILE]\n"
        "         [--drop P[@N]] [--drop-limit K[@N]] [--delay MS[@N]] [--refuse P[@N]] [--corrupt P[@N]]\n"
        "         [--corrupt-ack P[@N]] [--fake-ack P[@N]] [--stray P[@N]] [--stray-from ADDR] [--seed N]\n"
        "\n"
        "One simulated label scale, reachable at every --udp address (port 5001 when left out) and\n"
        "on the serial DEVICE. It answers connects with its serial number, 1234, or the number of\n"
        "the IP address a packet arrives at; a scale of class 1024 or 5120 is kind LB, a no-limit\n"
        "scale LS or LP. --state DIR loads the scale's memory and sales from DIR and saves them there\n"
        "on SIGTERM; --transcript FILE gets one line \"CC AAAAA HEX512\" per accepted packet.\n"
        "--function FILE: the function settings block the scale starts with (256 bytes, or a\n"
        "FUNCTION.USR); without it, the block of settings never changed. A function.bin in the\n"
        "state directory is the block the scale was left with, and wins.\n"
        "\n"
        "A serial bus: --serial DEVICE --serial-no 11,12,13 puts one scale per number on the line\n"
        "(the model options apply to all; no --udp). Each answers only while it is the connected\n"
        "one, all count the broadcast packets they receive, and 1234 names none of them. Each keeps\n"
        "its state in DIR/N and its transcript in FILE with \"-N\" before the extension.\n"
        "\n"
        "failure modes (one generator per scale, seeded by --seed, default 1, plus the scale's\n"
        "place in --serial-no); VALUE@N applies to scale N only and replaces the plain VALUE there:\n");
    for (const FailureModeInfo& info : FailureModes)
        text += QStringLiteral("  --%1  %2\n").arg(QString::fromLatin1(info.option).leftJustified(11), QString::fromLatin1(info.meaning));
    text += QStringLiteral("  --drop-limit   at most this many packets are lost, then none\n");
    text += QStringLiteral("  --stray-from   the address fake acknowledgements and strays come from (another port of the\n"
                           "                 scale's own address when left out)\n");
    return text;
}
