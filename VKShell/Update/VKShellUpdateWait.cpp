/*
 * Lets the update procedure wait in short sleeps, and between them hands lobby and network events
 * to their callbacks.
 */
#include "VKShell/Update/VKShellUpdateWait.h"
#include "VKShell/Context/VKShellContext.h"
#include "VKShell/Lobby/VKShellLobby.h"

#include "Source/Common/System/Singletons.h"
#include "Source/Network/Core/INetworkManager.h"

namespace VKShellUpdate
{

void Pump()
{
    VKShellLobby::GetSingleton()->Pump();
    Tessik::INetworkManager* network = Tessik::GetNetworkManagerSingleton();
    if (network != _null)
        network->ProcessCallbacks(0);
}

_bool WaitStep(const VKShellContext& context, _dword milliseconds)
{
    ::SleepEx(milliseconds, TRUE);
    return context.mDialog != _null;
}

// Pump is not called here, so lobby and network callbacks are not driven while the last line stays
// on show.
void WaitForWindowEnd(const VKShellContext& context)
{
    while (WaitStep(context, _SHORT_WAIT))
        ;
}

}
