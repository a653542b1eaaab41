/*
 * Parses a scale list address into a target, telling IP from serial by whether the address
 * contains a dot.
 */
#include "ScaleTarget.h"

#include "config/TextRules.h"
#include "link/ScaleNumber.h"

#include <QList>

namespace {

bool isDottedQuad(const QByteArray& text)
{
    const QList<QByteArray> parts = text.split('.');
    if (parts.size() != 4)
        return false;
    for (const QByteArray& part : parts) {
        if (part.isEmpty() || part.size() > 3)
            return false;
        for (const char c : part) {
            if (c < '0' || c > '9')
                return false;
        }
        // Three digits can still exceed a byte; for example "300" is rejected here.
        if (part.toInt() > 255)
            return false;
    }
    return true;
}

} // namespace

std::optional<ScaleTarget> ScaleTarget::of(const QByteArray& address)
{
    ScaleTarget target;
    target.Address = TextRules::trimmed(address);
    // Any dot makes the address an IP candidate, so "12.34" is an invalid IP address rather than a
    // serial number.
    target.IsIP = target.Address.contains('.');
    if (target.IsIP) {
        if (!isDottedQuad(target.Address))
            return std::nullopt;
        target.ScaleNo = AddressToScaleNo(target.Address, true);
        return target;
    }
    const std::optional<qint32> number = parseScaleAddress(target.Address, false);
    if (!number)
        return std::nullopt;
    target.ScaleNo = *number;
    return target;
}
