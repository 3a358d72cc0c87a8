// The monitor page of a network session: a list record " Session %d" with one
// row of the connected connections' number, latencies and speeds.
#include "Source/Network/Sessions/NetworkSession.h"

#include "Common/Array.h"
#include "Source/Common/Monitor/MonitorWindow.h"
#include "Source/Common/Threads/Lock.h"
#include "Source/Network/Sessions/ISessionHost.h"
#include "Source/Network/Sessions/SessionPool.h"

namespace Tessik
{

namespace
{

const _char* const sColumns[] = {
    L"Connection", L"AvgLatency", L"MaxLatency", L"AvgSendSpeed", L"MaxSendSpeed", L"AvgRecvSpeed", L"MaxRecvSpeed",
};

// Average and maximum of a column of values.
struct Spread
{
    double mSum;
    double mMax;
    _dword mCount;

    void Add(double value)
    {
        mSum += value;
        mMax = mCount == 0 || value > mMax ? value : mMax;
        mCount++;
    }
    int Average() const { return mCount == 0 ? 0 : (int) (mSum / mCount); }
    int Maximum() const { return (int) mMax; }
};

}

// With a monitor the page is added; with null the page there was removed.
void NetworkSession::AttachMonitor(MonitorWindow* monitor)
{
    ScopedLock lock(Lock());
    if (mMonitor != _null)
        mMonitor->RemoveRecord(mMonitorPage);
    mMonitor = monitor;
    mMonitorPage = 0;
    if (monitor == _null)
        return;
    String title;
    title.Format(L" Session %d", GetSessionID());
    mMonitorPage = monitor->AddListRecord(title, L'|');
    for (const _char* column : sColumns)
        monitor->AddListColumn(mMonitorPage, column, MonitorListRecord::_KIND_INTEGER);
    monitor->SetRecordData(mMonitorPage, &mManager);
    monitor->SetRecordCallback(mMonitorPage, OnMonitorRefresh);
}

// The page keeps the manager, which outlives its sessions; the session is
// looked up under the manager's lock, so a session that ended meanwhile is
// simply not found.
void NetworkSession::OnMonitorRefresh(MonitorWindow& monitor, _dword page)
{
    ISessionHost* manager = static_cast<ISessionHost*>(monitor.GetRecordData(page));
    if (manager == _null)
        return;
    {
        ScopedLock lock(*manager->GetLock());
        NetworkSession* session = FindMonitorPageOwner(*manager, monitor, page);
        if (session == _null)
            return;
        session->FillMonitorPage();
    }
    monitor.UpdateRecord(page);
}

NetworkSession* NetworkSession::FindMonitorPageOwner(ISessionHost& manager, MonitorWindow& monitor, _dword page)
{
    Array<_dword> ids;
    manager.GetSessionPool().CollectIDs(ids);
    for (_dword i = 0; i < ids.Number(); i++)
    {
        NetworkSession* session = Find(manager, ids[i]);
        if (session != _null && session->mMonitor == &monitor && session->mMonitorPage == page)
            return session;
    }
    return _null;
}

void NetworkSession::FillMonitorPage()
{
    Spread latency = {}, send = {}, receive = {};
    _dword connections = 0;
    for (_dword cid = GetFirstConnection(); cid != 0; cid = GetNextConnection(cid))
    {
        if (GetConnectionPhase(cid) != _PHASE_CONNECTED)
            continue;
        connections++;
        if (GetConnectionLatency(cid) >= 0)
            latency.Add(GetConnectionLatency(cid));
        send.Add(GetAverageSendSpeed(cid));
        receive.Add(GetAverageReceiveSpeed(cid));
    }
    String row;
    row.Format(L"%d|%d|%d|%d|%d|%d|%d", connections, latency.Average(), latency.Maximum(), send.Average(),
        send.Maximum(), receive.Average(), receive.Maximum());
    mMonitor->ClearListRows(mMonitorPage);
    mMonitor->AddListRow(mMonitorPage, row);
}

}
