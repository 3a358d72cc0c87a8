// The monitor's own window: a resizable top-level window with the record
// titles on the left and the current record's graph or list view on the
// right; its refresh timer, its private messages and the record windows,
// which it makes, shows and destroys on its own thread.
#include "Source/Common/Monitor/MonitorWindow.h"

#include "Source/Common/Monitor/MonitorListView.h"
#include "Source/Common/Diagnostics/WindowClass.h"

#include <windows.h>

namespace Tessik
{

namespace
{

const _char* const _FRAME_CLASS = L"Tessik Monitor Window";
const _char* const _GRAPH_CLASS = L"Tessik Monitor Graph Record Window";

HINSTANCE ModuleInstance()
{
    return static_cast<HINSTANCE>(WindowClass::ModuleInstance());
}

MonitorWindow* MonitorOf(HWND window)
{
    // Null until Create stores the pointer, and again once Release clears it; both window
    // procedures then fall back to the default handling.
    return reinterpret_cast<MonitorWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
}

LRESULT CALLBACK GraphProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    MonitorWindow* monitor = MonitorOf(window);
    if (message == WM_PAINT && monitor != _null)
    {
        // The control id of a graph window is its record's id, set in CreateRecordWindow, so the
        // window alone tells which record to paint.
        monitor->PaintGraph(window, (_dword) ::GetDlgCtrlID(window));
        return 0;
    }
    return ::DefWindowProcW(window, message, wparam, lparam);
}

LRESULT CALLBACK FrameProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    MonitorWindow* monitor = MonitorOf(window);
    if (monitor == _null)
        return ::DefWindowProcW(window, message, wparam, lparam);
    switch (message)
    {
    case WM_SIZE:
        monitor->Layout();
        return 0;
    case WM_CLOSE:
        // Closing only hides the window. The default handling would destroy it while mWindow and
        // the records still hold its handle and those of its children.
        monitor->Hide();
        return 0;
    case WM_TIMER:
        if (wparam == MonitorWindow::_REFRESH_TIMER)
            monitor->OnTimer();
        return 0;
    case WM_COMMAND:
        // The list box sends this notification for the user's choices but not for LB_SETCURSEL, so
        // FillChooser does not set off another selection.
        if (LOWORD(wparam) == MonitorWindow::_CHOOSER_ID && HIWORD(wparam) == LBN_SELCHANGE)
            monitor->OnChooserSelect();
        return 0;
    case MonitorWindow::_MESSAGE_SYNC:
        monitor->SyncWindows();
        return 0;
    case MonitorWindow::_MESSAGE_REFILL:
        monitor->OnRefill((_dword) wparam, lparam != 0);
        return 0;
    default:
        return ::DefWindowProcW(window, message, wparam, lparam);
    }
}

void RegisterClasses()
{
    WindowClass::Register(_FRAME_CLASS, reinterpret_cast<void*>(FrameProc), 0);
    WindowClass::Register(_GRAPH_CLASS, reinterpret_cast<void*>(GraphProc), 0);
}

HWND CreateRecordWindow(HWND frame, const MonitorRecord& record, MonitorWindow* monitor, HFONT font)
{
    HWND window;
    if (record.mType == MonitorRecord::_TYPE_LIST)
        window = static_cast<HWND>(MonitorListView::Create(frame, record.mId));
    else
        window = ::CreateWindowExW(WS_EX_CLIENTEDGE, _GRAPH_CLASS, L"", WS_CHILD, 0, 0, 0, 0, frame,
            (HMENU) (UINT_PTR) record.mId, ModuleInstance(), _null);
    if (window == _null)
        return _null;
    // GraphProc needs the monitor to paint; without this pointer a graph's WM_PAINT would go to
    // the default handling and draw nothing of the record.
    if (record.mType != MonitorRecord::_TYPE_LIST)
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(monitor));
    ::SendMessageW(window, WM_SETFONT, (WPARAM) font, FALSE);
    return window;
}

