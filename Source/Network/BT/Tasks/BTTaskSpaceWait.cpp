// Downloads that wait for disk space: a file whose store failed for want of
// room keeps its bytes and waits, its product's downloads ask for no chunk
// meanwhile, the waiting files are stored again after a pause, and the first
// store that gets through lets the product's downloads go on.
#include "Source/Network/BT/Tasks/BTTaskManager.h"

#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Common/System/Clock.h"
#include "Source/Common/Text/TraceText.h"
#include "Source/Common/Threads/Lock.h"
#include "Source/Network/BT/Peers/BTIdSet.h"
#include "Source/Network/BT/Tasks/IBTTaskHost.h"

namespace Tessik
{

// The completion reference of the failed store stays with the waiting file.
void BTTaskManager::WaitForSpace(BTTask& task)
{
    task.mStoreFailures = 0;
    if (mSpaceWait.Add(task, Clock::GetTickCount()))
        Trace::PrintError(L"[BT] No disk space to store %s, the download of %s waits for room\r\n",
                          TraceText(task.mRealName).Get(), TraceText(task.mProduct).Get());
    else
        Trace::Print(L"[BT] Store of %s waits for disk space\r\n", TraceText(task.mRealName).Get());
}

void BTTaskManager::RetryStoresForSpace()
{
    Array<BTTask*> due(8, 8);
    mSpaceWait.TakeDue(Clock::GetTickCount(), due);
    if (due.Number() > 0)
        Trace::Print(L"[BT] Storing %u files again that waited for disk space\r\n", due.Number());
    for (_dword i = 0; i < due.Number(); i++)
    {
        StoreTask(*due[i]);
        due[i]->mRefCount--;
    }
}

void BTTaskManager::EndSpaceWait(const BTTask& task)
{
    if (!mSpaceWait.EndWait(task))
        return;
    Trace::PrintError(L"[BT] The download of %s goes on\r\n", TraceText(task.mProduct).Get());
    mResumedProducts.Append(task.mProduct);
}

// Nothing was asked while the product waited, so nothing arrives to ask
// again: every sharer of its downloads is asked now.
void BTTaskManager::ResumeRequests(StringPtr product)
{
    Array<_dword> sharers(8, 8);
    for (Pool<BTTask*>::Iterator it = mActiveTasks.GetHead(); it.Valid(); ++it)
    {
        const BTTask& task = **it;
        if (task.Finished() || !(task.mProduct == product.Text()))
            continue;
        for (_dword i = 0; i < task.mSharers.Number(); i++)
            BTIdSet::Insert(sharers, task.mSharers[i]);
    }
    for (_dword i = 0; i < sharers.Number(); i++)
        RequestChunks(sharers[i]);
}

}
