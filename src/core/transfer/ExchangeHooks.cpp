/*
 * Default hooks with no exchange: attach does nothing, every program counts as run and allowed,
 * fetching is off, and FtpGet fetches nothing.
 */
#include "ExchangeHooks.h"

void ExchangeHooks::attach(WorkflowContext&)
{
}

bool ExchangeHooks::RunExternalProgram(Program)
{
    return true;
}

bool ExchangeHooks::fetchingOn() const
{
    return false;
}

bool ExchangeHooks::FtpConnect()
{
    return true;
}

bool ExchangeHooks::FtpGet(const QString&)
{
    return false;
}

void ExchangeHooks::FtpDisconnect()
{
}
