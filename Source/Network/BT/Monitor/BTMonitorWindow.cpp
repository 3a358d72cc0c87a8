/*
 * Runs the monitor window: its class, its child controls and its message handling. Create stores
 * the lock and the session in the window's own memory, and the handlers fetch them from there
 * through SessionAccess. Data is copied out under the lock, and the controls are filled after its
 * release. Detach clears both pointers when the session ends, and a window without a lock pointer
 * destroys itself at its next refresh or step.
 */
#include "Source/Network/BT/Monitor/BTMonitorWindow.h"

#include "Source/Common/Diagnostics/WindowClass.h"
#include "Source/Common/Text/String.h"
#include "Source/Common/Threads/Lock.h"
#include "Source/Network/BT/Monitor/BTMonitorForm.h"
#include "Source/Network/BT/Monitor/BTMonitorRows.h"
#include "Source/Network/BT/Monitor/BTConfig.h"
#include "Source/Network/BT/Monitor/IBTMonitorSource.h"

#include <windows.h>

namespace Tessik
{

namespace
{

const _char* const _CLASS_NAME = L"Tessik DaZ Window";
const _char* const _TITLE = L"Quorlith DaZ Monitor";
// Extra window bytes: the network manager's lock at offset 0, the font after it.
const int _LOCK_OFFSET = 0;
const int _FONT_OFFSET = sizeof(LONG_PTR);

struct Child
{
    _dword mId;
    const _char* mClass;
    const _char* mText;
    DWORD mExStyle;
    DWORD mStyle;
};

// With LBS_NOREDRAW a list does not repaint itself on changes; FillList switches drawing back on
// and invalidates the list once it is filled.
const DWORD _LIST_STYLE = WS_VSCROLL | LBS_NOSEL | LBS_NOREDRAW;
// In creation order, which is also their z-order.
const Child sChildren[] = {
    { BTMonitorForm::_ID_TASKS, L"LISTBOX", L"", WS_EX_CLIENTEDGE, _LIST_STYLE },
    { BTMonitorForm::_ID_PEERS, L"LISTBOX", L"", WS_EX_CLIENTEDGE, _LIST_STYLE },
    { BTMonitorForm::_ID_STATUS, L"STATIC", L"", 0, SS_CENTER },
    { BTMonitorForm::_ID_DOWNLOAD_LABEL, L"STATIC", L"DL SPEED (KB/S)", 0, SS_CENTER },
    { BTMonitorForm::_ID_UPLOAD_LABEL, L"STATIC", L"UL SPEED (KB/S)", 0, SS_CENTER },
    { BTMonitorForm::_ID_DOWNLOAD_FIELD, L"EDIT", L"0", WS_EX_CLIENTEDGE, ES_NUMBER | ES_CENTER },
    { BTMonitorForm::_ID_UPLOAD_FIELD, L"EDIT", L"0", WS_EX_CLIENTEDGE, ES_NUMBER | ES_CENTER },
    { BTMonitorForm::_ID_APPLY, L"BUTTON", L"Apply", 0, BS_FLAT | BS_CENTER },
};

HINSTANCE ModuleInstance()
{
    return static_cast<HINSTANCE>(WindowClass::ModuleInstance());
}

CriticalSection* LockOf(HWND window)
{
    return reinterpret_cast<CriticalSection*>(::GetWindowLongPtrW(window, _LOCK_OFFSET));
}

IBTMonitorSource* SessionOf(HWND window)
{
    return reinterpret_cast<IBTMonitorSource*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
}

// The window's session under the network lock for the length of a scope;
// null once the session has ended (the window then has no lock either).
class SessionAccess
{
public:
    explicit SessionAccess(HWND window) : mLock(LockOf(window)), mSession(_null)
    {
        if (mLock == _null)
            return;
        mLock->Lock();
        // Read only once the lock is held, since the session may have been detached while this
        // thread waited for it.
        mSession = SessionOf(window);
    }
    ~SessionAccess()
    {
        if (mLock != _null)
            mLock->Unlock();
    }
    // A copy would release the lock a second time.
    SessionAccess(const SessionAccess&) = delete;
    SessionAccess& operator=(const SessionAccess&) = delete;

