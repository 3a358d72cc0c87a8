// The stall report of the running downloads: one that has had links holding
// its file for a long time and taken no byte from them is named once in the
// trace, with its sources and what it still waits for.
#include "Source/Network/BT/Tasks/BTTaskManager.h"

#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Common/Text/TraceText.h"

namespace Tessik
{

// A paused download, one whose product waits for disk space and one whose
// bytes are all in wait for something else than their sources.
void BTTaskManager::WatchForStall(BTTask& task, _dword now)
{
    const _bool waits = task.mSharers.Number() > 0 && !task.Finished() && !task.Paused() && !mSpaceWait.Holds(task);
    if (!task.mStallWatch.Step(task.mReceived, waits, now, _STALL_REPORT_MS))
        return;
    Trace::Print(L"[BT] Download %s stalled: %u sources, %u of %u bytes, no data for %u s\r\n",
                 TraceText(task.mRealName).Get(), task.mSharers.Number(), task.mReceived, task.mSize,
                 task.mStallWatch.GetQuietMs(now) / 1000);
}

}
