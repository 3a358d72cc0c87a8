// The BT session's side of its monitor window: the toggle and refresh slots,
// the texts the window shows and the budgets its Apply button sets.
#include "Source/Network/BT/Session/BTSession.h"

#include "Source/Common/Text/StringFormatter.h"
#include "Source/Common/Threads/Lock.h"
#include "Source/Network/BT/Monitor/BTMonitorRows.h"
#include "Source/Network/Sockets/AddressText.h"

namespace Tessik
{

// Toggle and refresh pass the session and the manager lock on to the monitor without taking the
// lock here, while applying budgets and collecting rows take it themselves. A collection fills one
// row set in order: status line, tasks, peers.
void BTSession::ToggleMonitorWindow()
{
    mMonitor.Toggle(*this, ManagerLock());
}

void BTSession::RefreshMonitorWindow()
{
    mMonitor.Refresh(*this, ManagerLock());
}

String BTSession::ApplyMonitorBudgets(int maxdownload, int maxupload)
{
    ScopedLock lock(ManagerLock());
    return mBudgets.Apply(maxdownload, maxupload);
}

void BTSession::CollectMonitorRows(BTMonitorRows& rows)
{
    ScopedLock lock(ManagerLock());
    rows.mStatus = MonitorStatusLine();
    mTaskManager.FillMonitorList(rows.mTasks);
    // Takes the peer base's lock inside the manager lock, so code needing both must keep that
    // order.
    CollectMonitorPeerRows(rows);
}

// Takes no lock itself; CollectMonitorRows calls it with the manager lock held.
String BTSession::MonitorStatusLine()
{
    const _dword tracker = GetGroupFirstConnection(_LINK_TRACKER);
    if (tracker == 0)
        return String(L"Not Connected to Tracker");
    Address remote = {};
    GetRemoteAddress(tracker, remote);
    String line;
    // Any address type but TCP shows as UDP. The temporaries behind Get() and Text() live only
    // until this statement ends.
    line.Format(L"%s://%s UL(%s)/DL(%s) UT(%d)/DT(%d)", remote.mType == Address::_TYPE_TCP ? L"TCP" : L"UDP",
        AddressText(remote).Get(),
        StringFormatter::FormatBytes(mStatistics.mDataUp).Text(), StringFormatter::FormatBytes(mStatistics.mDataDown).Text(),
        GetUploadStreamNumber(), mTaskManager.GetTaskNumber());
    return line;
}

}