    IBTMonitorSource* Session() const { return mSession; }

private:
    CriticalSection* mLock;
    IBTMonitorSource* mSession;
};

// Runs during WM_CREATE, before the session is stored. The controls start with no size and get
// their places from LayOut; the font is kept in the window's extra bytes so that OnDestroy can
// delete it.
void CreateChildren(HWND window)
{
    HFONT font = ::CreateFontW(BTMonitorWindow::_FONT_HEIGHT, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
        OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"Lucida Console");
    ::SetWindowLongPtrW(window, _FONT_OFFSET, reinterpret_cast<LONG_PTR>(font));
    for (const Child& child : sChildren)
    {
        // For a child window the menu argument carries its control id, by which GetDlgItem and
        // WM_COMMAND identify it later.
        HWND control = ::CreateWindowExW(child.mExStyle, child.mClass, child.mText,
            WS_CHILD | WS_VISIBLE | child.mStyle, 0, 0, 0, 0, window, (HMENU) (UINT_PTR) child.mId, ModuleInstance(),
            _null);
        ::SendMessageW(control, WM_SETFONT, (WPARAM) font, FALSE);
    }
}

void SetFieldNumber(HWND window, _dword id, _dword value)
{
    String text;
    text.Format(L"%d", value);
    ::SetDlgItemTextW(window, (int) id, text);
}

// Places the controls, then fills both speed fields from the session's budgets. Without a session,
// as during creation, only the placing is done. Each WM_SIZE comes through here, so resizing also
// resets the fields to the budgets in force.
void LayOut(HWND window, int width, int height)
{
    for (_dword id = 1; id <= BTMonitorForm::_CONTROL_NUMBER; id++)
    {
        const BTMonitorForm::Placement place = BTMonitorForm::Place(id, width, height);
        ::MoveWindow(::GetDlgItem(window, (int) id), place.mX, place.mY, place.mWidth, place.mHeight, TRUE);
    }
    int download = 0, upload = 0;
    {
        SessionAccess access(window);
        if (access.Session() == _null)
            return;
        download = access.Session()->GetMaxDownloadSpeed();
        upload = access.Session()->GetMaxUploadSpeed();
    }
    SetFieldNumber(window, BTMonitorForm::_ID_DOWNLOAD_FIELD, BTMonitorForm::DownloadField(download));
    SetFieldNumber(window, BTMonitorForm::_ID_UPLOAD_FIELD, BTMonitorForm::UploadField(upload));
}

_dword ReadField(HWND window, _dword id)
{
    // The limit passed below counts the NUL, so at most 1023 characters are read. An empty field
    // leaves the buffer empty and parses as 0.
    _char text[BTMonitorWindow::_FIELD_TEXT_LIMIT + 1] = {};
    ::GetDlgItemTextW(window, (int) id, text, BTMonitorWindow::_FIELD_TEXT_LIMIT);
    return BTMonitorForm::ParseField(text);
}

// The budgets are set under the network lock; the file is written after it.
void Apply(HWND window)
{
    const int download = BTMonitorForm::DownloadBudget(ReadField(window, BTMonitorForm::_ID_DOWNLOAD_FIELD));
    const int upload = BTMonitorForm::UploadBudget(ReadField(window, BTMonitorForm::_ID_UPLOAD_FIELD));
    String path;
    {
        SessionAccess access(window);
        if (access.Session() == _null)
            return;
        // The session sets the budgets and names the file in one locked step; path is a copy that
        // stays usable after the lock is released.
        path = access.Session()->ApplyMonitorBudgets(download, upload);
    }
    // An unlimited budget of -1 is stored as the DWD 0xFFFFFFFF, which BTConfig::Read casts back
    // to -1.
    BTConfig::Write(path, download, upload);
}

// Refilled without flicker: top index and selection are kept.
void FillList(HWND list, const Array<BTMonitorRows::Row>& rows)
{
    const LRESULT top = ::SendMessageW(list, LB_GETTOPINDEX, 0, 0);
    const LRESULT selection = ::SendMessageW(list, LB_GETCURSEL, 0, 0);
    ::SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    ::SendMessageW(list, LB_RESETCONTENT, 0, 0);
    for (_dword i = 0; i < rows.Number(); i++)
    {
        const LPARAM text = (LPARAM) rows[i].mText.Text();
        // Each such row goes to index 0, so several of them end up in reverse order: rows one
        // (top), two, three (top) are listed as three, one, two.
        if (rows[i].mOnTop)
            ::SendMessageW(list, LB_INSERTSTRING, 0, text);
        else
            ::SendMessageW(list, LB_ADDSTRING, 0, text);
    }
    ::SendMessageW(list, LB_SETTOPINDEX, (WPARAM) top, 0);
    ::SendMessageW(list, LB_SETCURSEL, (WPARAM) selection, 0);
    ::SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    ::InvalidateRect(list, _null, TRUE);
}

// A window whose session has ended destroys itself instead.
void RefreshWindow(HWND window)
{
    // Filled under the lock and shown after it, so the session is not held up while the lists are
    // rebuilt.
    BTMonitorRows rows;
    {
        SessionAccess access(window);
        if (access.Session() != _null)
            access.Session()->CollectMonitorRows(rows);
    }
    // Detach clears the lock pointer last, so a null here means that the session has ended and the
    // window has to go. The window handle must not be used after the destruction.
    if (LockOf(window) == _null)
    {
        ::DestroyWindow(window);
        return;
    }
    ::SetDlgItemTextW(window, BTMonitorForm::_ID_STATUS, rows.mStatus);
    FillList(::GetDlgItem(window, BTMonitorForm::_ID_TASKS), rows.mTasks);
    FillList(::GetDlgItem(window, BTMonitorForm::_ID_PEERS), rows.mPeers);
}

void OnDestroy(HWND window)
{
    HFONT font = reinterpret_cast<HFONT>(::GetWindowLongPtrW(window, _FONT_OFFSET));
    ::SetWindowLongPtrW(window, _FONT_OFFSET, 0);
    if (font != _null)
        ::DeleteObject(font);
}

// Returns 1 only for a message that must not reach DefWindowProcW; the others get the default
// handling as well.
_bool HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message)
    {
    case WM_CREATE:
        CreateChildren(window);
        break;
    case WM_SIZE:
        LayOut(window, LOWORD(lparam), HIWORD(lparam));
        break;
    case WM_PAINT:
    {
        PAINTSTRUCT paint;
        ::BeginPaint(window, &paint);
        ::EndPaint(window, &paint);
        break;
    }
    // Closing only hides the window. The default handling would destroy it and leave BTMonitorFeed
    // with a dead handle, while the next toggle expects to show this same window.
    case WM_CLOSE:
        ::ShowWindow(window, SW_HIDE);
        return _true;
    case WM_COMMAND:
        if (LOWORD(wparam) == BTMonitorForm::_ID_APPLY)
            Apply(window);
        break;
    case BTMonitorWindow::_MESSAGE_STEP:
        // Hidden or minimized windows skip the periodic work. A detached window must pass
        // regardless: Detach minimizes it from another thread, and this step is what then destroys
        // it.
        if (LockOf(window) == _null || (::IsWindowVisible(window) && !::IsIconic(window)))
            RefreshWindow(window);
        break;
    case BTMonitorWindow::_MESSAGE_REFRESH:
        RefreshWindow(window);
        break;
    case WM_DESTROY:
        OnDestroy(window);
        break;
    default:
        break;
    }
    return _false;
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (HandleMessage(window, message, wparam, lparam))
        return 0;
    return ::DefWindowProcW(window, message, wparam, lparam);
}

