#include "Source/Network/BT/TrackerLink/BTTrackerLinkState.h"

namespace Tessik
{

BTTrackerLinkState::BTTrackerLinkState()
    : mLoginMode(0), mUserName(), mOwnRemoteSession(BTMessage::_DEFAULT_REMOTE_SESSION), mOwnEntry(), mManifestAck()
{
}

void BTTrackerLinkState::TakeLoginAnswer(const Address& publicaddress, const Address& privateaddress)
{
    mOwnEntry.mPublic = publicaddress;
    mOwnEntry.mPrivate = privateaddress;
    mOwnEntry.mRemoteSession = mOwnRemoteSession;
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
    if (take == 1)
        mManifestAck.mSize = 0;
    return _true;
}

}
