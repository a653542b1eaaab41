/*
 * Parses the simulator's command line into SimOptions. Every option takes one value. Model and
 * failure-mode options are first tried on throwaway objects to check the value, then stored as
 * ScaleSetting entries, optionally tied to one scale with VALUE@NAME; all other options fill plain
 * fields. After the loop, parse checks the combination of fleet, serial and UDP options, that
 * every named scale exists, and that each scale's configuration validates. configOf and
 * applyFaults later replay the stored settings through settle, so a scale's own value beats the
 * plain one; its state and transcript paths are derived from the base paths by the scale's name.
 */
#include "SimOptions.h"

#include "FaultPlan.h"

#include "config/TextRules.h"

#include <QDir>
#include <QFileInfo>

namespace {

constexpr quint16 DefaultPort = 5001;

// Returns the next argument and moves i past it; at the end of the list it sets *error instead.
// parse detects that through *error because an empty value is allowed, so *error must be empty
// when parse starts.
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

// Both ends are allowed: "0", "0.25" and "1" pass, while "1.5" and "x" fail.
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
    // Each --udp adds one more address.
    options.udp.append({ address, port });
    return true;
}

bool parseSerialNumbers(const QString& text, SimOptions& options, QString* error)
{
    // A later --serial-no replaces an earlier one; a repeated number such as "11,12,11" is
    // refused.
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
    return true;
}

// Four decimal parts: the short forms an IPv4 parser also takes ("127.1") are typing errors here.
std::optional<QHostAddress> ipv4Address(const QString& text)
{
    QHostAddress address;
    if (text.count(QLatin1Char('.')) != 3 || !address.setAddress(text) || address.protocol() != QAbstractSocket::IPv4Protocol)
        return std::nullopt;
    return address;
}

// "FIRST-LAST" or a single address: one scale per address of the range.
bool parseFleet(const QString& text, SimOptions& options, QString* error)
{
    // A single address gives one end that serves as both first and last, so a fleet of one scale;
    // "a-b-c" has three ends and is refused.
    const QStringList ends = text.split(QLatin1Char('-'));
    const std::optional<QHostAddress> first = ipv4Address(ends.first());
    const std::optional<QHostAddress> last = ipv4Address(ends.last());
    if (ends.size() > 2 || !first || !last) {
        *error = QStringLiteral("--fleet %1: give FIRST-LAST, two IPv4 addresses").arg(text);
        return false;
    }
    const qint64 from = first->toIPv4Address();
    const qint64 to = last->toIPv4Address();
    if (to < from) {
        *error = QStringLiteral("--fleet %1: the last address comes before the first").arg(text);
        return false;
    }
    if (to - from >= SimOptions::MaxFleet) {
        *error = QStringLiteral("--fleet %1: more than %2 scales").arg(text).arg(SimOptions::MaxFleet);
        return false;
    }
    // A later --fleet replaces an earlier one.
    options.fleet.clear();
    for (qint64 address = from; address <= to; ++address)
        options.fleet.append(QHostAddress(static_cast<quint32>(address)));
    return true;
}

// The options that describe a scale, beside the failure modes.
const char* const ModelOptions[] = { "class",    "kind",     "message-class", "message-count", "font-type",
                                      "name-width", "firmware", "function",      "refuse-clear" };

// Names accepted here go into scaleSettings and may carry @NAME; any other name is handled by
// parse's own branches.
bool isScaleOption(const QString& name)
{
    for (const char* model : ModelOptions) {
        if (name == QLatin1String(model))
            return true;
    }
    for (const FailureModeInfo& info : FailureModes) {
        if (name == QLatin1String(info.option))
            return true;
    }
    return name == QLatin1String("drop-limit");
}

