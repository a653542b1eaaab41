/*
 * Resolves a port name to a device path. A trimmed name of "COM" in any case followed only by
 * digits becomes [Comm] "COMn Device" when set, else the platform default; any other text comes
 * back trimmed.
 */
#include "SerialPortName.h"

#include "config/IniFile.h"
#include "config/TextRules.h"

QString serialDeviceName(const QString& commName, const IniFile* settings)
{
    const QByteArray name = TextRules::trimmed(commName.toUtf8());
    // "COM" alone is shorter than 4 bytes and is returned as it stands.
    if (name.size() < 4 || !TextRules::equalsNoCase(name.left(3), "COM"))
        return QString::fromUtf8(name);
    const QByteArray digits = name.mid(3);
    bool numeric = true;
    for (const char c : digits)
        numeric = numeric && c >= '0' && c <= '9';
    if (!numeric)
        return QString::fromUtf8(name);
    const int number = digits.toInt();
    // "COM0" and "COM00" give an empty device.
    if (number <= 0)
        return {};
    if (settings) {
        const QByteArray device = settings->readString("Comm", "COM" + QByteArray::number(number) + " Device");
        if (!device.isEmpty())
            return QString::fromUtf8(device);
    }
#ifdef Q_OS_WIN
    return QStringLiteral("COM%1").arg(number);
#else
    return QStringLiteral("/dev/ttyS%1").arg(number - 1);
#endif
}
