#include "Source/Network/BT/TrackerLink/BTTrackerLinkState.h"

namespace Tessik
{

BTTrackerLinkState::BTTrackerLinkState()
    : mLoginMode(0), mUserName(), mManifestAck(), mReportPace()
{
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
