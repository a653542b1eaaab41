/*
 * Returns a default-constructed, empty TFerrumForm::BroadcastFactory.
 */
#include "BroadcastRun.h"

TFerrumForm::BroadcastFactory broadcastRun()
{
    return {};
}
