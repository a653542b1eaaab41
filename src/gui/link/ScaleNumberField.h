#pragma once

#include <QString>

// The field of the link dialogs that holds the stored scale number ([Profile] Serial No): a
// scale's serial number, or in TCP/IP mode its IP address. A number that can be a serial number
// (at most 8 digits) is shown as that number in either mode, so the default 1234 or a serial
// number typed earlier never turns into "0.0.4.210"; any other number is an IP address in
// TCP/IP mode. What is typed is read as it reads: an IP address when it holds a ".", else a
// serial number.
namespace ScaleNumberField {

constexpr qint32 LargestSerialNo = 99999999;

QString text(qint32 number, bool tcpIp);
// The scale number of the text; 1234 when it is neither an IP address nor a serial number.
qint32 number(const QString& text);
// The text names an IP address (it holds a ".").
bool isAddress(const QString& text);

} // namespace ScaleNumberField
