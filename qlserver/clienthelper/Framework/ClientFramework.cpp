// ClientFramework: construction, Initialize and Release, and the
// wiring of the user's callbacks and log into every part.
#include "qlserver/clienthelper/Framework/ClientFramework.h"

#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Common/System/Singletons.h"
#include "Source/Network/Core/INetworkManager.h"
#include "Utils/NullLog.h"

#include "qlserver/clienthelper/AP/APClient.h"
#include "qlserver/clienthelper/BP/BuddyClient.h"
#include "qlserver/clienthelper/CP/ChatClient.h"
#include "qlserver/clienthelper/DP/CVKDClient.h"
#include "qlserver/clienthelper/DP/DSPClient.h"
#include "qlserver/clienthelper/DP/GuildClient.h"
#include "qlserver/clienthelper/EP/ExchangeClient.h"
#include "qlserver/clienthelper/Framework/LobbyDefaults.h"
#include "qlserver/clienthelper/MLP/MLPClient.h"
#include "qlserver/clienthelper/MP/GameClient.h"
#include "qlserver/clienthelper/NP/NewsClient.h"
#include "qlserver/clienthelper/SP/SPClient.h"

namespace QLClientHelper1
{

namespace
{

// The callbacks of a user that has handed none.
class SilentUI final : public IClientUI
{
};

enum
{
    _PROCESSOR_INIT_TYPE = 3,
};

}

ClientFramework::ClientFramework(const FrameworkParts& parts)
    : m_Parts(parts), m_Initialized(_false), m_SessionID(_DEFAULT_SESSION_ID), m_ISPingRecords(),
      m_TimeOut(_DEFAULT_TIMEOUT), m_LanguageID(0), m_pLog(_null), m_LobbyReady(_false), m_FixedISAddress(),
      m_ISList(), m_StatusWord(0), m_StatusBits(0), m_JoinValue(-1), m_ISListKind(0), m_SessionUserID(0),
      m_FailureReported(_false), m_pLink(_null), m_pQLIP(_null), m_pAPClient(_null), m_pUI(_null),
      m_pSPClient(_null), m_pChatClient(_null), m_pBuddyClient(_null), m_pGameClient(_null), m_pNewsClient(_null),
      m_pCVKDClient(_null), m_pMLPClient(_null), m_pExchangeClient(_null), m_pGuildClient(_null),
      m_pDSPClient(_null), m_Clients(), m_RequestSerials(), m_LastErrorText(), m_LastErrorCode(0), m_AccountNames(),
      m_pErrorMsg(_null), m_TimeOutManager(), m_CurrentISIndex(-1), m_MaxConnections(_DEFAULT_MAX_CONNECTIONS),
      m_SessionName(), m_SysInfo(), m_PendingSessionSerial(0), m_PingJobs()
{
}

ClientFramework::~ClientFramework()
{
    DestroyParts();
}

_bool ClientFramework::Initialize(IClientUI* ui, int sessionID, int maxConnections)
{
    if (m_Initialized)
        return _true;
    m_Initialized = _true;
    m_pErrorMsg = CreateErrorMsg();
    m_pLink = m_Parts.mCreateLink();
    m_pQLIP = m_Parts.mCreateProcessor();
    CreateClients();
    m_RequestSerials.Restart();
    for (_dword i = 0; i < m_Clients.Number(); i++)
        m_Clients[i]->Attach(m_pLink, this);
    SetUI(ui);
    m_TimeOutManager.SetProcessor(m_pQLIP);
    if (m_pChatClient != _null)
        m_TimeOutManager.SetCreateRoomOwner(m_pChatClient, ChatClient::TakeTimedOutCreate);
    m_SessionID = sessionID != 0 ? sessionID : _DEFAULT_SESSION_ID;
    m_MaxConnections = maxConnections > 0 ? maxConnections : _DEFAULT_MAX_CONNECTIONS;
    const _bool bRet = m_pQLIP->Initialize(_null, _PROCESSOR_INIT_TYPE, sessionID, m_MaxConnections);
    TESSIK_ASSERT( bRet );
    m_pQLIP->RegProtoProcessor(this);
    m_pQLIP->RegDisconnProcessor(this);
    if (!m_pLink->Initialize(m_pQLIP))
        return _true;
    SetUpLink();
    m_TimeOutManager.SetFramework(this);
    Tessik::INetworkManager* manager = Tessik::GetNetworkManagerSingleton();
    if (manager != _null)
        manager->SetSessionDeferred(m_SessionID, 1);
    return _true;
}

void ClientFramework::CreateClients()
{
    m_pAPClient = new APClient();
    m_pSPClient = new SPClient();
    m_Clients.Append(m_pAPClient);
    m_Clients.Append(m_pSPClient);
    if (m_Parts.mCreateChatClient != _null)
        m_pChatClient = m_Parts.mCreateChatClient();
    if (m_pChatClient != _null)
        m_Clients.Append(m_pChatClient);
    if (m_Parts.mCreateBuddyClient != _null)
        m_pBuddyClient = m_Parts.mCreateBuddyClient();
    if (m_pBuddyClient != _null)
        m_Clients.Append(m_pBuddyClient);
    if (m_Parts.mCreateGameClient != _null)
        m_pGameClient = m_Parts.mCreateGameClient();
    if (m_pGameClient != _null)
        m_Clients.Append(m_pGameClient);
    CreateDataClients();
    if (m_Parts.mCreateClients != _null)
        m_Parts.mCreateClients(m_Clients);
}

// The news, game-data, master-lobby, exchange, guild and directory clients,
// in their routing order.
void ClientFramework::CreateDataClients()
{
    m_pNewsClient = new NewsClient();
    m_pCVKDClient = new CVKDClient();
    m_pMLPClient = new MLPClient();
    m_pExchangeClient = new ExchangeClient();
    m_pGuildClient = new GuildClient();
    m_pDSPClient = new DSPClient(*m_pGuildClient);
    m_Clients.Append(m_pNewsClient);
    m_Clients.Append(m_pCVKDClient);
    m_Clients.Append(m_pMLPClient);
    m_Clients.Append(m_pExchangeClient);
    m_Clients.Append(m_pGuildClient);
    m_Clients.Append(m_pDSPClient);
}

void ClientFramework::SetUpLink()
{
    m_pLink->SetEventReceiver(this);
    for (_dword i = 0; i < m_ISPingRecords.Number(); i++)
        m_ISList.Append(m_ISPingRecords[i].m_Address);
    if (m_ISList.Number() == 0)
        AddDefaultISAddresses();
}

void ClientFramework::AddDefaultISAddresses()
{
    Tessik::INetworkManager* manager = Tessik::GetNetworkManagerSingleton();
    if (manager == _null)
        return;
    const Tessik::String host(_DEFAULT_IS_HOST);
    const _word ports[] = { _DEFAULT_IS_FIRST_PORT, _DEFAULT_IS_SECOND_PORT };
    for (_word port : ports)
    {
        Tessik::Address address;
        manager->ResolveAddress(&address, Tessik::Address::_TYPE_TCP, host, port);
        m_ISList.Append(address);
    }
}

_bool ClientFramework::Release()
{
    delete this;
    return _true;
}

// The processor goes first, so that nothing it would still report can reach
// the clients, the link or a ping job.
void ClientFramework::DestroyParts()
{
    if (m_pQLIP != _null)
    {
        m_pQLIP->Uninitialize();
        m_pQLIP->Release();
        m_pQLIP = _null;
    }
    DestroyClients();
    if (m_pLink != _null)
    {
        m_pLink->Uninitialize();
        delete m_pLink;
        m_pLink = _null;
    }
    m_PingJobs.FreeAll();
    if (m_pErrorMsg != _null)
        m_pErrorMsg->Release();
    m_pErrorMsg = _null;
}

// In routing order, except that the directory client, which hands the guild
// client its guild server, goes right after the master-lobby client.
void ClientFramework::DestroyClients()
{
    for (_dword i = 0; i < m_Clients.Number(); i++)
    {
        BaseClient* client = m_Clients[i];
        if (client == m_pDSPClient)
            continue;
        const _bool directoryNext = client == m_pMLPClient;
        delete client;
        if (directoryNext)
            delete m_pDSPClient;
    }
    m_Clients.RemoveAll();
    m_pAPClient = _null;
    m_pSPClient = _null;
    m_pChatClient = _null;
    m_pBuddyClient = _null;
    m_pGameClient = _null;
    m_pNewsClient = _null;
    m_pCVKDClient = _null;
    m_pMLPClient = _null;
    m_pExchangeClient = _null;
    m_pGuildClient = _null;
    m_pDSPClient = _null;
}

void ClientFramework::SetUI(IClientUI* ui)
{
    m_pUI = ui;
    m_TimeOutManager.SetUI(ui);
    for (_dword i = 0; i < m_Clients.Number(); i++)
        m_Clients[i]->SetUI(ui);
}

void ClientFramework::SetLog(QLFC::Utils::ILog* log)
{
    if (log == _null)
        Tessik::Trace::Assert(L"pLog", TESSIK_WIDEN(__FILE__), __LINE__);
    m_pLog = log;
    m_TimeOutManager.SetLog(log);
    if (m_pLink != _null)
        m_pLink->SetLog(log);
    for (_dword i = 0; i < m_Clients.Number(); i++)
        m_Clients[i]->SetLog(log);
}

IClientUI& ClientFramework::UI()
{
    static SilentUI silent;
    return m_pUI != _null ? *m_pUI : static_cast<IClientUI&>(silent);
}

QLFC::Utils::ILog& ClientFramework::Log()
{
    return QLFC::Utils::LogOrNull(m_pLog);
}

}
