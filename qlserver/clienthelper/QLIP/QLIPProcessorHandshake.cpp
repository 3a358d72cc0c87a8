// The connect handshake: a ConnectReq answered on the accepting side, and a
// ConnectRes taken on the requesting side.
#include "qlserver/clienthelper/QLIP/QLIPProcessor.h"

namespace QLFC
{
namespace QLIP
{

// A connection of the map with its announced address from a connect frame;
// its handle, or 0.
_dword QLIPProcessor::RecordConnection(_dword session, _dword connection, _dword ip, _word port, _dword framing)
{
    Tessik::Address remote;
    Tessik::Address local;
    m_Network.Session()->GetRemoteAddress(connection, remote);
    m_Network.Session()->GetLocalAddress(connection, local);
    const Tessik::Address announced = { ip, remote.mType, port };
    return m_pMap->Add(session, connection, announced, remote, local, framing);
}

// The same with its QLUID set; 0 when either fails. Only a record made here
// is taken out again: one that the connection already had stays, for the
// refusal to close and report.
_dword QLIPProcessor::RecordWithQLUID(_dword session, _dword connection, _dword ip, _word port, const QLUID& qluid,
                                      _dword framing)
{
    const _dword handle = RecordConnection(session, connection, ip, port, framing);
    if (handle == 0)
        return 0;
    if (m_pMap->SetQLUID(handle, qluid))
        return handle;
    ConnectionRecord removed;
    m_pMap->Remove(session, connection, removed);
    return 0;
}

// Takes the connection that already has qluid out of the map (closing it
// quietly when close is set); 1 when there was one.
_bool QLIPProcessor::ReplaceQLUIDConnection(const QLUID& qluid, _bool close)
{
    ConnectionRecord old;
    if (!m_pMap->FindByQLUID(qluid, old))
        return _false;
    m_pMap->Remove(old.m_SessionID, old.m_ConnectionID, old);
    if (close)
        CloseQuietly(old.m_ConnectionID);
    return _true;
}

// A record made for a connect request whose answer could not be sent was
// never announced: it goes quietly (handle 0: none was made).
void QLIPProcessor::ForgetUnanswered(_dword session, _dword connection, _dword handle)
{
    ConnectionRecord removed;
    if (handle != 0)
        m_pMap->Remove(session, connection, removed);
}

void QLIPProcessor::TellConnProcessor(const QLUID& qluid, const ConnectResult& result)
{
    const QLUID copy = qluid;
    if (m_Registered.Connect() != _null)
        m_Registered.Connect()->OnConnectResult(&copy, &result);
}

_dword QLIPProcessor::AcceptConnectReq(_dword session, _dword connection, const QLIPConnectReq& request,
                                       _dword& handle, _byte& origin)
{
    if (!IsListening())
        return E_QLIP_SERVICEREJECT;
    if (IsQLUIDEmpty(m_LocalQLUID))
        return E_QLIP_QLUID_CONFLICT;
    if (request.m_ConnectType == QLIP_CONNECT_WITHOUT_QLUID)
    {
        handle = RecordConnection(session, connection, request.m_IP, request.m_Port, QLIP_FRAMING_QLIP);
        return handle != 0 ? E_QLIP_SUCCESS : E_QLIP_QLUID_CONFLICT;
    }
    if (request.m_ConnectType != QLIP_CONNECT_WITH_QLUID)
        return E_QLIP_UNKNOWN_GENTYPE;
    if (IsQLUIDEmpty(request.m_QLUID))
        return E_QLIP_QLUID_CONFLICT;
    // A connection that is recorded already is refused before another
    // connection's record could be replaced for it.
    ConnectionRecord existing;
    if (m_pMap->Get(session, connection, existing))
        return E_QLIP_QLUID_CONFLICT;
    const QLUID requester = request.m_QLUID;
    if (m_pMap->FindByQLUID(requester, existing))
    {
        Log().LogWarning(L"ProcessQLIPConnectReq, the QLUID connection already exist. UnRegister the old connection");
        ReplaceQLUIDConnection(requester, _false);
        origin = QLIP_ORIGIN_REPLACED;
    }
    handle = RecordWithQLUID(session, connection, request.m_IP, request.m_Port, requester, QLIP_FRAMING_QLIP);
    return handle != 0 ? E_QLIP_SUCCESS : E_QLIP_QLUID_CONFLICT;
}

void QLIPProcessor::ProcessQLIPConnectReq(_dword session, _dword connection, const _byte* frame, _dword length)
{
    const QLIPConnectReq* read = ReadConnectReq(frame, length, Log());
    if (read == _null)
        return;
    const QLIPConnectReq request = *read;
    _dword handle = 0;
    _byte origin = QLIP_ORIGIN_ACCEPTED;
    const _dword result = AcceptConnectReq(session, connection, request, handle, origin);
    _char local[QLUID_TEXT_SIZE];
    _char remote[QLUID_TEXT_SIZE];
    Log().LogWarning(L"ProcessQLIPConnectReq, Recv Connect Result:%d Local: %s Remote: %s", (int) result,
                     FormatQLUIDShort(m_LocalQLUID, local), FormatQLUIDShort(request.m_QLUID, remote));
    AnswerConnectReq(session, connection, request, result, handle, origin);
}

void QLIPProcessor::AnswerConnectReq(_dword session, _dword connection, const QLIPConnectReq& request,
                                     _dword result, _dword handle, _byte origin)
{
    Tessik::Address remote;
    m_Network.Session()->GetRemoteAddress(connection, remote);
    const QLIPConnectRes answer = MakeConnectRes(request.m_Cookie, result, m_LocalQLUID, remote.mIP, remote.mPort);
    const _bool sent = m_Network.Session()->SendNow(connection, &answer, sizeof(answer));
    if (!sent)
        ForgetUnanswered(session, connection, handle);
    if (!sent || result != E_QLIP_SUCCESS)
    {
        CloseRefused(session, connection);
        return;
    }
    const ConnectResult report = { origin, request.m_ConnectType, handle, E_QLIP_SUCCESS, 0 };
    TellConnProcessor(request.m_QLUID, report);
}

// The answer belongs to the pending request of its cookie only when it
// arrives on the connection that request opened; the record is detached
// before anything can close that connection.
void QLIPProcessor::ProcessQLIPConnectRes(_dword session, _dword connection, const _byte* frame, _dword length)
{
    const QLIPConnectRes* read = ReadConnectRes(frame, length, Log());
    if (read == _null)
        return;
    const QLIPConnectRes answer = *read;
    PendingConnect record;
    if (!m_Pending.Take(answer.m_Cookie, session, connection, record))
        return;
    _dword handle = 0;
    _byte origin = QLIP_ORIGIN_ANSWERED;
    const _dword result = AcceptConnectRes(session, connection, answer, handle, origin);
    _char remote[QLUID_TEXT_SIZE];
    Log().LogWarning(L"ProcessQLIPConnectRes, connect result:%d remote: %s", (int) result,
                     FormatQLUIDShort(answer.m_QLUID, remote));
    ReportConnectResult(record, origin, result, handle, answer.m_QLUID);
    const ConnectResult report = { origin, record.m_ConnectType, handle, result, record.m_User };
    TellConnProcessor(answer.m_QLUID, report);
}

_dword QLIPProcessor::AcceptConnectRes(_dword session, _dword connection, const QLIPConnectRes& answer,
                                       _dword& handle, _byte& origin)
{
    if (answer.m_Result != E_QLIP_SUCCESS)
        return answer.m_Result;
    if (IsQLUIDEmpty(answer.m_QLUID))
    {
        CloseQuietly(connection);
        return E_QLIP_CONNECT_EXIST;
    }
    const QLUID server = answer.m_QLUID;
    ConnectionRecord existing;
    if (m_pMap->FindByQLUID(server, existing))
    {
        _char text[QLUID_TEXT_SIZE];
        Log().LogWarning(L"ProcessQLIPConnectRes, remote server(%s) has connected, disconnect old one.",
                         FormatQLUID(server, text));
        ReplaceQLUIDConnection(server, _true);
        origin = QLIP_ORIGIN_REPLACED;
    }
    handle = RecordWithQLUID(session, connection, answer.m_IP, answer.m_Port, server, QLIP_FRAMING_QLIP);
    if (handle != 0)
        return E_QLIP_SUCCESS;
    CloseQuietly(connection);
    return E_QLIP_QLUID_CONFLICT;
}

}
}
