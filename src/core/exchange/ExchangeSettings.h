#pragma once

#include <QByteArray>

class IniFile;

// The settings of the exchange with the shop's other programs, as SYSTEM.CFG holds them.
struct ExchangeSettings {
    // [TCPIP]: the shop server the program exchanges PLUs and sales with.
    bool UseTCPIP = false;
    QByteArray Address = "127.0.0.1";
    quint16 Port = 5001;

    // [FTP]: where the PLU files are fetched before a download or update.
    bool UseFtp = false;
    QByteArray FtpHost = "localhost";
    quint16 FtpPort = 21;
    QByteArray FtpUser = "anonymous";
    QByteArray FtpPassword; // deciphered; empty when the stored value does not decipher
    QByteArray FtpDir = "/";
    bool FtpBinaryMode = false;

    // [External Program]: programs that make the PLU files before a download (App1) or before an
    // update of PLUs or prices (App2).
    bool StartExternalProgram = false;
    QByteArray App1;
    QByteArray App2;

    // Missing keys give the defaults above; a port that is not a number from 1 to 65535 gives
    // the default port.
    static ExchangeSettings read(const IniFile& settings);
};
