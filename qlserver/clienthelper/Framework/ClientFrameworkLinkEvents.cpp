// ClientFramework: what the index-server link tells the framework.
#include "qlserver/clienthelper/Framework/ClientFramework.h"

#include "qlserver/clienthelper/Client/BaseClient.h"
#include "qlserver/clienthelper/Service/ServiceNames.h"

namespace QLClientHelper1
{

// The first synchronisation after the index-server login makes the lobby
// ready, and that is what reports the login to the user.
void ClientFramework::OnServerListChanged(_dword kind, _dword count, const ServerRecord* records)
{
    // An empty list skips this loop but still reaches the lobby-ready step below, so a first
    // synchronisation with no servers also reports the login.
    for (_dword i = 0; i < count; i++)
    {
        const ServerRecord& record = records[i];
        BaseClient* client = m_Clients.OfServerType(record.m_ServerType);
        const ServerRecord* best = client != _null ? m_pLink->GetServerByType(record.m_ServerType) : _null;
        // The client moves only when the link's pick for this type differs from the server it
        // already has, so a repeated list causes no needless switch.
        if (best != _null && !QLFC::IsSameQLUID(best->m_QLUID, client->GetCurrentServer()))
            client->SetCurrentServer(&best->m_QLUID);
        // Every client hears of every record, whatever its server type, and only after the current
        // server above is up to date.
        for (_dword c = 0; c < m_Clients.Number(); c++)
            m_Clients.At(c)->OnServerStatusChanged(kind, &record);
        UI().OnServerListChanged(kind, &record, record.m_ServerType, record.m_Version);
    }
    // Later lists stop here, so the login is reported once per connection; Disconnect and
    // OnDisconnect clear the flag and the next list reports again.
    if (m_LobbyReady)
        return;
    m_LobbyReady = _true;
    m_pLink->QueryISList(6);
    UI().OnConnectISResult(kind, ISQLUID(), 0, L"", LinkISEntries());
}

void ClientFramework::OnSendPacketResult(_dword result, QLFC::QLUID, QLFC::QLUID target, _dword protoType,
                                         _dword value)
{
    // Zero means the packet was sent; only failures are worded, kept and reported.
    if (result == 0)
        return;
    Tessik::String message;
    GetErrorMsg(&message, result);
    const _dword serverType = m_pLink->GetServerType(&target);
    m_LastErrorText.Format(L"%s,No %s(%d)", message.Text(), GetServerTypeName(serverType), serverType);
    // Text and code are both stored before the user is called, so a handler that reads them finds
    // this error.
    m_LastErrorCode = result;
    Log().Log(L"[FRMWK] ERROR %s", m_LastErrorText.Text());
    UI().OnSendPacketError(result, protoType, value);
}

void ClientFramework::OnConnectISResult(_bool ok, const QLFC::QLUID* server, _dword code, const _char* description)
{
    // A null server becomes an empty QLUID, so the clients always get a valid pointer.
    const QLFC::QLUID reported = server != _null ? *server : QLFC::QLUID();
    for (_dword i = 0; i < m_Clients.Number(); i++)
        m_Clients.At(i)->OnConnectISResult(ok, &reported);
    // Success is not reported to the user here; that waits for the first server list in
    // OnServerListChanged.
    if (ok)
        return;
    // OnDisconnect tests this flag and then leaves out its own report, so one failure is not told
    // twice.
    m_FailureReported = _true;
    UI().OnConnectISResult(0, reported, code, description != _null ? description : L"", LinkISEntries());
}

void ClientFramework::OnRecvFSList(_dword context, _dword, const Tessik::Array<FSEntry>* servers)
{
    UI().OnRecvFSList(context, servers);
}

void ClientFramework::OnBroadcastMessage(const _char* text)
{
    UI().OnBroadcastMessage(text);
}

void ClientFramework::OnRecvSysInfo(_dword context, const SysInfoRecord* record)
{
    // The framework keeps its own copy; record is dereferenced unchecked and must not be null.
    m_SysInfo = *record;
    UI().OnRecvSysInfo(context, record);
}

void ClientFramework::OnRecvAvailableVersion(_dword context, const Tessik::Array<_dword>* versions)
{
    UI().OnRecvAvailableVersion(context, versions);
}

}
