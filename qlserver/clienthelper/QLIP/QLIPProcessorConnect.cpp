// Connecting out: connect requests, the network connection's outcome, pings
// and the report of each result.
#include "qlserver/clienthelper/QLIP/QLIPProcessor.h"

#include "Source/Common/Threads/Lock.h"
#include "Source/Network/Sockets/AddressText.h"

namespace QLFC
{
namespace QLIP
{

_dword QLIPProcessor::FailureOf(_byte connectType)
{
    return connectType == QLIP_CONNECT_PING ? (_dword) -1 : (_dword) E_QLIP_NO_RESPONSE;
}

_dword QLIPProcessor::Connect(const Tessik::Address& address, _dword processorType, _dword reserved, _dword user,
                              _dword connectType, const Tessik::Address* alternate)
{
    CreateConnectReq(address, _null, (_byte) processorType, (_byte) reserved, user, (_byte) connectType, alternate);
    return 0;
}

_bool QLIPProcessor::ConnectWithCallback(const Tessik::Address& address, QLIPConnectCallback callback, _dword user,
                                         _dword connectType, const Tessik::Address* alternate)
{
    return CreateConnectReq(address, callback, 0, 0, user, (_byte) connectType, alternate);
}

_bool QLIPProcessor::ConnectByName(const _char* host, _dword port, QLIPConnectCallback callback, _dword user,
                                   _dword connectType, _dword kind, const Tessik::Address* alternate)
{
    Tessik::Address address;
    ResolveAddress(&address, host, port, kind);
    return CreateConnectReq(address, callback, 0, 0, user, (_byte) connectType, alternate);
}

_bool QLIPProcessor::CreateConnectReq(const Tessik::Address& address, QLIPConnectCallback callback,
                                      _byte processorType, _byte reserved, _dword user, _byte connectType,
                                      const Tessik::Address* alternate)
{
    if (!IsInitialized())
        return _false;
    Log().LogInfo(L"CreateConnectReq, Connect to IP:%s", Tessik::AddressText::WithScheme(address).Text());
    const PendingConnect record = { address, callback, user, connectType, processorType, reserved, 0, 0 };
    ConnectionRecord live;
    if (m_pMap->FindByAddress(address, live))
    {
        // A ping only measures: the live connection stays and the ping reports
        // that it exists.
        if (connectType == QLIP_CONNECT_PING)
        {
            ReportConnectResult(record, QLIP_ORIGIN_ANSWERED, E_QLIP_CONNECT_EXIST, 0, QLUID());
            return _false;
        }
        Log().LogWarning(L"CreateConnectReq, Connect already established. Close old connection");
        Disconnect(live.m_Handle);
    }
    return StartConnect(address, record, alternate);
}

// The record joins the pending table under its cookie, which the network
// connection carries as its user data; the record names that connection.
_bool QLIPProcessor::StartConnect(const Tessik::Address& address, const PendingConnect& record,
                                  const Tessik::Address* alternate)
{
    const _dword cookie = m_Pending.Add(record);
    const _dword remoteSession = m_RemoteSessionID != 0 ? m_RemoteSessionID : m_Network.Kind();
    Tessik::ScopedLock lock(*m_Network.Manager()->GetLock());
    if (cookie == 0 || !m_Network.Session()->Connect(address, QLIP_OUTGOING_GROUP, cookie, remoteSession))
    {
        m_Pending.Drop(cookie);
        Log().LogError(L"CreateConnectReq, Join Session Fail!");
        const QLUID none = QLUID();
        if (record.m_Callback != _null)
            record.m_Callback(FailureOf(record.m_ConnectType), record.m_User, &none);
        return _false;
    }
    const _dword connection = m_Network.Session()->GetLastConnectionID();
    m_Pending.SetConnection(cookie, m_Network.ID(), connection);
    if (alternate != _null)
        m_Network.Session()->SetAlternateAddress(connection, *alternate);
    return _true;
}

void QLIPProcessor::OnNetlevelConnectOk(_dword connection)
{
    Tessik::Address remote;
    m_Network.Session()->GetRemoteAddress(connection, remote);
    if (m_Network.Session()->GetConnectionGroup(connection) == QLIP_LISTEN_GROUP)
    {
        Log().LogInfo(L"OnNetlevelConnectOk, Receive Connect: %s ", Tessik::AddressText::WithScheme(remote).Text());
        return;
    }
    Log().LogInfo(L"OnNetlevelConnectOk, Connected to %s", Tessik::AddressText::WithScheme(remote).Text());
    const _dword cookie = m_Network.Session()->GetConnectionUserData(connection);
    PendingConnect record;
    if (!m_Pending.Find(cookie, m_Network.ID(), connection, record))
        return;
    if (record.m_ConnectType == QLIP_CONNECT_PING)
        FinishPing(connection, cookie);
    else
        SendConnectReq(connection, cookie, record);
}

void QLIPProcessor::SendConnectReq(_dword connection, _dword cookie, const PendingConnect& record)
{
    Tessik::Address remote;
    m_Network.Session()->GetRemoteAddress(connection, remote);
    const QLUID requester = record.m_ConnectType == QLIP_CONNECT_WITH_QLUID ? m_LocalQLUID : QLUID();
    const QLIPConnectReq request = MakeConnectReq(cookie, record.m_ConnectType, requester, remote.mIP, remote.mPort);
    m_Network.Session()->SendNow(connection, &request, sizeof(request));
}

// The record is detached before the connection closes, so nothing that the
// close raises can find it again.
void QLIPProcessor::FinishPing(_dword connection, _dword cookie)
{
    PendingConnect record;
    const int latency = m_Network.Session()->GetConnectionLatency(connection);
    m_Pending.Take(cookie, m_Network.ID(), connection, record);
    CloseQuietly(connection);
    Log().LogInfo(L"OnNetlevelConnectOk, Ping Result:%d", latency);
    ReportConnectResult(record, QLIP_ORIGIN_ANSWERED, (_dword) latency, 0, QLUID());
}

void QLIPProcessor::OnNetlevelConnectFalse(_dword connection)
{
    if (m_Network.Session()->GetConnectionGroup(connection) == QLIP_LISTEN_GROUP)
        return;
    PendingConnect record;
    const _dword cookie = m_Network.Session()->GetConnectionUserData(connection);
    if (!m_Pending.Take(cookie, m_Network.ID(), connection, record))
        return;
    const _dword result = FailureOf(record.m_ConnectType);
    Log().LogCode((int) result, L"OnNetlevelConnectFalse");
    ReportConnectResult(record, QLIP_ORIGIN_ANSWERED, result, 0, QLUID());
}

// A request made without a callback is answered to the processor of its type
// (when one is registered); one made with a callback to the callback. The
// QLUID handed over is a copy that lives for the call.
void QLIPProcessor::ReportConnectResult(const PendingConnect& record, _byte origin, _dword result, _dword handle,
                                        const QLUID& qluid)
{
    const ConnectResult report = { origin, record.m_ConnectType, handle, result, record.m_User };
    const QLUID copy = qluid;
    IProcessor* processor =
        record.m_Callback == _null ? m_Registered.ProtocolOf(record.m_ProcessorType, _false) : _null;
    if (processor != _null)
        processor->OnConnectResult(&copy, &report);
    else if (record.m_Callback != _null)
        record.m_Callback(result, record.m_User, &copy);
}

void QLIPProcessor::CloseQuietly(_dword connection)
{
    m_Network.Session()->Close(connection, _false);
}

// A connection whose connect request was refused is closed and forgotten the
// way a connection that the network closed is: a record it still has in the
// map (a live connection that was asked to connect again) is removed and its
// loss reported, and a connect request still waiting on it is answered.
void QLIPProcessor::CloseRefused(_dword session, _dword connection)
{
    CloseQuietly(connection);
    ImpDeleteConnection(session, connection);
}

// A connection keeps its first close reason: one that the peer, an error or a
// time-out closed has its own, and only the processor's own close (the one
// local closer of its session) leaves the local reason.
_bool QLIPProcessor::IsClosedHere(_dword connection)
{
    Tessik::INetworkSession* session = m_Network.Session();
    return session->GetConnectionPhase(connection) == Tessik::INetworkSession::_PHASE_CLOSED &&
           session->GetCloseReason(connection) == Tessik::INetworkSession::_CLOSE_LOCAL;
}

}
}