void RegisterWindowClass()
{
    // Set only by a successful registration, so a failed one is tried again at the next Create.
    // The two extra slots hold the lock and the font.
    static _bool registered = _false;
    if (!registered)
        registered = WindowClass::Register(_CLASS_NAME, reinterpret_cast<void*>(WindowProc), 2 * sizeof(LONG_PTR));
}

}

void* BTMonitorWindow::Create(IBTMonitorSource& session, CriticalSection& lock)
{
    RegisterWindowClass();
    // Centres the window: a screen 1920 wide gives (1920 - 500) / 2 = 710.
    const int x = (::GetSystemMetrics(SM_CXSCREEN) - _WIDTH) / 2;
    const int y = (::GetSystemMetrics(SM_CYSCREEN) - _HEIGHT) / 2;
    HWND window = ::CreateWindowExW(0, _CLASS_NAME, _TITLE, WS_OVERLAPPEDWINDOW, x, y, _WIDTH, _HEIGHT, _null, _null,
        ModuleInstance(), _null);
    if (window == _null)
        return _null;
    ::SetWindowLongPtrW(window, _LOCK_OFFSET, reinterpret_cast<LONG_PTR>(&lock));
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&session));
    RECT client;
    ::GetClientRect(window, &client);
    // Repeated now that the session is stored, so that the fields show its budgets.
    // BTMonitorFeed::Toggle calls Create with the lock held and LayOut takes it again, so the lock
    // must let its owning thread enter twice.
    LayOut(window, client.right, client.bottom);
    return window;
}

_bool BTMonitorWindow::Toggle(void* handle)
{
    HWND window = static_cast<HWND>(handle);
    if (::IsWindowVisible(window))
    {
        ::ShowWindow(window, SW_HIDE);
        return _false;
    }
    ::ShowWindow(window, SW_SHOW);
    return _true;
}

// SendMessageW returns only after RefreshWindow has run, and that needs the lock. The handler uses
// the session stored in the window, not the one passed in the message.
void BTMonitorWindow::Refresh(void* window, IBTMonitorSource& session)
{
    ::SendMessageW(static_cast<HWND>(window), _MESSAGE_REFRESH, 0, reinterpret_cast<LPARAM>(&session));
}

void BTMonitorWindow::PostStep(void* window)
{
    ::PostMessageW(static_cast<HWND>(window), _MESSAGE_STEP, 0, 0);
}

void BTMonitorWindow::Detach(void* handle)
{
    HWND window = static_cast<HWND>(handle);
    ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    ::SetWindowLongPtrW(window, _LOCK_OFFSET, 0);
    // DestroyWindow works only on the thread that made the window. From another thread both calls
    // below merely queue their work, so a caller holding the lock does not wait for a window
    // thread that may want it.
    if (::GetWindowThreadProcessId(window, _null) == ::GetCurrentThreadId())
    {
        ::ShowWindow(window, SW_MINIMIZE);
        ::DestroyWindow(window);
        return;
    }
    ::ShowWindowAsync(window, SW_MINIMIZE);
    ::PostMessageW(window, _MESSAGE_STEP, 0, 0);
}

}
