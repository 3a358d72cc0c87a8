/*
 * Runs the launcher's dialog on a second thread while the test thread drives it with window
 * messages and real mouse input. Open starts that thread and takes over the window handle that the
 * other methods address, so it comes first. What the window thread must do itself, such as looking
 * for a timer or painting at once, is asked with a sent probe message, which a hook on that thread
 * answers before SendMessageW returns. The hooks are plain callbacks without an object, so their
 * answers and counts lie in statics that successive runs in one process share.
 */
#include "tests/VKShell/Support/ShellWindowRun.h"
#include "VKShell/Entry/VKShellDialog.h"
#include "VKShell/Face/VKShellWindowIds.h"

#include "Source/Common/System/Singletons.h"
#include "Source/Storage/Manager/ResourceManagerFactory.h"
#include "tests/Support/GenerousWait.h"
#include "tests/Support/WindowPicture.h"

#include <objbase.h>

#include <map>
#include <mutex>

namespace
{

// A generous bound against a hang, not a measurement.
const DWORD _WAIT = TestSupport::_GENEROUS_WAIT;

HANDLE sShellStarted = nullptr;
// The probe that the window thread's hook answers, and its answer.
const UINT sProbe = ::RegisterWindowMessageW(L"ShellWindowRunNewsTimerProbe");
// Needs no lock: the window thread writes it while HasNewsTimer is blocked in SendMessageW.
bool sTimerFound = false;
// The probe that has the window thread paint what waits to be painted.
const UINT sPaintProbe = ::RegisterWindowMessageW(L"ShellWindowRunPaintProbe");
// Paints per window, counted on the window thread.
std::mutex sPaintLock;
std::map<HWND, int> sPaints;

void CountPaint(HWND window)
{
    std::lock_guard<std::mutex> hold(sPaintLock);
    sPaints[window]++;
}

}

ShellWindowRun::ShellWindowRun()
    : mResources(Tessik::CreateResourceManager()), mWindow(nullptr), mThread(nullptr), mPointer{ 0, 0 }, mResult(-1)
{
    mContext.mShellProcedure = ShellStandIn;
    // The counts outlive a run, and a new window may get the handle value of an old one, so each
    // run starts from an empty map.
    std::lock_guard<std::mutex> hold(sPaintLock);
    sPaints.clear();
}

ShellWindowRun::~ShellWindowRun()
{
    if (mThread != nullptr)
    {
        // A wait of zero only asks whether the thread has ended. The close is posted, not sent, so
        // that just the bounded wait below can hold up the test.
        if (::WaitForSingleObject(mThread, 0) != WAIT_OBJECT_0)
            ::PostMessageW(mWindow, WM_SYSCOMMAND, SC_CLOSE, 0);
        ::WaitForSingleObject(mThread, _WAIT);
        ::CloseHandle(mThread);
    }
    // These go after the wait because the dialog may use them until its thread ends.
    mContext.mShellThread.Close();
    mFrame.Release();
    mControl.Release();
    mLanguage.Release();
    Tessik::ReleaseAllSingletons();
}

int ShellWindowRun::ShellStandIn(_dword, _dword)
{
    ::SetEvent(sShellStarted);
    return 0;
}

