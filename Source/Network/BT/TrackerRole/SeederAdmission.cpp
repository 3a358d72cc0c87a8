/*
 * Decides seeder logins by searching a sorted list for the observed address, with one switch that
 * admits loopback without a list entry.
 */
#include "Source/Network/BT/TrackerRole/SeederAdmission.h"

namespace Tessik
{

namespace
{

_bool IsLoopback(_dword ip)
{
    return (ip >> 24) == 127;
}

}

SeederAdmission::SeederAdmission() : mLoopback(_false)
{
}

void SeederAdmission::Allow(_dword ip)
{
    if (!mAllowed.SearchAscending(ip).Valid())
        mAllowed.InsertAscending(ip);
}

void SeederAdmission::AllowLoopback(_bool allow)
{
    mLoopback = allow;
}

_bool SeederAdmission::Allows(const Address& observed) const
{
    if (mLoopback && IsLoopback(observed.mIP))
        return _true;
    return mAllowed.SearchAscending(observed.mIP).Valid();
}

Address SeederAdmission::HandedOut(const Address& observed, const Address& login)
{
    const Address address = { observed.mIP, login.mType, login.mPort };
    return address;
}

}
