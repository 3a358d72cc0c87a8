// The early re-ask: when no chunk is free and none has waited out its
// endgame delay, a chunk whose links will take long over what they owe is
// asked again of a link that delivers it in half their time, so that the
// file does not wait on its slowest link. Its pieces race the slow link's;
// whichever comes first fills the chunk and the other is refused.
#include "Source/Network/BT/Tasks/BTTaskManager.h"

#include "Source/Network/BT/Peers/BTPeerLink.h"
#include "Source/Network/BT/Peers/BTIdSet.h"
#include "Source/Network/BT/Tasks/IBTTaskHost.h"

namespace Tessik
{

namespace
{

// A requester whose link is gone never delivers.
const _dword _NEVER = BTLinkRate::_UNKNOWN - 1;

}

// Among every chunk this link may ask again, the one whose wait it
// shortens most.
_bool BTTaskManager::PickEarlyReask(_dword connection, BTTask*& task, _dword& index)
{
    const BTPeerLink* own = mHost.GetPeerLink(connection);
    if (own == _null || own->mRate.mBytesPerSecond == 0)
        return _false;
    _dword bestgain = 0;
    for (Pool<BTTask*>::Iterator it = mActiveTasks.GetHead(); it.Valid(); ++it)
    {
        BTTask& scanned = **it;
        if (scanned.Finished() || scanned.Paused() || mSpaceWait.Holds(scanned) || !scanned.HasSharer(connection) ||
            !MayAsk(scanned, connection))
            continue;
        for (_dword i = 0; i + 1 < scanned.mChunks.Number(); i++)
        {
            const BTChunk& chunk = scanned.mChunks[i];
            if (!MayAskAgain(chunk, connection))
                continue;
            const _dword length = scanned.mChunks[i + 1].mOffset - chunk.mOffset;
            const _dword theirs = RequestersWaitMs(chunk);
            const _dword mine = own->mRate.ExpectedMs(own->mRequestedBytes + length);
            if (theirs == BTLinkRate::_UNKNOWN || theirs < _EARLY_REASK_MS || mine > theirs / 2 ||
                theirs - mine <= bestgain)
                continue;
            bestgain = theirs - mine;
            task = &scanned;
            index = i;
        }
    }
    return bestgain > 0;
}

_bool BTTaskManager::MayAskAgain(const BTChunk& chunk, _dword connection) const
{
    return chunk.IsRequested() && chunk.mRequesters.Number() < BTTask::_MAX_REQUESTERS &&
           !BTIdSet::Contains(chunk.mRequesters, connection);
}

// The soonest one of the chunk's links is through with all it owes (the
// chunk may come last); _UNKNOWN while one of them is not measured.
_dword BTTaskManager::RequestersWaitMs(const BTChunk& chunk)
{
    _dword soonest = _NEVER;
    for (_dword i = 0; i < chunk.mRequesters.Number(); i++)
    {
        const BTPeerLink* link = mHost.GetPeerLink(chunk.mRequesters[i]);
        if (link == _null)
            continue;
        const _dword wait = link->mRate.ExpectedMs(link->mRequestedBytes);
        if (wait == BTLinkRate::_UNKNOWN)
            return BTLinkRate::_UNKNOWN;
        if (wait < soonest)
            soonest = wait;
    }
    return soonest;
}

}
