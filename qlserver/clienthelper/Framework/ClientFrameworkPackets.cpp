// ClientFramework: received lobby packets, handed to the index-server link or
// to the client of their protocol, and lost connections.
#include "qlserver/clienthelper/Client/BaseClient.h"
#include "qlserver/clienthelper/Framework/ClientFramework.h"
#include "qlserver/clienthelper/Service/ServiceNames.h"

namespace QLClientHelper1
{

_bool ClientFramework::OnReceive(const QLFC::QLUID* sender, const void* data, _dword length, _byte protoType,
                                 _dword protoVersion)
{
    if (protoType == _PROTO_IS)
    {
        m_pLink->ProcessPacket(sender, protoVersion, data, length);
        return _false;
    }
    for (_dword i = 0; i < m_Clients.Number(); i++)
    {
        if (m_Clients.At(i)->GetProtoType() == protoType)
        {
            m_Clients.At(i)->OnReceive(sender, data, length);
            return _false;
        }
    }
    Log().Log(L"[FRMWK] ERROR, ProtoType: %s(%d), From: %s(%d)", GetProtoTypeName(protoType), protoType,
              GetServerTypeName(m_pLink->GetServerType(sender)), sender->m_Field2);
    return _false;
}

void ClientFramework::OnRecvServerData(const QLFC::QLUID* sender, const QLFC::QLUID*, _dword protoType,
                                       _dword protoVersion, const void* data, _dword length)
{
    if (protoType == _PROTO_IS)
    {
        Log().Log(L"[FRWK] ERROR Unexpected Protocol");
        return;
    }
    OnReceive(sender, data, length, (_byte) protoType, protoVersion);
}

// A connection that failed has been reported already (failure-reported
// flag); the loss of an established one is reported here.
void ClientFramework::OnDisconnect(const QLFC::QLUID* server, _dword handle)
{
    _char text[QLFC::QLUID_TEXT_SIZE];
    Log().Log(L"[FRMWK] ERROR IS: %s Disconnected", FormatLinkQLUID(*server, text));
    m_pLink->OnDisconnected(server, handle);
    m_LobbyReady = _false;
    if (!m_FailureReported)
        UI().OnConnectISResult(0, QLFC::QLUID(), 0, L"", LinkISEntries());
    ClearClientServers();
}

void ClientFramework::ClearClientServers()
{
    for (_dword i = 0; i < m_Clients.Number(); i++)
        m_Clients.At(i)->ClearCurrentServer();
}

}