// Child windows that no record owns any more are destroyed.
void DestroyOrphans(HWND frame, const Pool<MonitorRecord*>& records, HWND chooser)
{
    HWND child = ::GetWindow(frame, GW_CHILD);
    while (child != _null)
    {
        // The next sibling is fetched before the child may be destroyed, since the walk cannot go
        // on from a destroyed window.
        HWND next = ::GetWindow(child, GW_HWNDNEXT);
        // The chooser is a child of the frame too but belongs to no record, so it counts as owned
        // from the start.
        _bool owned = child == chooser;
        for (Pool<MonitorRecord*>::Iterator it = records.GetHead(); it.Valid() && !owned; ++it)
            owned = *it != _null && (*it)->mWindow == child;
        if (!owned)
            ::DestroyWindow(child);
        child = next;
    }
}

void FillChooser(HWND chooser, const Pool<MonitorRecord*>& records, _dword current)
{
    ::SendMessageW(chooser, LB_RESETCONTENT, 0, 0);
    for (Pool<MonitorRecord*>::Iterator it = records.GetHead(); it.Valid(); ++it)
    {
        if (*it == _null)
            continue;
        // The list box does not sort, so titles stand in pool order. Each item carries its record
        // id, because skipped empty slots make item positions differ from slot positions.
        const LRESULT index = ::SendMessageW(chooser, LB_ADDSTRING, 0, (LPARAM) (*it)->mTitle.Text());
        ::SendMessageW(chooser, LB_SETITEMDATA, (WPARAM) index, (LPARAM) (*it)->mId);
        if ((*it)->mId == current)
            ::SendMessageW(chooser, LB_SETCURSEL, (WPARAM) index, 0);
    }
}

}

MonitorWindow* MonitorWindow::Create(StringPtr title)
{
    RegisterClasses();
    MonitorWindow* monitor = new MonitorWindow();
    HWND window = ::CreateWindowExW(0, _FRAME_CLASS, title.Text(), WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
        640, 400, _null, _null, ModuleInstance(), _null);
    if (window == _null)
    {
        delete monitor;
        return _null;
    }
    monitor->mWindow = window;
    monitor->mFont = ::CreateFontW(11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
        CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"Lucida Console");
    HWND chooser = ::CreateWindowExW(WS_EX_CLIENTEDGE, L"LISTBOX", L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOTIFY,
        0, 0, 0, 0, window, (HMENU) (UINT_PTR) _CHOOSER_ID, ModuleInstance(), _null);
    ::SendMessageW(chooser, WM_SETFONT, (WPARAM) monitor->mFont, FALSE);
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(monitor));
    monitor->Layout();
    return monitor;
}

// Clears the user data before destroying the frame, so that messages sent during destruction do
// not reach a monitor about to be deleted. The child windows go with the frame, and the font is
// deleted after the windows that use it.
void MonitorWindow::Release()
{
    if (mTimer != 0)
        ::KillTimer(static_cast<HWND>(mWindow), mTimer);
    ::SetWindowLongPtrW(static_cast<HWND>(mWindow), GWLP_USERDATA, 0);
    ::DestroyWindow(static_cast<HWND>(mWindow));
    ::DeleteObject(static_cast<HFONT>(mFont));
    delete this;
}

void MonitorWindow::Show()
{
    mShown = _true;
    ::ShowWindow(static_cast<HWND>(mWindow), SW_SHOW);
    ::UpdateWindow(static_cast<HWND>(mWindow));
}

void MonitorWindow::Hide()
{
    mShown = _false;
    ::ShowWindow(static_cast<HWND>(mWindow), SW_HIDE);
}

void MonitorWindow::StartRefreshTimer()
{
    // Calling SetTimer again with the same id would restart the interval, so syncs closer together
    // than 2000 ms could keep it from firing.
    if (mTimer == 0)
        mTimer = (_dword) ::SetTimer(static_cast<HWND>(mWindow), _REFRESH_TIMER, _REFRESH_INTERVAL, _null);
}

