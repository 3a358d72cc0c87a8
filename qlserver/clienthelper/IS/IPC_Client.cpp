// The index-server link's life: construction, wiring to the processor, the
// log and the receiver, the factory, and the plain accessors.
#include "qlserver/clienthelper/IS/IPC_Client.h"

#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Common/Memory/Memory.h"

namespace QLClientHelper1
{

const _char* const IPC_Client::IPC_DEFAULT_IS_LIST_URL = L"http://127.0.0.1/LobbyServers/ISList.html";

IPC_Client::IPC_Client()
    : m_ConnectMode(IPC_CONNECT_LOGIN), m_LoggedIn(0), m_UpdateSuspended(0), m_ConnectValue(0),
      m_ISListURL(IPC_DEFAULT_IS_LIST_URL), m_pLog(_null), m_ISAddress(), m_ISQLUID(), m_pQLIP(_null),
      m_ClientInfo(), m_pRelayBuffer(_null), m_RelayCapacity(0), m_Servers(IPC_SERVER_TYPE_BUCKETS),
      m_pErrorMsg(_null), m_NoSender(), m_pReceiver(_null)
{
}

IPC_Client::~IPC_Client()
{
    if (m_pErrorMsg != _null)
        m_pErrorMsg->Release();
    Tessik::Memory::Free(m_pRelayBuffer);
}

_bool IPC_Client::Initialize(QLFC::QLIP::IQLIP* pQLIP)
{
    TESSIK_ASSERT( pQLIP );
    m_pQLIP = pQLIP;
    m_FSList.RemoveAll();
    if (m_pErrorMsg == _null)
        m_pErrorMsg = CreateErrorMsg();
    return _true;
}

void IPC_Client::Uninitialize()
{
    m_pReceiver = _null;
    m_pLog = _null;
    m_pQLIP = _null;
    m_ClientInfo = ClientInfo();
    m_FSList.RemoveAll();
    if (m_pErrorMsg != _null)
        m_pErrorMsg->Release();
    m_pErrorMsg = _null;
}

// Nothing in this system queues results for later delivery, so there is
// nothing to drain.
void IPC_Client::Update()
{
}

_bool IPC_Client::SetEventReceiver(IIPC_Client_Event_Receiver* receiver)
{
    m_pReceiver = receiver;
    return _true;
}

void IPC_Client::GetLocalQLUID(QLFC::QLUID* local)
{
    *local = m_pQLIP != _null ? *m_pQLIP->GetLocalQLUID() : QLFC::QLUID();
}

IIPC_Client* CreateIPCClient()
{
    return new IPC_Client();
}

}
