/*
 * Lets destinations through or refuses them by one process-wide switch, and keeps the refused ones
 * under a lock until TakeRefused moves them out.
 */
#include "Source/Network/Sockets/DestinationGuard.h"

#include "Source/Common/Threads/Lock.h"
#include "Source/Network/Sockets/AddressText.h"

namespace Tessik
{

namespace
{

const _dword _LOOPBACK_NET = 0x7F000000;
const _dword _LOOPBACK_MASK = 0xFF000000;

volatile _bool sKeepToLoopback = _false;

// The record of refused destinations and its lock, made on first use.
struct Refusals
{
    CriticalSection mLock;
    Array<Address> mAddresses;
};

Refusals& TheRefusals()
{
    static Refusals refusals;
    return refusals;
}

}

void DestinationGuard::KeepToLoopback()
{
    // Builds the static record before the switch is set, so that no refusal can come before it
    // exists.
    TheRefusals();
    sKeepToLoopback = _true;
}

_bool DestinationGuard::Admits(const Address& address)
{
    if (!sKeepToLoopback || (address.mIP & _LOOPBACK_MASK) == _LOOPBACK_NET)
        return _true;
    Refusals& refusals = TheRefusals();
    {
        ScopedLock lock(refusals.mLock);
        refusals.mAddresses.Append(address);
    }
    AddressText::TraceLine(L"[NK] Destination Outside Loopback Refused %s\r\n", address);
    return _false;
}

void DestinationGuard::TakeRefused(Array<Address>& refused)
{
    Refusals& refusals = TheRefusals();
    ScopedLock lock(refusals.mLock);
    for (_dword i = 0; i < refusals.mAddresses.Number(); i++)
        refused.Append(refusals.mAddresses[i]);
    refusals.mAddresses.RemoveAll();
}

}