// Brings the windows in line with the records: removes windows without a record, makes those not
// yet there, shows the current one and rebuilds the chooser. It must run on the monitor's thread,
// because a window can be destroyed only by the thread that made it.
void MonitorWindow::SyncWindows()
{
    HWND frame = static_cast<HWND>(mWindow);
    HWND chooser = ::GetDlgItem(frame, _CHOOSER_ID);
    _bool timer = _false;
    {
        ScopedLock lock(mLock);
        DestroyOrphans(frame, mRecords, chooser);
        for (Pool<MonitorRecord*>::Iterator it = mRecords.GetHead(); it.Valid(); ++it)
        {
            MonitorRecord* record = *it;
            if (record == _null)
                continue;
            // A window that could not be made stays null and is tried again at the next sync.
            if (record->mWindow == _null)
                record->mWindow = CreateRecordWindow(frame, *record, this, static_cast<HFONT>(mFont));
            if (record->mType == MonitorRecord::_TYPE_LIST && record->mWindow != _null)
                MonitorListView::SyncColumns(record->mWindow, *static_cast<MonitorListRecord*>(record));
            ::ShowWindow(static_cast<HWND>(record->mWindow), record->mId == mCurrent ? SW_SHOW : SW_HIDE);
            // One record with a refresh routine is enough to start the timer; its ticks then serve
            // lists without a routine as well.
            timer = timer || record->mCallback != _null;
        }
        FillChooser(chooser, mRecords, mCurrent);
    }
    if (timer)
        StartRefreshTimer();
    // Layout takes the lock itself, so it is called after the locked scope has ended. It gives a
    // record that has just become current its place.
    Layout();
    ::InvalidateRect(frame, _null, TRUE);
}

void MonitorWindow::Layout()
{
    HWND frame = static_cast<HWND>(mWindow);
    RECT client;
    ::GetClientRect(frame, &client);
    ::MoveWindow(::GetDlgItem(frame, _CHOOSER_ID), 0, 0, _CHOOSER_WIDTH, client.bottom, TRUE);
    ScopedLock lock(mLock);
    MonitorRecord* record = FindRecord(mCurrent);
    // Only the current record's window is placed. With a client area 620 wide, the chooser covers
    // 0 to 119 and the record starts at 120 and is 500 wide.
    if (record != _null && record->mWindow != _null)
        ::MoveWindow(static_cast<HWND>(record->mWindow), _CHOOSER_WIDTH, 0, client.right - _CHOOSER_WIDTH,
            client.bottom, TRUE);
}

void MonitorWindow::OnChooserSelect()
{
    HWND chooser = ::GetDlgItem(static_cast<HWND>(mWindow), _CHOOSER_ID);
    const LRESULT index = ::SendMessageW(chooser, LB_GETCURSEL, 0, 0);
    if (index != LB_ERR)
        SelectRecord((_dword) ::SendMessageW(chooser, LB_GETITEMDATA, (WPARAM) index, 0));
}

// Each record's refresh routine runs, or a list without one is refilled.
void MonitorWindow::OnTimer()
{
    struct Due
    {
        _dword mId;
        MonitorRecordCallback mCallback;
        _bool mList;
    };
    // Ids and routines are copied under the lock and used after it is released, so a routine can
    // add or remove records without upsetting the walk. Ids are kept rather than record pointers,
    // as a record may be gone by its turn.
    Array<Due> due(8, 8);
    {
        ScopedLock lock(mLock);
        for (Pool<MonitorRecord*>::Iterator it = mRecords.GetHead(); it.Valid(); ++it)
            if (*it != _null)
            {
                Due entry = { (*it)->mId, (*it)->mCallback, (*it)->mType == MonitorRecord::_TYPE_LIST };
                due.Append(entry);
            }
    }
    for (_dword i = 0; i < due.Number(); i++)
        RunRecordRefresh(due[i].mId, due[i].mCallback, due[i].mList);
}

}
