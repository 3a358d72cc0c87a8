/*
 * Lets the caller wait in short steps: each step sleeps, then reports whether the window still
 * exists, and the wait for its end repeats that step.
 */
#include "VKShellUpdateWait.h"
#include "VKShellContext.h"
#include "VKShellLobby.h"

#include "Common/Singletons.h"
#include "Network/INetworkManager.h"

namespace VKShellUpdate
{

void Pump()
{
    VKShellLobby::GetSingleton()->Pump();
    Tessik::INetworkManager* network = Tessik::GetNetworkManagerSingleton();
    if (network != _null)
        network->ProcessCallbacks(0);
}

// The sleep is alertable, so a queued APC can end it early.
_bool WaitStep(const VKShellContext& context, _dword milliseconds)
{
    ::SleepEx(milliseconds, TRUE);
    return context.mDialog != _null;
}

void WaitForWindowEnd(const VKShellContext& context)
{
    while (WaitStep(context, _SHORT_WAIT))
        ;
}

}
