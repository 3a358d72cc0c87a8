// The task manager's rows in the peer-to-peer monitor window.
#include "Source/Network/BT/Tasks/BTTaskManager.h"

namespace Tessik
{

void BTTaskManager::FillMonitorList(Array<BTMonitorRows::Row>& rows) const
{
    for (Pool<BTTask*>::Iterator it = mActiveTasks.GetHead(); it.Valid(); ++it)
    {
        const BTTask& task = **it;
        if (task.Finished())
            continue;
        const _bool background = task.mMode == BTTask::_MODE_BACKGROUND;
        String row;
        // For a normal task of 1000 bytes, half done, with three sharers, one of them LAN, the row
        // reads "[N]product:file - (1000)50.00% Peer[3(1)]". ComputedProgress is multiplied by 100
        // to give the percentage.
        row.Format(L"[%s]%s:%s - (%d)%3.2f%% Peer[%d(%d)]", background ? L"B" : L"N", task.mProduct.Text(),
            task.mRealName.Text(), task.mSize, task.ComputedProgress() * 100.0, task.mSharers.Number(),
            task.mLANSharers);
        BTMonitorRows::Add(rows, row, background);
    }
}

}
