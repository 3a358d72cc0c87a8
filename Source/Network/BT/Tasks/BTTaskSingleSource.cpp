// The fetch of a file that failed its check: it is taken from one link at a
// time, so that its next check names exactly one sender, and the most
// suspect of its sharers is tried first, so that a peer sending bad data is
// found out rather than passed over. Files that failed together are spread
// over their equally suspect senders: were they all fetched from the first
// of them, an honest one would clear itself and a corrupting one would never
// send a file alone.
#include "Source/Network/BT/Tasks/BTTaskManager.h"

#include "Source/Network/BT/Tasks/IBTTaskHost.h"
#include "Source/Network/Sockets/Address.h"

namespace Tessik
{

_bool BTTaskManager::MayAsk(const BTTask& task, _dword connection)
{
    if (task.mBadFile == 0)
        return _true;
    if (task.mSource != 0)
        return task.mSource == connection;
    return MostSuspectSharer(task) == connection;
}

// The first of the sharers with the most failed files behind them; among
// sharers tied on that, the one fewest other refetches are taken from, so
// that files failing together with the same senders are spread over them and
// each one's next check names a single sender. A source that went silent
// only when nobody else holds the file.
_dword BTTaskManager::MostSuspectSharer(const BTTask& task)
{
    _dword chosen = 0, highest = 0;
    for (_dword i = 0; i < task.mSharers.Number(); i++)
    {
        const _dword sharer = task.mSharers[i];
        if (sharer == task.mSilentSource && task.mSharers.Number() > 1)
            continue;
        Address peer = {};
        mHost.GetPeerAddress(sharer, peer);
        const _dword failures = mBadData.GetFailures(peer);
        if (chosen == 0 || failures > highest ||
            (failures == highest && CountRefetchesFrom(sharer, task) < CountRefetchesFrom(chosen, task)))
        {
            chosen = sharer;
            highest = failures;
        }
    }
    return chosen;
}

// The refetches but except that take their data from the link of connection
// alone: only a file that failed its check has a source, and only while it
// is active.
_dword BTTaskManager::CountRefetchesFrom(_dword connection, const BTTask& except) const
{
    _dword count = 0;
    for (Pool<BTTask*>::Iterator it = mActiveTasks.GetHead(); it.Valid(); ++it)
        if (*it != &except && (*it)->mSource == connection)
            count++;
    return count;
}

void BTTaskManager::ChooseSource(BTTask& task, _dword connection)
{
    if (task.mBadFile != 0)
        task.mSource = connection;
}

}
