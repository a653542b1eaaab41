#pragma once

#include "ExchangeMessage.h"
#include "ExchangeSettings.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <optional>

class QTcpSocket;
class SalesWriter;
class StatusLines;
class StopToken;

// The TCP/IP exchange with the shop server, the program being the client:
//  1. it asks for the PLU data (201); the server sends PLU records (110), each appended as a line
//     of a PLU text file "NN.TXU" in the work directory and acknowledged (202), then the end of
//     the PLU data (120);
//  2. it sends the stored sales the server has not acknowledged yet (210), the account file's
//     title line first, and waits for one answer to each; a sale whose answer came is marked in
//     the sales database, so a broken exchange leaves the rest for the next one;
//  3. it ends the exchange (220) and closes the connection.
// Every read waits at most the read bound (6 s); a stop request ends any wait within
// milliseconds. Runs on the worker thread that calls run(): the socket needs no event loop.
class IPExchangeData
{
public:
    enum class Outcome { Off, Done, Failed, Stopped };

    static constexpr std::chrono::milliseconds DefaultReadBound { 6000 };

    // sales may be null: then no sales are sent. priceDecimals is [Decimal] "Position".
    IPExchangeData(ExchangeSettings settings, QString workDirectory, SalesWriter* sales, int priceDecimals,
                   StatusLines& status, const StopToken* stop = nullptr);
    ~IPExchangeData();
    IPExchangeData(const IPExchangeData&) = delete;
    IPExchangeData& operator=(const IPExchangeData&) = delete;

    void setReadBound(std::chrono::milliseconds bound) { FReadBound = bound; }

    // Off when [TCPIP] UseTCPIP is not set (nothing is done); the failures are reported in the
    // status text.
    Outcome run();

    int plusReceived() const { return FPlusReceived; }
    int plusRefused() const { return FPlusRefused; }
    int salesSent() const { return FSalesSent; }

private:
    bool SendIPData(qint32 code, QByteArrayView text);
    // The next message of the server, waiting at most the read bound for it.
    std::optional<TIPData> ReadIPData();
    // Stores and answers a PLU record; returns the message's code.
    qint32 ProcessReceiveData(const TIPData& data);

    bool connectToServer();
    bool receivePlus();
    bool sendSales();
    bool stopRequested() const;
    void addFailure(const char* key);
    bool appendPlu(const QByteArray& fileName, const QByteArray& line);

    ExchangeSettings FSettings;
    QString FWorkDirectory;
    SalesWriter* FSales;
    int FPriceDecimals;
    StatusLines& FStatus;
    const StopToken* FStop;
    std::chrono::milliseconds FReadBound = DefaultReadBound;

    QTcpSocket* FSocket = nullptr;
    QByteArray FReceived;
    QList<TIPData> FMessages;
    bool FStopped = false;
    int FPlusReceived = 0;
    int FPlusRefused = 0;
    int FSalesSent = 0;
};
