#pragma once

#include "ExchangeSettings.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <memory>

class QIODevice;
class StatusLines;
class StopToken;

// Fetches the PLU files from the shop's FTP server ([FTP] Host, Port, User, the deciphered Pass,
// Dir, "Binary Mode") into the work directory before a download or update:
//   FtpConnect();  FtpGet("shop.TXP"); ...  FtpDisconnect();
// Each step reports in the status text; a failure adds its own line ("sCanNotConnectToServer",
// "sCanNotChangeToThisDirectory", "sCanNotGetFromServer", with the server's reason) and makes the
// step return false. With [FTP] UseFtp off every step succeeds at once and does nothing.
// A fetched file replaces the work directory's file only when it arrived whole.
class FtpFetch
{
public:
    static constexpr std::chrono::milliseconds DefaultTimeOut { 5000 };

    enum class Failure { None, Connect, Directory, Get };

    FtpFetch(ExchangeSettings settings, QString workDirectory, StatusLines& status, const StopToken* stop = nullptr);
    ~FtpFetch();
    FtpFetch(const FtpFetch&) = delete;
    FtpFetch& operator=(const FtpFetch&) = delete;

    // How long connecting and each answer of the server may take.
    void setTimeOut(std::chrono::milliseconds timeOut) { FTimeOut = timeOut; }

    // Logs in and changes to the directory.
    bool FtpConnect();
    // Downloads the server file name (in the directory) into the work directory under the same
    // name. An empty name succeeds at once; a name that is not a plain file name is refused.
    bool FtpGet(const QByteArray& name);
    void FtpDisconnect();

    Failure lastFailure() const { return FLastFailure; }

private:
    struct Transfer;
    bool perform(const QByteArray& url, bool body, QIODevice* target, QString* error);
    QByteArray urlOf(const QByteArray& path) const;
    bool fail(Failure failure, const char* key, const QString& detail);

    ExchangeSettings FSettings;
    QString FWorkDirectory;
    StatusLines& FStatus;
    const StopToken* FStop;
    std::chrono::milliseconds FTimeOut = DefaultTimeOut;
    std::unique_ptr<Transfer> FTransfer;
    Failure FLastFailure = Failure::None;
};
