// Chunk scheduling of a BT session's downloads: which chunk of which task
// each peer link is asked for, and how much at once, and received pieces
// taken into their tasks.
#include "Source/Network/BT/Tasks/BTTaskManager.h"

#include "Source/Common/System/Clock.h"
#include "Source/Network/BT/Peers/BTPeerLink.h"
#include "Source/Network/BT/Tasks/IBTTaskHost.h"
#include "Source/Network/Sockets/Address.h"

namespace Tessik
{

// The lock is taken per request, so the loop never holds it between them.
// A link is asked for what its rate delivers within a short horizon (the
// full window while it is not measured), in chunks of at most that much.
void BTTaskManager::RequestChunks(_dword connection)
{
    BTPeerLink* link = mHost.GetPeerLink(connection);
    if (link == _null)
        return;
    while (link->mRequestedBytes < link->mRate.GetAskLimit())
    {
        ScopedLock lock(mChunkLock);
        if (RequestOnce(connection, *link) == 0)
            return;
        link->mLastRequestTime = Clock::GetTickCount() / 1000;
    }
}

// The link's current task first; else the best choice among the active
// tasks. The bytes requested, 0 when nothing is left to ask.
_dword BTTaskManager::RequestOnce(_dword connection, BTPeerLink& link)
{
    const _dword now = Clock::GetTickCount();
    BTTask* task = _null;
    _dword index = 0;
    _bool endgame = _false;
    if (!PickCurrent(connection, link, now, task, index))
    {
        link.mCurrentTask = 0;
        if (!PickActive(connection, now, task, index, endgame))
            return 0;
        if (!endgame)
            link.mCurrentTask = task->mID;
    }
    return RequestChunk(connection, link, *task, index, now);
}

_bool BTTaskManager::PickCurrent(_dword connection, BTPeerLink& link, _dword now, BTTask*& task, _dword& index)
{
    task = link.mCurrentTask != 0 ? GetTask(link.mCurrentTask) : _null;
    if (task == _null || task->Finished() || task->Paused() || mSpaceWait.Holds(*task) ||
        !task->HasSharer(connection) || !MayAsk(*task, connection))
        return _false;
    BTEndgame none = { _null, 0, 0 };
    return task->PickChunk(connection, mHost.IsLANLink(connection), now, index, none);
}

// A normal task that nobody was asked for yet wins at once; then the first
// normal task with a free chunk, the first background one, and last a chunk
// to ask again (endgame): one that waited out its delay, else one that this
// link delivers far sooner than the links holding it.
_bool BTTaskManager::PickActive(_dword connection, _dword now, BTTask*& task, _dword& index, _bool& endgame)
{
    const _bool lan = mHost.IsLANLink(connection);
    BTEndgame candidate = { _null, 0, _ENDGAME_SCAN_START };
    BTTask* normal = _null;
    BTTask* background = _null;
    _dword normalindex = 0, backgroundindex = 0;
    for (Pool<BTTask*>::Iterator it = mActiveTasks.GetHead(); it.Valid(); ++it)
    {
        BTTask& scanned = **it;
        _dword found = 0;
        if (scanned.Paused() || mSpaceWait.Holds(scanned) || !scanned.HasSharer(connection) ||
            !MayAsk(scanned, connection) || !scanned.PickChunk(connection, lan, now, found, candidate))
            continue;
        const _bool isbackground = scanned.mMode == BTTask::_MODE_BACKGROUND;
        if (!isbackground && scanned.mRequestedPeers.Number() == 0)
        {
            task = &scanned;
            index = found;
            return _true;
        }
        if (!isbackground && normal == _null)
            normal = &scanned, normalindex = found;
        if (isbackground && background == _null)
            background = &scanned, backgroundindex = found;
    }
    task = normal != _null ? normal : background != _null ? background : candidate.mTask;
    index = normal != _null ? normalindex : background != _null ? backgroundindex : candidate.mIndex;
    endgame = normal == _null && background == _null;
    if (endgame && task == _null)
        return PickEarlyReask(connection, task, index);
    return task != _null;
}

_dword BTTaskManager::RequestChunk(_dword connection, BTPeerLink& link, BTTask& task, _dword index, _dword now)
{
    _dword offset = 0;
    const _dword length = task.ReserveChunk(connection, index, now, offset, link.mRate.GetAskLimit());
    if (length == 0)
        return 0;
    ChooseSource(task, connection);
    link.AddRequest(task.mID, offset, length, now);
    mHost.SendChunkRequest(connection, task, offset, length);
    return length;
}

_bool BTTaskManager::AwaitsPiece(const BTTask& task, _dword connection, _dword offset)
{
    ScopedLock lock(mChunkLock);
    return task.AwaitsPiece(connection, offset);
}

_bool BTTaskManager::OnChunkData(BTTask& task, _dword connection, const _byte* data, _dword offset, _dword length)
{
    _bool complete = _false;
    _bool accepted;
    const _dword now = Clock::GetTickCount();
    {
        ScopedLock lock(mChunkLock);
        accepted = task.AcceptData(connection, data, offset, length, now, complete);
        BTPeerLink* link = accepted ? mHost.GetPeerLink(connection) : _null;
        if (link != _null)
            link->mRate.OnAccepted(length, now, link->mRequestedBytes > 0);
    }
    if (accepted)
    {
        Address peer;
        mHost.GetPeerAddress(connection, peer);
        task.AddContributor(peer);
    }
    if (complete)
        mHost.OnDownloadComplete(task);
    return accepted;
}

}
