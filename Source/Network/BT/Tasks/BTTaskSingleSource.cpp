// The fetch of a file that failed its check: it is taken from one link at a
// time, so that its next check names exactly one sender, and the most
// suspect of its sharers is tried first, so that a peer sending bad data is
// found out rather than passed over.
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

// The first of the sharers with the most failed files behind them; a
// source that went silent only when nobody else holds the file.
_dword BTTaskManager::MostSuspectSharer(const BTTask& task)
{
    _dword chosen = 0, highest = 0;
    for (_dword i = 0; i < task.mSharers.Number(); i++)
    {
        if (task.mSharers[i] == task.mSilentSource && task.mSharers.Number() > 1)
            continue;
        Address peer = {};
        mHost.GetPeerAddress(task.mSharers[i], peer);
        const _dword failures = mBadData.GetFailures(peer);
        if (chosen == 0 || failures > highest)
        {
            chosen = task.mSharers[i];
            highest = failures;
        }
    }
    return chosen;
}

void BTTaskManager::ChooseSource(BTTask& task, _dword connection)
{
    if (task.mBadFile != 0)
        task.mSource = connection;
}

}
