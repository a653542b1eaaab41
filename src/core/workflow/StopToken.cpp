/*
 * Keeps the stop flag and the attached links under one mutex, so a request and an attach made at
 * the same time never miss each other.
 */
#include "StopToken.h"

#include "link/TPBusComm.h"

void StopToken::request()
{
    std::lock_guard<std::mutex> lock(FMutex);
    FRequested.store(true);
    for (TPBusComm* link : std::as_const(FLinks))
        link->Abort();
}

void StopToken::attach(TPBusComm* link)
{
    if (!link)
        return;
    std::lock_guard<std::mutex> lock(FMutex);
    // An attach repeated after each open keeps only one entry.
    if (!FLinks.contains(link))
        FLinks.append(link);
    if (FRequested.load())
        link->Abort();
}

void StopToken::detach(TPBusComm* link)
{
    std::lock_guard<std::mutex> lock(FMutex);
    FLinks.removeAll(link);
}
