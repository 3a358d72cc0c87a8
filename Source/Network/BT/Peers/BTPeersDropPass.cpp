// The connection manager's drop pass and the expiry of what the peer base
// holds: the slowest peer, or one that keeps lacking files, loses its links.
#include "Source/Network/BT/Peers/BTPeers.h"

#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Common/System/Clock.h"
#include "Source/Network/Sessions/NetworkSession.h"
#include "Source/Network/Sockets/AddressText.h"

namespace Tessik
{

namespace
{

// In seconds (two hours), the unit of the now / 1000 that ExpireStep passes along with it.
const _dword _RECORD_LIFETIME = 7200;

}

void BTPeers::DropPass(_dword now)
{
    if (!mClocks.TakeDropPass(now))
        return;
    // Held to the end of the pass, because seeders below refers to the base's own array.
    ScopedLock lock(mBase.GetLock());
    PeerEntry dropped;
    Array<_dword> links(4, 4);
    if (mBase.ChooseDroppedPeer(mDemand, dropped, links))
    {
        Trace::Print(L"[P2P] [(%s)(%s)] was disconnected because it slow or not has resoruce.\r\n",
                     AddressText(dropped.mPublic).Get(), AddressText(dropped.mPrivate).Get());
        // The ids sit in a local array, so the loop does not lean on the peer's record while its
        // links close.
        for (_dword i = 0; i < links.Number(); i++)
            mLinks.Close(links[i], _false);
        mBase.RemovePeer(dropped.mPublic);
    }
    Array<BTPeerRecord>& seeders = mBase.GetSeederRecords();
    // A seeder loses one surplus link per pass, the first in its sorted list: with three links it
    // takes two passes to get down to one.
    for (_dword i = 0; i < seeders.Number(); i++)
        if (seeders[i].mState == BTPeerRecord::_STATE_CONNECTED && seeders[i].mLinks.Number() > 1)
            mLinks.Close(seeders[i].mLinks[0], _true);
}

void BTPeers::ExpireStep()
{
    const _dword now = Clock::GetTickCount();
    // The mode is tested first, so each clock is taken only in the mode that acts on it.
    if (mBase.GetMode() == BTPeerBase::_MODE_CLIENT && mClocks.TakeBlackListClear(now))
    {
        mBase.ClearBlackList();
        Trace::PrintTime();
        Trace::Print(L"[P2P] Clear black list.\r\n");
    }
    else if (mBase.GetMode() == BTPeerBase::_MODE_SERVER && mClocks.TakeRecordExpiry(now))
    {
        mBase.ExpireRecords(now / 1000, _RECORD_LIFETIME);
    }
}

}
