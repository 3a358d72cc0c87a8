// Tessik::BTMonitorFeed: the monitor window of one BT session: made on the
// thread of the first toggle, shown and hidden by the toggles, refreshed on
// demand and posted a refresh every second, and let go when the session
// ends. The network manager's lock guards the handle; a refresh waits for the
// window's thread, so it never runs with that lock held.
#pragma once

#include "Common/TessikTypes.h"

namespace Tessik
{

class CriticalSection;
class IBTMonitorSource;

class BTMonitorFeed
{
public:
    BTMonitorFeed() : mWindow(_null) {}

    // Makes the window of source on the first call (lock is the network
    // manager's lock); then hides it when visible, else shows and refreshes
    // it.
    void Toggle(IBTMonitorSource& source, CriticalSection& lock);
    // Refreshes the window now, when there is one.
    void Refresh(IBTMonitorSource& source, CriticalSection& lock);
    // The one-second refresh, posted; under the lock.
    void PostStep();
    // The session ends: the window forgets it and goes; under the lock.
    void Close();
    // The window handle (an HWND), null until the first toggle.
    void* GetWindow() const { return mWindow; }

private:
    BTMonitorFeed(const BTMonitorFeed&) = delete;
    BTMonitorFeed& operator=(const BTMonitorFeed&) = delete;

    void* mWindow;
};

}
