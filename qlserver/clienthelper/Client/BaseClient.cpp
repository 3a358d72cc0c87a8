// BaseClient: construction, the wiring by the framework, the current server
// and the send buffer.
#include "qlserver/clienthelper/Client/BaseClient.h"

namespace QLClientHelper1
{

// Gives every client a send buffer and a reference to the result messages at construction, and
// starts it with no link, framework, UI or log. Attach has to come before the first send or
// receive line, because both go straight through m_pLink. Clients bound to one server keep its id
// here; TransByServerType keeps none and routes by server type.
BaseClient::LifetimeHook BaseClient::s_LifetimeHook = _null;

BaseClient::BaseClient()
    : m_pUI(_null), m_pFramework(_null), m_CurrentServer(), m_pLink(_null),
      m_SendBufferSize(_INITIAL_SEND_BUFFER), m_pLog(_null), m_Text(),
      m_pSendBuffer(new _byte[_INITIAL_SEND_BUFFER]), m_pErrorMsg(CreateErrorMsg())
{
    if (s_LifetimeHook != _null)
        s_LifetimeHook(this, _true);
}

BaseClient::~BaseClient()
{
    delete[] m_pSendBuffer;
    if (m_pErrorMsg != _null)
        m_pErrorMsg->Release();
    // The send buffer and the message reference are already gone, so the pointer serves only to
    // tell which client ended.
    if (s_LifetimeHook != _null)
        s_LifetimeHook(this, _false);
}

void BaseClient::Attach(IIPC_Client* link, IClientHost* framework)
{
    m_pLink = link;
    m_pFramework = framework;
}

void BaseClient::OnServerStatusChanged(_dword, const ServerRecord*)
{
}

void BaseClient::OnConnectISResult(_bool, const QLFC::QLUID*)
{
}

void BaseClient::SetCurrentServer(const QLFC::QLUID* server)
{
    m_CurrentServer = *server;
    _char text[QLFC::QLUID_TEXT_SIZE];
    LogInfo(L"Change Server: %s", QLFC::FormatQLUID(m_CurrentServer, text));
}

_byte* BaseClient::GetSendBuffer(_dword size)
{
    // From the initial 1024, a request for 1500 reallocates to exactly 1500 and a later one for
    // 1200 reuses that block. Growth invalidates pointers handed out earlier.
    if (size > m_SendBufferSize)
    {
        delete[] m_pSendBuffer;
        m_pSendBuffer = new _byte[size];
        m_SendBufferSize = m_pSendBuffer != _null ? size : 0;
    }
    return m_pSendBuffer;
}

void TransByServerType::SetCurrentServer(const QLFC::QLUID*)
{
    ClearCurrentServer();
}

// SendData is virtual, so the base's SendPacket, SendWithLog and account-number sends end up here
// too and go by type.
_bool TransByServerType::SendData(const QLFC::QLUID*, const void* data, _dword length)
{
    return SendDataByServerType(GetServerType(), data, length);
}

}
