/*
 * Checks a simulated scale's settings against one another and reads a function block from a file.
 * validate returns a message naming the command-line option for the first rule broken, and an
 * empty string when every rule holds. readFunctionFile accepts either a bare data block or a whole
 * packet.
 */
#include "ScaleConfig.h"

#include "config/FileRead.h"
#include "link/ScalePacket.h"

QString ScaleConfig::validate() const
{
    const bool noLimit = pluClass == PluClass::NoLimit;
    if (kind != "LS" && kind != "LP" && kind != "LB")
        return QStringLiteral("--kind must be LS, LP or LB");
    // Kind and class must match: LB goes only with class 1024 or 5120, and LS or LP only with
    // nolimit.
    if (noLimit && kind == "LB")
        return QStringLiteral("--kind LB needs --class 1024 or 5120: a no-limit scale reports LS or LP");
    if (!noLimit && kind != "LB")
        return QStringLiteral("--kind %1 needs --class nolimit: scales of class 1024 and 5120 report LB").arg(QString::fromLatin1(kind));
    if (messageClass < 0 || messageClass > 3)
        return QStringLiteral("--message-class must be 0..3");
    if (fontType != 0 && fontType != 3 && fontType != 4)
        return QStringLiteral("--font-type must be 0, 3 or 4");
    if (nameWidth < 0 || nameWidth > 255)
        return QStringLiteral("--name-width must be 0..255");
    if (firmware < 0 || firmware > 0xFFFF)
        return QStringLiteral("--firmware must be 0..65535");
    if (messageCount && (*messageCount < 0 || *messageCount > 0xFFFF))
        return QStringLiteral("--message-count must be 0..65535");
    // A class-5120 scale reports no message count or font type, and only a name width of 36.
    if (pluClass == PluClass::Plu5120) {
        if (messageClass > 1)
            return QStringLiteral("--class 5120 reports message class 0 or 1 only");
        if (messageCount || fontType != 0 || nameWidth != 36)
            return QStringLiteral("--class 5120 cannot report --message-count, --font-type or --name-width");
    }
    if (kind == "LP" && (messageClass == 3 || fontType != 0))
        return QStringLiteral("--kind LP cannot report message class 3 or a font type");
    if (messageClass == 3 && fontType != 0)
        return QStringLiteral("message class 3 and a font type cannot both be reported");
    // An empty string means the configuration is valid.
    return {};
}

std::optional<QByteArray> ScaleConfig::readFunctionFile(const QString& path, QString* error)
{
    // Read past the largest size taken, so a file of the wrong kind is told by its size.
    constexpr qint64 ReadLimit = 4 * ScalePacket::Size;
    FileRead::Problem problem;
    const std::optional<QByteArray> content = FileRead::read(path, ReadLimit, &problem);
    if (!content) {
        *error = problem.message(path);
        return std::nullopt;
    }
    // A bare data block is returned unchanged.
    if (content->size() == ScalePacket::DataSize)
        return content;
    // A whole packet is accepted only if its checksum matches; only its data part is returned.
    if (content->size() == ScalePacket::Size
        && ScalePacket::checksumMatches(reinterpret_cast<const quint8*>(content->constData())))
        return content->mid(ScalePacket::DataOffset, ScalePacket::DataSize);
    *error = QStringLiteral("%1: %2 bytes; a function block has 256 bytes, FUNCTION.USR 261 with a matching checksum")
                 .arg(path)
                 .arg(content->size());
    return std::nullopt;
}