// Gives one scale the value of one of its options; false, with the reason, when the value is wrong.
bool applySetting(const SimOptions::ScaleSetting& setting, ScaleConfig& config, FaultPlan& faults, QString* error)
{
    const QString& name = setting.option;
    const QString& value = setting.value;
    const QString option = QStringLiteral("--") + name;
    if (name == QLatin1String("class")) {
        if (value == QLatin1String("1024"))
            config.pluClass = ScaleConfig::PluClass::Plu1024;
        else if (value == QLatin1String("5120"))
            config.pluClass = ScaleConfig::PluClass::Plu5120;
        else if (value == QLatin1String("nolimit"))
            config.pluClass = ScaleConfig::PluClass::NoLimit;
        else {
            *error = QStringLiteral("--class must be 1024, 5120 or nolimit, not \"%1\"").arg(value);
            return false;
        }
        return true;
    }
    if (name == QLatin1String("kind")) {
        // The kind is stored as it is given; validate checks it against the class after parsing.
        config.kind = value.toLatin1();
        return true;
    }
    if (name == QLatin1String("function")) {
        // readFunctionFile fills *error itself when the file is rejected.
        const std::optional<QByteArray> block = ScaleConfig::readFunctionFile(value, error);
        if (!block)
            return false;
        config.functionBlock = *block;
        return true;
    }
    if (name == QLatin1String("refuse-clear")) {
        const std::optional<int> number = TextRules::parseInteger(value.toLatin1());
        if (!number || *number < 0) {
            *error = QStringLiteral("%1: \"%2\" is not a number of clears").arg(option, value);
            return false;
        }
        config.refusedClears = *number;
        return true;
    }
    // Both take a whole number of 0 or more; 0 is allowed.
    if (name == QLatin1String("delay") || name == QLatin1String("drop-limit")) {
        const std::optional<int> number = TextRules::parseInteger(value.toLatin1());
        if (!number || *number < 0) {
            *error = QStringLiteral("%1: \"%2\" is not a number of %3")
                         .arg(option, value, name == QLatin1String("delay") ? QStringLiteral("milliseconds") : QStringLiteral("packets"));
            return false;
        }
        if (name == QLatin1String("delay"))
            faults.setDelayMs(*number);
        else
            faults.setDropLimit(*number);
        return true;
    }
    for (const FailureModeInfo& info : FailureModes) {
        if (name == QLatin1String(info.option)) {
            const std::optional<double> rate = probability(option, value, error);
            if (rate)
                faults.setRate(info.mode, *rate);
            return rate.has_value();
        }
    }
    // What is left are the integer model options: the number is parsed once and routed by name,
    // and the final branch sets firmware.
    const std::optional<int> number = integer(option, value, error);
    if (!number)
        return false;
    if (name == QLatin1String("message-class"))
        config.messageClass = *number;
    else if (name == QLatin1String("message-count"))
        config.messageCount = *number;
    else if (name == QLatin1String("font-type"))
        config.fontType = *number;
    else if (name == QLatin1String("name-width"))
        config.nameWidth = *number;
    else
        config.firmware = *number;
    return true;
}

// The name of a scale as given after "@", written as scaleNames() writes it.
std::optional<QString> scaleName(const QString& option, const QString& text, QString* error)
{
    // A name with a dot must be a four-part IPv4 address, and a name without one must be an
    // integer. Either way it is written back in the form scaleNames() produces, so the two can be
    // compared as strings.
    if (text.contains(QLatin1Char('.'))) {
        const std::optional<QHostAddress> address = ipv4Address(text);
        if (!address)
            *error = QStringLiteral("%1 ...@%2: not an IPv4 address").arg(option, text);
        return address ? std::optional(address->toString()) : std::nullopt;
    }
    const std::optional<int> number = integer(option, text, error);
    return number ? std::optional(QString::number(*number)) : std::nullopt;
}

// The plain settings, then those given for the scale (none for an empty name).
void settle(const SimOptions& options, const QString& scale, ScaleConfig* config, FaultPlan* faults)
{
    ScaleConfig unusedConfig;
    FaultPlan unusedFaults;
    QString unusedError;
    // The first pass applies the plain settings and the second the scale's own. Within a pass the
    // last one given wins, and an own value beats a plain one whatever their order on the command
    // line. Errors are dropped because parse has already checked every setting; the unused objects
    // take whichever half was not asked for.
    for (const bool own : { false, true }) {
        for (const SimOptions::ScaleSetting& setting : options.scaleSettings) {
            if (own ? (!scale.isEmpty() && setting.scale == scale) : setting.scale.isEmpty())
                applySetting(setting, config ? *config : unusedConfig, faults ? *faults : unusedFaults, &unusedError);
        }
    }
}

} // namespace

QStringList SimOptions::scaleNames() const
{
    QStringList names;
    // Fleet addresses come first, then serial numbers; parse rejects giving both.
    for (const QHostAddress& address : fleet)
        names.append(address.toString());
    for (const qint32 serialNo : serialNumbers)
        names.append(QString::number(serialNo));
    return names;
}

ScaleConfig SimOptions::configOf(const QString& scale) const
{
    ScaleConfig scaleConfig;
    settle(*this, scale, &scaleConfig, nullptr);
    if (isFleet())
        scaleConfig.serialNo = static_cast<qint32>(QHostAddress(scale).toIPv4Address());
    else
        scaleConfig.serialNo = scale.toInt();
    return scaleConfig;
}

void SimOptions::applyFaults(FaultPlan& plan, const QString& scale) const
{
    settle(*this, scale, nullptr, &plan);
}

QString SimOptions::stateDirectoryOf(const QString& scale) const
{
    // A single scale uses the directory as it is; several scales each get DIR/NAME.
    if (!severalScales() || stateDirectory.isEmpty())
        return stateDirectory;
    return QDir(stateDirectory).filePath(scale);
}

