#include "StopToken.h"

#include "link/TPBusComm.h"

void StopToken::request()
{
    QMutexLocker lock(&FMutex);
    FRequested.store(true);
    if (FLink)
        FLink->Abort();
}

void StopToken::attach(TPBusComm* link)
{
    QMutexLocker lock(&FMutex);
    FLink = link;
    if (FLink && FRequested.load())
        FLink->Abort();
}
