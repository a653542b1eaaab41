#pragma once

#include "ExchangeSettings.h"
#include "FtpFetch.h"

#include "transfer/ExchangeHooks.h"

#include <QString>

#include <memory>
#include <mutex>

// The PLU transfers' exchange with the shop's other programs as the settings of the run ask for
// it: [External Program] App1 / App2 before the transfer, and the files fetched from [FTP] first.
// Fetches from the scales' sessions go to the server one at a time.
class ShopExchangeHooks : public ExchangeHooks
{
public:
    void attach(WorkflowContext& context) override;
    bool RunExternalProgram(Program program) override;
    bool fetchingOn() const override;
    bool FtpConnect() override;
    bool FtpGet(const QString& fileName) override;
    void FtpDisconnect() override;

private:
    ExchangeSettings FSettings;
    QString FProgramFolder;
    StatusLines* FStatus = nullptr;
    const StopToken* FStop = nullptr;
    std::mutex FFtpMutex;
    std::unique_ptr<FtpFetch> FFtp;
};