QString SimOptions::transcriptPathOf(const QString& scale) const
{
    if (!severalScales() || transcriptPath.isEmpty())
        return transcriptPath;
    // "sim.log" for scale 13 becomes "sim-13.log" in the same directory, and "sim" becomes
    // "sim-13"; completeBaseName keeps any earlier dots.
    const QFileInfo file(transcriptPath);
    const QString suffix = file.suffix();
    const QString name = file.completeBaseName() + QLatin1Char('-') + scale + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
    return file.dir().filePath(name);
}

std::optional<SimOptions> SimOptions::parse(const QStringList& arguments, QString* error)
{
    SimOptions options;
    bool haveClass = false;
    bool haveKind = false;
    // Index 0 is the program name and is skipped.
    for (int i = 1; i < arguments.size(); ++i) {
        const QString option = arguments.at(i);
        // Even an unknown option takes the next argument as its value before it is reported.
        const QString value = valueOf(arguments, i, error);
        if (!error->isEmpty())
            return std::nullopt;
        // An argument without "--" gets an empty name, which no scale option matches, so it falls
        // through to the unknown-option error.
        const QString name = option.startsWith(QLatin1String("--")) ? option.mid(2) : QString();
        if (isScaleOption(name)) {
            const qsizetype at = value.indexOf(QLatin1Char('@'));
            ScaleSetting setting { name, at < 0 ? value : value.left(at), {} };
            if (at >= 0) {
                const std::optional<QString> scale = scaleName(option, value.mid(at + 1), error);
                if (!scale)
                    return std::nullopt;
                setting.scale = *scale;
            }
            // The trial apply only checks the value; the setting itself is stored and replayed
            // later by settle.
            ScaleConfig checkedConfig;
            FaultPlan checkedFaults;
            if (!applySetting(setting, checkedConfig, checkedFaults, error))
                return std::nullopt;
            // Only plain class and kind values count as given, since every scale needs them; a
            // value given only for one scale does not.
            haveClass |= at < 0 && name == QLatin1String("class");
            haveKind |= at < 0 && name == QLatin1String("kind");
            options.scaleSettings.append(setting);
        } else if (option == QLatin1String("--udp")) {
            if (!parseUdp(value, options, error))
                return std::nullopt;
        } else if (option == QLatin1String("--serial")) {
            options.serialDevice = value;
        } else if (option == QLatin1String("--serial-no")) {
            if (!parseSerialNumbers(value, options, error))
                return std::nullopt;
        } else if (option == QLatin1String("--fleet")) {
            if (!parseFleet(value, options, error))
                return std::nullopt;
        } else if (option == QLatin1String("--state")) {
            options.stateDirectory = value;
        } else if (option == QLatin1String("--transcript")) {
            options.transcriptPath = value;
        } else if (option == QLatin1String("--sales")) {
            options.salesFile = value;
        } else if (option == QLatin1String("--security-log")) {
            options.securityLogFile = value;
        } else if (option == QLatin1String("--make-sales")) {
            const std::optional<int> number = integer(option, value, error);
            if (!number)
                return std::nullopt;
            if (*number < 0) {
                *error = QStringLiteral("%1 must be 0 or more").arg(option);
                return std::nullopt;
            }
            options.makeSales = *number;
        } else if (option == QLatin1String("--stray-from")) {
            if (!options.strayFrom.setAddress(value)) {
                *error = QStringLiteral("--stray-from %1: not an IP address").arg(value);
                return std::nullopt;
            }
        } else if (option == QLatin1String("--seed")) {
            const std::optional<int> number = integer(option, value, error);
            if (!number)
                return std::nullopt;
            options.seed = static_cast<quint32>(*number);
        } else {
            *error = QStringLiteral("unknown option \"%1\"").arg(option);
            return std::nullopt;
        }
    }
    if (options.isFleet()) {
        if (!options.udp.isEmpty() || !options.serialDevice.isEmpty() || !options.serialNumbers.isEmpty()) {
            *error = QStringLiteral("--fleet gives each address a scale of its own: no --udp, --serial or --serial-no");
            return std::nullopt;
        }
        if (!haveClass || !haveKind) {
            *error = QStringLiteral("--class and --kind are required");
            return std::nullopt;
        }
    } else {
        if (options.serialNumbers.isEmpty() || !haveClass || !haveKind) {
            *error = QStringLiteral("--serial-no, --class and --kind are required");
            return std::nullopt;
        }
        if (options.udp.isEmpty() && options.serialDevice.isEmpty()) {
            *error = QStringLiteral("give at least one --udp ADDR:PORT or --serial DEVICE, or --fleet FIRST-LAST");
            return std::nullopt;
        }
        // When bus() holds, the scales must share --serial and must have no --udp.
        if (options.bus() && (!options.udp.isEmpty() || options.serialDevice.isEmpty())) {
            *error = QStringLiteral("several serial numbers share one serial line: give --serial DEVICE and no --udp");
            return std::nullopt;
        }
    }
    const QStringList names = options.scaleNames();
    // "--class 1024@14" with --serial-no 11,12 is refused here because no scale has that name.
    for (const ScaleSetting& setting : std::as_const(options.scaleSettings)) {
        if (!setting.scale.isEmpty() && !names.contains(setting.scale)) {
            *error = QStringLiteral("--%1 ...@%2: no scale has the %3 %2")
                         .arg(setting.option, setting.scale, options.isFleet() ? QStringLiteral("address") : QStringLiteral("serial number"));
            return std::nullopt;
        }
    }
    for (const QString& scale : names) {
        *error = options.configOf(scale).validate();
        if (!error->isEmpty()) {
            if (options.severalScales())
                *error += QStringLiteral(" (scale %1)").arg(scale);
            return std::nullopt;
        }
    }
    // options.config holds only the plain settings, with the first scale's serial number.
    settle(options, QString(), &options.config, nullptr);
    options.config.serialNo = options.configOf(names.first()).serialNo;
    return options;
}