// On the window thread: a timer can only be asked for by the thread that owns
// the window. Killing it says whether it existed; it is then set again.
LRESULT CALLBACK ShellWindowRun::ProbeHook(int code, WPARAM wparam, LPARAM lparam)
{
    const CWPSTRUCT* message = reinterpret_cast<const CWPSTRUCT*>(lparam);
    if (code == HC_ACTION && message->message == WM_PAINT)
        CountPaint(message->hwnd);
    // RDW_UPDATENOW without RDW_INVALIDATE paints only what is already invalid. Such paints go
    // straight to the window procedures, so this hook counts them and PaintHook does not.
    if (code == HC_ACTION && message->message == sPaintProbe)
        ::RedrawWindow(message->hwnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    if (code == HC_ACTION && message->message == sProbe)
    {
        // Setting the timer again begins a full interval, so a probe delays the next tick.
        sTimerFound = ::KillTimer(message->hwnd, VKShellWindow::_NEWS_TIMER) != 0;
        if (sTimerFound)
            ::SetTimer(message->hwnd, VKShellWindow::_NEWS_TIMER, VKShellWindow::_NEWS_TIMER_INTERVAL, nullptr);
    }
    return ::CallNextHookEx(nullptr, code, wparam, lparam);
}

// On the window thread: the paints that its message loop takes from the queue.
LRESULT CALLBACK ShellWindowRun::PaintHook(int code, WPARAM wparam, LPARAM lparam)
{
    const MSG* message = reinterpret_cast<const MSG*>(lparam);
    // A message that is only peeked at stays queued and is seen again; PM_REMOVE marks the one
    // time it leaves.
    if (code == HC_ACTION && wparam == PM_REMOVE && message->message == WM_PAINT)
        CountPaint(message->hwnd);
    return ::CallNextHookEx(nullptr, code, wparam, lparam);
}

void ShellWindowRun::PaintNow() const
{
    ::SendMessageW(mWindow, sPaintProbe, 0, 0);
}

int ShellWindowRun::PaintsOf(int id) const
{
    // The lookup adds no entry, and a control that does not exist has a null handle, which gives
    // 0.
    std::lock_guard<std::mutex> hold(sPaintLock);
    const auto found = sPaints.find(id == 0 ? mWindow : Control(id));
    return found != sPaints.end() ? found->second : 0;
}

void ShellWindowRun::ClearPaints() const
{
    // Paints still due are counted now and then dropped with the rest. This must come before the
    // lock: the window thread takes the same lock in CountPaint, and holding it here while waiting
    // for that thread would hang both.
    PaintNow();
    std::lock_guard<std::mutex> hold(sPaintLock);
    sPaints.clear();
}

void ShellWindowRun::PointAt(int id)
{
    const RECT place = Placement(id);
    PointAtClient((place.left + place.right) / 2, (place.top + place.bottom) / 2);
}

void ShellWindowRun::PointAtClient(int x, int y)
{
    mPointer = { x, y };
    ::ClientToScreen(mWindow, &mPointer);
    SendPointerTo(mPointer);
}

bool ShellWindowRun::PointerStays() const
{
    POINT now;
    if (::GetCursorPos(&now) && now.x == mPointer.x && now.y == mPointer.y)
        return true;
    // The move is only requested here, so the answer is still no and the caller has to ask again.
    SendPointerTo(mPointer);
    return false;
}

// The pointer moved as the player's mouse moves it, so that the window
// thread receives the move.
void ShellWindowRun::SendPointerTo(POINT screen) const
{
    INPUT input = {};
    input.type = INPUT_MOUSE;
    // Absolute moves run from 0 to 65535 across the primary screen, and adding half the width
    // rounds the quotient. On a width of 1920, x = 960 gives 62914560 / 1919 = 32785, and the last
    // pixel, 1919, gives 65535.
    input.mi.dx = (screen.x * 65535 + ::GetSystemMetrics(SM_CXSCREEN) / 2) / (::GetSystemMetrics(SM_CXSCREEN) - 1);
    input.mi.dy = (screen.y * 65535 + ::GetSystemMetrics(SM_CYSCREEN) / 2) / (::GetSystemMetrics(SM_CYSCREEN) - 1);
    input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    ::SendInput(1, &input, sizeof(input));
}

bool ShellWindowRun::HasNewsTimer() const
{
    sTimerFound = false;
    ::SendMessageW(mWindow, sProbe, 0, 0);
    return sTimerFound;
}

DWORD WINAPI ShellWindowRun::WindowThread(void* self)
{
    ShellWindowRun* run = static_cast<ShellWindowRun*>(self);
    // Both hooks are bound to this thread and set before the dialog exists, so its first paints
    // are counted too.
    HHOOK hook = ::SetWindowsHookExW(WH_CALLWNDPROC, ProbeHook, nullptr, ::GetCurrentThreadId());
    HHOOK paints = ::SetWindowsHookExW(WH_GETMESSAGE, PaintHook, nullptr, ::GetCurrentThreadId());
    ::CoInitialize(nullptr);
    // Blocks until the dialog ends. WaitForEnd reads the result only after this thread has
    // finished, so it needs no lock.
    run->mResult = ::DialogBoxParamW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(101), nullptr,
                                     VKShellDialog::DialogProc, 0);
    ::CoUninitialize();
    ::UnhookWindowsHookEx(paints);
    ::UnhookWindowsHookEx(hook);
    return 0;
}

bool ShellWindowRun::Open()
{
    sShellStarted = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    mThread = ::CreateThread(nullptr, 0, WindowThread, this, 0, nullptr);
    const bool started = ::WaitForSingleObject(sShellStarted, _WAIT) == WAIT_OBJECT_0;
    ::CloseHandle(sShellStarted);
    mWindow = mContext.mDialog;
    return started && mWindow != nullptr;
}

bool ShellWindowRun::OpenShown()
{
    // Open returns during or after initialisation, possibly before the window shows. Each wait has
    // its own bound, so the two together can take twice _WAIT.
    return Open() && TestSupport::PumpUntil([&] { return ::IsWindowVisible(mWindow) != 0; }, _WAIT);
}

bool ShellWindowRun::WaitForEnd(INT_PTR& result)
{
    // On a timeout result keeps its old value. The handle stays open until the destructor, so this
    // may be called again.
    if (::WaitForSingleObject(mThread, _WAIT) != WAIT_OBJECT_0)
        return false;
    result = mResult;
    return true;
}

std::wstring ShellWindowRun::TextOf(int id) const
{
    wchar_t text[1024] = {};
    ::GetWindowTextW(Control(id), text, 1024);
    return text;
}

std::string ShellWindowRun::BoxState(int id) const
{
    // A missing control also reads as "unchecked".
    return ::GetWindowLongPtrW(Control(id), GWLP_USERDATA) != 0 ? "checked" : "unchecked";
}

RECT ShellWindowRun::Placement(int id) const
{
    RECT rectangle;
    ::GetWindowRect(Control(id), &rectangle);
    ::MapWindowPoints(nullptr, mWindow, reinterpret_cast<POINT*>(&rectangle), 2);
    return rectangle;
}

// Sends the command straight to the window, so it arrives even when the control is disabled or
// hidden; check IsEnabled where that matters.
void ShellWindowRun::Click(int id) const
{
    ::SendMessageW(mWindow, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM) Control(id));
}

void ShellWindowRun::Type(int id, const std::wstring& text) const
{
    for (wchar_t character : text)
        ::SendMessageW(Control(id), WM_CHAR, character, 1);
}

// CB_SETCURSEL does not notify the parent, so the selection change is sent separately.
void ShellWindowRun::Choose(int list, int index) const
{
    ::SendMessageW(Control(list), CB_SETCURSEL, index, 0);
    ::SendMessageW(mWindow, WM_COMMAND, MAKEWPARAM(list, CBN_SELCHANGE), (LPARAM) Control(list));
}

void ShellWindowRun::SendFromShell(UINT message) const
{
    ::SendMessageW(mWindow, message, 0, 0);
}
