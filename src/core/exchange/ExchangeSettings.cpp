/*
 * Reads the [TCPIP], [FTP] and [External Program] sections of the settings file into an
 * ExchangeSettings, starting from the struct's defaults.
 */
#include "ExchangeSettings.h"

#include "config/IniFile.h"
#include "config/PasswordCipher.h"
#include "config/TextRules.h"

namespace {

quint16 portOf(const QByteArray& text, quint16 fallback)
{
    // A value that is not a number, or that lies outside 1..65535, gives the fallback. For
    // example, Port=70000 gives 5001.
    const int port = TextRules::toIntDef(text, fallback);
    return port >= 1 && port <= 65535 ? static_cast<quint16>(port) : fallback;
}

} // namespace

ExchangeSettings ExchangeSettings::read(const IniFile& settings)
{
    ExchangeSettings s;
    s.UseTCPIP = settings.readBool("TCPIP", "UseTCPIP", false);
    const QByteArray address = TextRules::trimmed(settings.readString("TCPIP", "Address"));
    if (!address.isEmpty())
        s.Address = address;
    s.Port = portOf(settings.readString("TCPIP", "Port", "5001"), 5001);

    s.UseFtp = settings.readBool("FTP", "UseFtp", false);
    const QByteArray host = TextRules::trimmed(settings.readString("FTP", "Host"));
    if (!host.isEmpty())
        s.FtpHost = host;
    s.FtpPort = portOf(settings.readString("FTP", "Port", "21"), 21);
    // The struct's default is passed as readString's fallback. Unlike Address and Host, these
    // values are not trimmed.
    s.FtpUser = settings.readString("FTP", "User", s.FtpUser);
    // The stored form is deciphered here.
    s.FtpPassword = PasswordCipher::fromStoredForm(settings.readString("FTP", "Pass"));
    s.FtpDir = settings.readString("FTP", "Dir", s.FtpDir);
    s.FtpBinaryMode = settings.readBool("FTP", "Binary Mode", false);

    s.StartExternalProgram = settings.readBool("External Program", "Start", false);
    s.App1 = settings.readString("External Program", "App1");
    s.App2 = settings.readString("External Program", "App2");
    return s;
}
