/*
 * Serves the ExchangeHooks interface from one run's settings: attach reads the exchange settings
 * and builds a new FtpFetch, and the other methods forward to RunExternalProgram or to that
 * fetcher. FFtpMutex serialises attach and the FTP calls, so the sessions of several scales use
 * the one connection in turn.
 */
#include "ShopExchangeHooks.h"

#include "RunExternalProgram.h"

#include "config/CodePage.h"
#include "config/IniFile.h"
#include "config/SystemSettings.h"
#include "workflow/WorkflowContext.h"

void ShopExchangeHooks::attach(WorkflowContext& context)
{
    std::lock_guard<std::mutex> lock(FFtpMutex);
    const SystemSettings& system = *context.settings.system;
    // Without a settings file the default exchange settings apply.
    FSettings = system.SettingsFile ? ExchangeSettings::read(*system.SettingsFile) : ExchangeSettings();
    FProgramFolder = context.programDirectory;
    FStatus = &context.status;
    FStop = &context.stop;
    FFtp = std::make_unique<FtpFetch>(FSettings, context.workDirectory, context.status, &context.stop);
}

bool ShopExchangeHooks::RunExternalProgram(Program program)
{
    // Before attach there is no status to report to, so nothing runs and the call succeeds.
    if (!FStatus)
        return true;
    const ExternalProgramSlot slot = program == Program::BeforeDownloadPlu ? ExternalProgramSlot::App1 : ExternalProgramSlot::App2;
    return ::RunExternalProgram(FSettings, slot, FProgramFolder, *FStatus, FStop);
}

bool ShopExchangeHooks::fetchingOn() const
{
    return FFtp && FSettings.UseFtp;
}

bool ShopExchangeHooks::FtpConnect()
{
    std::lock_guard<std::mutex> lock(FFtpMutex);
    // Without a fetcher, connecting counts as success, while FtpGet below returns false.
    return !FFtp || FFtp->FtpConnect();
}

bool ShopExchangeHooks::FtpGet(const QString& fileName)
{
    std::lock_guard<std::mutex> lock(FFtpMutex);
    return FFtp && FFtp->FtpGet(CodePage::fromText(fileName));
}

void ShopExchangeHooks::FtpDisconnect()
{
    std::lock_guard<std::mutex> lock(FFtpMutex);
    if (FFtp)
        FFtp->FtpDisconnect();
}