QString SimOptions::usage()
{
    QString text = QStringLiteral(
        "usage: tessra-scale-sim --udp ADDR:PORT [--udp ADDR:PORT ...] [--serial DEVICE]\n"
        "         --serial-no N[,N...] --class 1024|5120|nolimit --kind LS|LP|LB [OPTIONS]\n"
        "       tessra-scale-sim --fleet FIRST-LAST --class 1024|5120|nolimit --kind LS|LP|LB [OPTIONS]\n"
        "\n"
        "options: [--message-class 0..3] [--message-count N] [--font-type 0|3|4] [--name-width N]\n"
        "         [--firmware N] [--function FILE] [--state DIR] [--transcript FILE]\n"
        "         [--sales FILE] [--make-sales N] [--refuse-clear N] [--security-log FILE]\n"
        "         [--drop P] [--drop-limit K] [--delay MS] [--refuse P] [--corrupt P]\n"
        "         [--corrupt-ack P] [--fake-ack P] [--stray P] [--stray-from ADDR] [--seed N]\n"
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
        "The scale's unread account (its sale records): --sales FILE loads raw 128-byte records in\n"
        "the layout the scale's class and customer setting call for, --make-sales N adds N records\n"
        "of the standard layout sold today (the same --seed gives the same records); both only when\n"
        "the state directory holds no account yet. A no-limit scale answers the record count and the\n"
        "blocks of two records and clears them all at 0x84; a 1024 or 5120 scale keeps two records a\n"
        "page in a ring of 1024 pages from 0x2000 (at most 2048 records), answers the page pointers\n"
        "and frees the pages marked read. --refuse-clear N refuses the first N clears and marks.\n"
        "--security-log FILE: the security log page the scale starts with (256 bytes: byte 103 is\n"
        "0xA0 + the number of events, the events end at byte 253), unless the state directory holds\n"
        "one (securitylog.bin); without it the log is empty.\n"
        "\n"
        "A serial bus: --serial DEVICE --serial-no 11,12,13 puts one scale per number on the line\n"
        "(no --udp). Each answers only while it is the connected one, all count the broadcast\n"
        "packets they receive, and 1234 names none of them.\n"
        "\n"
        "A fleet: --fleet 127.0.0.2-127.0.0.33 puts one independent scale on each address of the\n"
        "range, port 5001 (at most 256; no --udp, --serial or --serial-no). Each answers the number\n"
        "of its own address and 1234. One thread serves them all; a reply held back by --delay\n"
        "holds back no other scale's.\n"
        "\n"
        "Every scale of a bus or fleet has its own memory, sales and failure modes, its state in\n"
        "DIR/NAME and its transcript in FILE with \"-NAME\" before the extension, NAME being its\n"
        "serial number or its address (sim-13.log, sim-127.0.0.2.log). The model and failure-mode\n"
        "options apply to every scale; VALUE@NAME (--delay 50@127.0.0.3, --class 1024@12) gives\n"
        "scale NAME its own value in place of the plain one.\n"
        "\n"
        "failure modes (one generator per scale, seeded by --seed, default 1, plus the scale's\n"
        "place among the scales):\n");
    for (const FailureModeInfo& info : FailureModes)
        text += QStringLiteral("  --%1  %2\n").arg(QString::fromLatin1(info.option).leftJustified(11), QString::fromLatin1(info.meaning));
    text += QStringLiteral("  --drop-limit   at most this many packets are lost, then none\n");
    text += QStringLiteral("  --stray-from   the address fake acknowledgements and strays come from (another port of the\n"
                           "                 scale's own address when left out)\n");
    return text;
}
