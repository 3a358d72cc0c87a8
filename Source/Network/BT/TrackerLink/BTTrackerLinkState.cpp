/*
 * Keeps what a tracker link must recall between logins: the hosting login and the last manifest
 * answer, each marked as absent by a 0 in one of its fields.
 */
#include "Source/Network/BT/TrackerLink/BTTrackerLinkState.h"

namespace Tessik
{

namespace
{

// The login mode of a seeder; 2 and above are ordinary peers.
const _dword _SEEDER_MODE = 1;

}

BTTrackerLinkState::BTTrackerLinkState()
    : mLoginMode(0), mHostingMode(0), mHostingAnnounced(), mUserName(), mManifestAck(), mReportPace()
{
}

void BTTrackerLinkState::KeepHostingLogin(_dword mode, const Address& announced)
{
    mHostingMode = mode;
    mHostingAnnounced = announced;
}

_bool BTTrackerLinkState::FindHostingLogin(_dword mode, Address& announced) const
{
    const _bool seeder = mode == _SEEDER_MODE;
    // Only the role has to agree: a login kept with mode 2 serves mode 3, but not mode 1.
    if (mHostingMode == 0 || seeder != (mHostingMode == _SEEDER_MODE))
        return _false;
    announced = mHostingAnnounced;
    return _true;
}

_bool BTTrackerLinkState::KeepManifestAck(const GameMainManifestInfo& info)
{
    mManifestAck = info;
    return mManifestAck.mSize != 0;
}

_bool BTTrackerLinkState::TakeManifestAck(GameMainManifestInfo& info, _dword take)
{
    if (mManifestAck.mSize == 0)
        return _false;
    info = mManifestAck;
    // Clearing the size is enough to forget the answer, as the check above tests nothing else.
    if (take == 1)
        mManifestAck.mSize = 0;
    return _true;
}

}
