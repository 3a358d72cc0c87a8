// Closing connections, and what a closed connection leaves behind: its
// record, its proxy entries and a connect request still waiting on it.
#include "qlserver/clienthelper/QLIP/QLIPProcessor.h"

#include "Source/Network/Sockets/AddressText.h"

namespace QLFC
{
namespace QLIP
{

// The name in operation serves only the log line; DisconnectQLUID passes the same word as
// Disconnect, so the log does not tell the two apart at this point.
_bool QLIPProcessor::RequireInitialized(const _char* operation)
{
    if (IsInitialized())
        return _true;
    Log().LogError(L"%s, QLIP UNINITED", operation);
    return _false;
}

// Handle 0 and an unknown handle are logged by RecordOfHandleOrLog and end the call before the map
// or the connection is touched.
void QLIPProcessor::Disconnect(_dword handle)
{
    if (!RequireInitialized(L"Disconnect"))
        return;
    ConnectionRecord record;
    if (!RecordOfHandleOrLog(handle, L"Disconnect, Handle: 0", L"Disconnect, Handle:%d doesn't exist", record))
        return;
    Log().LogInfo(L"Disconnect, DisConnect: Handle:%d", handle);
    // The record leaves the map before the close. Should the end of this connection then reach
    // ImpDeleteConnection, its own Remove finds nothing and the disconnection processor gets no
    // report of a close that was asked for here.
    m_pMap->Remove(record.m_SessionID, record.m_ConnectionID, record);
    CloseQuietly(record.m_ConnectionID);
}

void QLIPProcessor::DisconnectQLUID(const QLUID& qluid)
{
    if (!RequireInitialized(L"Disconnect"))
        return;
    _char text[QLUID_TEXT_SIZE];
    // Nothing below reads the caller's reference again, so the value stays the same even if qluid
    // refers to storage that the removal changes.
    const QLUID copy = qluid;
    ConnectionRecord record;
    // An empty QLUID is caught before the lookup, so it can match no record; the branch below only
    // chooses the log line.
    if (IsQLUIDEmpty(copy) || !m_pMap->FindByQLUID(copy, record))
    {
        if (IsQLUIDEmpty(copy))
            Log().LogError(L"Disconnect, QLUID:%s", FormatQLUIDShort(copy, text));
        else
            Log().LogError(L"Disconnect, QLUID:%s doesn't exist.", FormatQLUIDShort(copy, text));
        return;
    }
    Log().LogInfo(L"Disconnect, DisConnect: QLUID:%s", FormatQLUIDShort(copy, text));
    m_pMap->Remove(record.m_SessionID, record.m_ConnectionID, record);
    CloseQuietly(record.m_ConnectionID);
    DropProxyEverywhere(copy, L"Disconnect, remove the server QLUID:%s without proxy");
}

// Takes proxy out of every proxy list; each server left without a proxy is
// logged with format and reported to the disconnection processor.
void QLIPProcessor::DropProxyEverywhere(const QLUID& proxy, const _char* format)
{
    Tessik::Array<QLUID> emptied;
    // The table is finished with the proxy before the first OnDisconnect runs, so a handler that
    // asks HasProxy about a reported server already sees it without one.
    m_Proxies.RemoveEverywhere(proxy, emptied);
    _char text[QLUID_TEXT_SIZE];
    for (_dword i = 0; i < emptied.Number(); i++)
    {
        const QLUID server = emptied[i];
        Log().LogInfo(format, FormatQLUIDShort(server, text));
        if (m_Registered.Disconnect() != _null)
            m_Registered.Disconnect()->OnDisconnect(&server, QLIP_REASON_NO_PROXY);
    }
}

// Three cases end here: a recorded connection with a QLUID is reported by QLUID, one without by
// handle, and an unrecorded one is looked up among the waiting connect requests.
void QLIPProcessor::ImpDeleteConnection(_dword session, _dword connection)
{
    ConnectionRecord record;
    if (m_pMap->Remove(session, connection, record))
    {
        _char text[QLUID_TEXT_SIZE];
        Log().LogWarning(L"ImpDeleteConnection, QLIP Disconnects. Remote IP:%s Reason %s, QLUID:%s, Handle:%d",
                         Tessik::AddressText::WithScheme(record.m_RemoteAddress).Text(),
                         m_Network.Session()->GetCloseReasonText(connection), FormatQLUID(record.m_QLUID, text),
                         record.m_Handle);
        // Servers behind the lost peer are reported before the peer itself. If A was the only
        // proxy of S, the processor hears of S with QLIP_REASON_NO_PROXY, then of A with
        // QLIP_REASON_CLOSED.
        if (record.m_QLUIDSet != 0)
            DropProxyEverywhere(record.m_QLUID, L"ImpDeleteConnection, Remove server QLUID:%s");
        if (m_Registered.Disconnect() != _null && record.m_QLUIDSet != 0)
            m_Registered.Disconnect()->OnDisconnect(&record.m_QLUID, QLIP_REASON_CLOSED);
        else if (m_Registered.Disconnect() != _null)
            m_Registered.Disconnect()->OnConnectionDeleted(record.m_Handle);
        return;
    }
    // Without a record the connection may still belong to a request that got no answer; its
    // requester is told E_QLIP_DISCONNECT with handle 0 and an unset QLUID.
    PendingConnect pending;
    if (m_Pending.TakeByConnection(session, connection, pending))
        ReportConnectResult(pending, QLIP_ORIGIN_ANSWERED, E_QLIP_DISCONNECT, 0, QLUID());
}

}
}
