/*
 * Keeps one session's window handle and passes requests on to the window. Toggle and Refresh copy
 * the handle under the lock and message the window after releasing it, because the window's
 * handlers take the same lock.
 */
#include "Source/Network/BT/Monitor/BTMonitorFeed.h"

#include "Source/Common/Threads/Lock.h"
#include "Source/Network/BT/Monitor/BTMonitorWindow.h"

namespace Tessik
{

void BTMonitorFeed::Toggle(IBTMonitorSource& source, CriticalSection& lock)
{
    void* window;
    {
        ScopedLock locked(lock);
        if (mWindow == _null)
            mWindow = BTMonitorWindow::Create(source, lock);
        window = mWindow;
    }
    // True only when the window was just shown, so hiding it costs no refresh.
    if (window != _null && BTMonitorWindow::Toggle(window))
        Refresh(source, lock);
}

void BTMonitorFeed::Refresh(IBTMonitorSource& source, CriticalSection& lock)
{
    void* window;
    {
        ScopedLock locked(lock);
        window = mWindow;
    }
    if (window != _null)
        BTMonitorWindow::Refresh(window, source);
}

void BTMonitorFeed::PostStep()
{
    if (mWindow != _null)
        BTMonitorWindow::PostStep(mWindow);
}

void BTMonitorFeed::Close()
{
    if (mWindow != _null)
        BTMonitorWindow::Detach(mWindow);
    mWindow = _null;
}

}
