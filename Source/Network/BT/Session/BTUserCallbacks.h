// The fifteen user callbacks of a BT session, all null until set.
#pragma once

#include "Source/Network/BT/Session/IBTSession.h"

namespace Tessik
{

// The struct has no constructor, so its holder must value-initialise it to get the nulls. Callers
// test a pointer before using it, as BTTrackerLinks does, because an owner may set only some of
// them.
struct BTUserCallbacks
{
    BTTrackerConnectedCallback mTrackerConnected;
    BTTrackerLostCallback mTrackerLost;
    BTTrackerConnectFailedCallback mTrackerConnectFailed;
    BTServerMessageCallback mServerMessage;
    BTClientLoginCallback mClientLogin;
    BTClientLogoutCallback mClientLogout;
    BTShareFileCallback mShareFile;
    BTFileUnsharedCallback mFileUnshared;
    BTFileSameCallback mFileSame;
    BTFileNotSameCallback mFileNotSame;
    BTTaskActivatedCallback mTaskActivated;
    BTFileReadyCallback mFileReady;
    BTSpareCallback mSpare;
    BTPeerRequestCallback mPeerRequest;
    BTReceiveMessageCallback mReceiveMessage;
};

}
