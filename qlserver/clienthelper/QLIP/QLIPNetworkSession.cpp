/*
 * Obtains a network manager and one session from it, and gives both back. Open attaches the
 * manager, picks kind and id, then creates the session; DeliverTo needs that session's id and
 * manager, so it follows a successful Open. Close works through the manager and therefore has to
 * run before ReleaseManager.
 */
#include "qlserver/clienthelper/QLIP/QLIPNetworkSession.h"

#include "Source/Common/System/Singletons.h"
#include "Source/Network/Statistics/NetworkStatistics.h"

#include "qlserver/clienthelper/QLIP/QLIPSessionCallbacks.h"

namespace QLFC
{
namespace QLIP
{

QLIPNetworkSession::QLIPNetworkSession()
    : m_pManager(_null), m_OwnsManager(_false), m_pSession(_null), m_Kind(0), m_ID(0)
{
}

_bool QLIPNetworkSession::AttachManager()
{
    m_pManager = Tessik::GetNetworkManagerSingleton();
    m_OwnsManager = _false;
    if (m_pManager == _null)
    {
        m_pManager = Tessik::CreateNetworkManager();
        // Only a manager created here is marked as owned; a published one belongs to others and is
        // left alone by ReleaseManager.
        m_OwnsManager = m_pManager != _null;
    }
    return m_pManager != _null;
}

void QLIPNetworkSession::ChooseKindAndID(_dword initType, _dword sessionID)
{
    // Type 3 with session id 0 gives kind 3 and id 3, with 7 it gives id 7; type 5 with 0 keeps id
    // 0. Type 0 is treated like 1 and 2.
    m_Kind = initType <= 2 ? 2 : 3;
    if (initType <= 2)
        m_ID = 2;
    else if (initType == 3)
        m_ID = sessionID != 0 ? sessionID : 3;
    else
        m_ID = sessionID;
}

_bool QLIPNetworkSession::CreateSession(_dword maxConnections)
{
    m_pSession = m_pManager->CreateSession(m_ID, maxConnections);
    if (m_pSession == _null)
        return _false;
    Tessik::INetworkStatistics* statistics = m_pSession->GetNetworkStatistics();
    // Statistics are optional: a session without them still counts as created.
    if (statistics != _null)
        statistics->Initialize(_STATISTIC_INTERVAL, _STATISTIC_COUNT);
    return _true;
}

_bool QLIPNetworkSession::Open(_dword initType, _dword sessionID, _dword maxConnections)
{
    if (!AttachManager())
        return _false;
    ChooseKindAndID(initType, sessionID);
    if (CreateSession(maxConnections))
        return _true;
    ReleaseManager();
    return _false;
}

void QLIPNetworkSession::DeliverTo(QLIPProcessor* processor)
{
    m_pManager->SetSessionUserData(m_ID, processor);
    SetQLIPSessionCallbacks(*m_pManager, m_ID);
}

void QLIPNetworkSession::Close()
{
    if (m_pSession != _null)
    {
        // Cleared before the release, so an event raised while the session goes down no longer
        // finds the processor.
        m_pManager->SetSessionUserData(m_ID, _null);
        m_pManager->ReleaseSession(&m_pSession);
    }
    m_Kind = 0;
    m_ID = 0;
}

void QLIPNetworkSession::ReleaseManager()
{
    if (m_OwnsManager && m_pManager != _null)
        m_pManager->DeleteSingleton(1);
    m_pManager = _null;
    m_OwnsManager = _false;
}

}
}
