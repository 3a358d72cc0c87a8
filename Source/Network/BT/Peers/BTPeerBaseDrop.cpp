// Which peer the connection manager's drop pass lets go.
#include "Source/Network/BT/Peers/BTPeerBase.h"

#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Network/BT/Peers/IBTPeerDemand.h"
#include "Source/Network/Sockets/AddressText.h"

namespace Tessik
{

// One walk serves both choices: it tracks the slowest connected peer and returns early at the
// first one with too many misses, even if a slower peer was seen before. At 15 misses a peer
// stays, at 16 it goes unless a task needs it.
_bool BTPeerBase::ChooseDroppedPeer(const IBTPeerDemand& tasks, PeerEntry& dropped, Array<_dword>& links)
{
    ScopedLock lock(mLock);
    Array<BTPeerRecord>* records = GetClientRecords();
    _dword candidate = Array<BTPeerRecord>::_INDEX_NONE, lowest = 0;
    for (_dword i = 0; records != _null && i < records->Number(); i++)
    {
        BTPeerRecord& record = (*records)[i];
        if (record.mState != BTPeerRecord::_STATE_CONNECTED)
            continue;
        const _dword rate = record.GetAverageUpRate() + record.GetAverageDownRate();
        if (candidate == Array<BTPeerRecord>::_INDEX_NONE || rate < lowest)
            candidate = i, lowest = rate;
        if (record.mCounter <= _MAX_MISSES)
            continue;
        if (tasks.IsWantedPeer(record.mLinks))
        {
            record.mCounter = 0;
            continue;
        }
        Trace::Print(L"[P2P] Black list add [(%s)(%s)] because resouce not has.\r\n",
                     AddressText(record.mEntry.mPublic).Get(), AddressText(record.mEntry.mPrivate).Get());
        // Entry and links are copied first, because BlackList removes the record that the
        // reference points to.
        dropped = record.mEntry;
        links = record.mLinks;
        BlackList(dropped.mPublic);
        return _true;
    }
    // This peer is only reported: its record stays in the product and is not black-listed.
    if (candidate == Array<BTPeerRecord>::_INDEX_NONE)
        return _false;
    dropped = (*records)[candidate].mEntry;
    links = (*records)[candidate].mLinks;
    return _true;
}

}
