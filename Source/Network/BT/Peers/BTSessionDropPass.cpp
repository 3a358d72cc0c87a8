// The connection manager's drop pass and the expiry of what the peer base
// holds: the slowest peer, or one that keeps lacking files, loses its links.
#include "Source/Network/BT/Session/BTSession.h"

#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Common/System/Clock.h"
#include "Source/Network/Sockets/AddressText.h"

namespace Tessik
{

namespace
{

// Runs two timed steps of the session, each of which acts only when mConnectionClocks says its
// turn has come. DropPass parts with at most one peer a time and trims spare seeder links;
// ExpireStep cleans the base according to its mode. The lifetime is in seconds, two hours.
const _dword _RECORD_LIFETIME = 7200;

}

void BTSession::DropPass(_dword now)
{
    if (!mConnectionClocks.TakeDropPass(now))
        return;
    ScopedLock lock(mPeerBase.GetLock());
    PeerEntry dropped;
    Array<_dword> links(4, 4);
    // The task manager is passed along so that the choice can spare peers that running downloads
    // still need.
    if (mPeerBase.ChooseDroppedPeer(mTaskManager, dropped, links))
    {
        Trace::Print(L"[P2P] [(%s)(%s)] was disconnected because it slow or not has resoruce.\r\n",
                     AddressText(dropped.mPublic).Get(), AddressText(dropped.mPrivate).Get());
        for (_dword i = 0; i < links.Number(); i++)
            Close(links[i], _false);
        // dropped is a local copy, so its address outlives the record removed here.
        mPeerBase.RemovePeer(dropped.mPublic);
    }
    Array<BTPeerRecord>& seeders = mPeerBase.GetSeederRecords();
    // Runs even when no peer was dropped. A connected seeder loses one surplus link a pass, the
    // first, and keeps its only one.
    for (_dword i = 0; i < seeders.Number(); i++)
        if (seeders[i].mState == BTPeerRecord::_STATE_CONNECTED && seeders[i].mLinks.Number() > 1)
            Close(seeders[i].mLinks[0], _true);
}

// The mode is tested before the clock, so a clock is taken only in the mode that uses it.
void BTSession::ExpireStep()
{
    const _dword now = Clock::GetTickCount();
    if (mPeerBase.GetMode() == BTPeerBase::_MODE_CLIENT && mConnectionClocks.TakeBlackListClear(now))
    {
        mPeerBase.ClearBlackList();
        Trace::PrintTime();
        Trace::Print(L"[P2P] Clear black list.\r\n");
    }
    else if (mPeerBase.GetMode() == BTPeerBase::_MODE_SERVER && mConnectionClocks.TakeRecordExpiry(now))
    {
        // The clock's milliseconds become seconds to match the lifetime: 7300000 gives 7300.
        mPeerBase.ExpireRecords(now / 1000, _RECORD_LIFETIME);
    }
}

}
