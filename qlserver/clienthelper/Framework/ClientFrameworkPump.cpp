// ClientFramework: the pump and the choice between deferred and immediate
// network events.
#include "qlserver/clienthelper/Framework/ClientFramework.h"

#include "Source/Common/System/Singletons.h"
#include "Source/Network/Core/INetworkManager.h"

namespace QLClientHelper1
{

void ClientFramework::Update()
{
    // Runs before the link check, so finished ping jobs are freed even while there is no link.
    m_PingJobs.FreeFinished();
    Tessik::INetworkManager* manager = Tessik::GetNetworkManagerSingleton();
    // Only a deferred session has its queued callbacks run here, on the pumping thread.
    if (manager != _null && manager->GetSessionDeferred(m_SessionID) != 0)
        manager->ProcessCallbacks(_PROCESS_CALLBACKS_ARGUMENT);
    if (m_pLink == _null)
        return;
    m_pLink->Update();
    m_TimeOutManager.Check();
}

void ClientFramework::SetAsyncCallback(_bool immediate)
{
    Tessik::INetworkManager* manager = Tessik::GetNetworkManagerSingleton();
    // The manager's flag is the inverse of the parameter: immediate stores 0, deferred stores 1.
    if (manager != _null)
        manager->SetSessionDeferred(m_SessionID, immediate ? 0 : 1);
}

}
