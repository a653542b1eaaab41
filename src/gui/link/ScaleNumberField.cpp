/*
 * Converts the stored scale number to the field's text and back.
 */
#include "ScaleNumberField.h"

#include "link/ScaleNumber.h"

namespace ScaleNumberField {

QString text(qint32 number, bool tcpIp)
{
    // A number in 0..LargestSerialNo keeps its serial form even in TCP/IP mode; negative or larger
    // numbers become addresses there.
    const bool serialNo = number >= 0 && number <= LargestSerialNo;
    return QString::fromLatin1(ScaleNoToAddress(number, tcpIp && !serialNo));
}

bool isAddress(const QString& text)
{
    return text.contains(QLatin1Char('.'));
}

qint32 number(const QString& text)
{
    const QString trimmed = text.trimmed();
    return AddressToScaleNo(trimmed.toLatin1(), isAddress(trimmed));
}

} // namespace ScaleNumberField
