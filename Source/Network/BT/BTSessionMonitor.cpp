// The BT session's side of its monitor window: the toggle and refresh slots,
// the texts the window shows, the budgets its Apply button sets, and the
// window's end with the session.
#include "Network/BT/BTSession.h"

#include "Common/Lock.h"
#include "Common/StringFormatter.h"
#include "Network/BT/BTMonitorRows.h"
#include "Network/BT/BTMonitorWindow.h"
#include "Network/BT/BTPeerLink.h"
#include "Network/AddressText.h"

namespace Tessik
{

namespace
{

const _char* const _DEFAULT_CONFIG_PATH = L"QLBTConfig.cfg";

float TaskProgress(const BTTask& task)
{
    if (task.mSize == 0)
        return 1.0f;
    const float progress = (float) task.mReceived / (float) task.mSize;
    return progress > 0.99f && task.mReceived != task.mSize ? 0.99f : progress;
}

}

void BTSession::ToggleMonitorWindow()
{
    void* window;
    {
        ScopedLock lock(ManagerLock());
        if (mMonitorWindow == _null)
            mMonitorWindow = BTMonitorWindow::Create(*this, ManagerLock());
        window = mMonitorWindow;
    }
    // The refresh waits for the window's thread, whose handler takes the
    // network lock: it is never called with that lock held.
    if (window != _null && BTMonitorWindow::Toggle(window))
        RefreshMonitorWindow();
}

void BTSession::RefreshMonitorWindow()
{
    void* window;
    {
        ScopedLock lock(ManagerLock());
        window = mMonitorWindow;
    }
    if (window != _null)
        BTMonitorWindow::Refresh(window, *this);
}

void BTSession::PostMonitorStep()
{
    if (mMonitorWindow != _null)
        BTMonitorWindow::PostStep(mMonitorWindow);
}

void BTSession::CloseMonitorWindow()
{
    if (mMonitorWindow != _null)
        BTMonitorWindow::Detach(mMonitorWindow);
    mMonitorWindow = _null;
}

String BTSession::ApplyMonitorBudgets(int maxdownload, int maxupload)
{
    ScopedLock lock(ManagerLock());
    mMaxDownloadSpeed = maxdownload;
    mMaxUploadSpeed = maxupload;
    if (mConfigPath.Length() == 0)
        mConfigPath = _DEFAULT_CONFIG_PATH;
    return mConfigPath;
}

void BTSession::CollectMonitorRows(BTMonitorRows& rows)
{
    ScopedLock lock(ManagerLock());
    rows.mStatus = MonitorStatusLine();
    CollectMonitorTaskRows(rows);
    CollectMonitorPeerRows(rows);
}

String BTSession::MonitorStatusLine()
{
    const _dword tracker = GetGroupFirstConnection(_LINK_TRACKER);
    if (tracker == 0)
        return String(L"Not Connected to Tracker");
    Address remote = {};
    GetRemoteAddress(tracker, remote);
    String line;
    line.Format(L"%s://%s UL(%s)/DL(%s) UT(%d)/DT(%d)", remote.mType == Address::_TYPE_TCP ? L"TCP" : L"UDP",
        AddressText(remote).Get(),
        StringFormatter::FormatBytes(mStatistics.mDataUp).Text(), StringFormatter::FormatBytes(mStatistics.mDataDown).Text(),
        GetUploadStreamNumber(), mTaskManager.GetTaskNumber());
    return line;
}

// Downloads that are not done; background ones at the top.
void BTSession::CollectMonitorTaskRows(BTMonitorRows& rows)
{
    Array<BTTask*> tasks;
    mTaskManager.CollectTasks(tasks);
    for (_dword i = 0; i < tasks.Number(); i++)
    {
        const BTTask& task = *tasks[i];
        if (task.mType != BTTask::_TYPE_DOWNLOAD || task.Finished())
            continue;
        const _bool background = task.mMode == BTTask::_MODE_BACKGROUND;
        String row;
        row.Format(L"[%s]%s:%s - (%d)%3.2f%% Peer[%d(%d)]", background ? L"B" : L"N", task.mProduct.Text(),
            task.mFileName.Text(), task.mSize, TaskProgress(task) * 100.0, task.mSharers.Number(), 0);
        BTMonitorRows::Add(rows.mTasks, row, background);
    }
}

// The link counts, then every incoming link without a peer link record (an
// upload-only link, as a seeder has).
void BTSession::CollectMonitorPeerRows(BTMonitorRows& rows)
{
    String head;
    head.Format(L"Connections(%d/%d) Peers(%d/%d) BL(%d) Dropped(%d)", GetGroupConnectionNumber(_LINK_PEER_OUT),
        GetGroupConnectionNumber(_LINK_PEER_IN), 0, 0, 0, mRefusedBytes);
    BTMonitorRows::Add(rows.mPeers, head, _false);
    for (_dword cid = GetGroupFirstConnection(_LINK_PEER_IN); cid != 0; cid = GetGroupNextConnection(cid))
    {
        if (GetPeerLink(cid) != _null)
            continue;
        Address remote = {};
        GetRemoteAddress(cid, remote);
        String row;
        row.Format(L"[U]%s://%s %3.2fKB/S", AddressText::SchemeOf(remote), AddressText(remote).Get(), (double) GetAverageSendSpeed(cid));
        BTMonitorRows::Add(rows.mPeers, row, _false);
    }
}

}
