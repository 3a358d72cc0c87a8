// Received frames: the dispatch by class and kind, service packets on a
// direct connection, proxied packets (delivered or relayed) and the proxy
// announcements.
#include "qlserver/clienthelper/QLIP/QLIPProcessor.h"

namespace QLFC
{
namespace QLIP
{

// A connection that the processor closed (a refused connect request, a
// disconnect) has had its last say: frames of it that were read before the
// close are not processed, so none can record it again. Frames read before
// the peer closed are still processed.
void QLIPProcessor::ImpReceivePacket(_dword session, _dword connection, const _byte* frame, _dword length)
{
    if (IsClosedHere(connection))
        return;
    const QLIPHeader* header = ReadQLIPHeader(frame, length);
    const _dword frameClass = header != _null ? header->m_Class : 0xFFFFFFFF;
    if (frameClass == QLIP_CLASS_DT1 || frameClass == QLIP_CLASS_DT2)
    {
        ProcessOlderFrame(session, connection, frame, length);
        return;
    }
    if (frameClass != QLIP_CLASS_QLIP)
    {
        Log().LogError(L"ImpReceivePacket, revive unknown packet session id:%d, connect id:%d, size:%d", session,
                       connection, length);
        return;
    }
    switch (header->m_Kind)
    {
    case QLIP_CONNECT_REQ: ProcessQLIPConnectReq(session, connection, frame, length); break;
    case QLIP_CONNECT_RES: ProcessQLIPConnectRes(session, connection, frame, length); break;
    case QLIP_WRAPPER_REQ: ProcessQLIPWrapperReq(session, connection, frame, length); break;
    case QLIP_PROXY_WRAPPER_REQ: ProcessQLIPProxyWrapperReq(session, connection, frame, length); break;
    case QLIP_SYNC_PROXY_REQ: ProcessQLIPSyncProxyReq(session, connection, frame, length); break;
    default: break;
    }
}

void QLIPProcessor::ProcessQLIPWrapperReq(_dword session, _dword connection, const _byte* frame, _dword length)
{
    const QLIPWrapperReq* wrapper = ReadWrapperReq(frame, length, Log());
    if (wrapper == _null)
        return;
    ConnectionRecord record;
    if (!SourceRecord(session, connection, L"ProcessQLIPWrapperReq, source is not exsit. SessionID:%d, ConnectionID:%d", record))
        return;
    IProcessor* processor = m_Registered.ProtocolOf(wrapper->m_ProcessorType, _true);
    if (processor == _null)
    {
        Log().LogError(L"ProcessQLIPWrapperReq, no processor match(type:%d)", (int) wrapper->m_ProcessorType);
        return;
    }
    if (record.m_QLUIDSet != 0)
        processor->OnReceive(&record.m_QLUID, wrapper->Payload(), wrapper->m_Length, wrapper->m_ProcessorType,
                             wrapper->m_Version);
    else
        processor->OnReceiveByHandle(record.m_Handle, wrapper->Payload(), wrapper->m_Length,
                                     wrapper->m_ProcessorType, wrapper->m_Version);
}

// A proxied packet for us must come over a connection that carries a QLUID
// and, unless we serve as a listening server, over one we opened ourselves.
_bool QLIPProcessor::MayDeliverProxied(_dword connection, const ConnectionRecord& record) const
{
    if (record.m_QLUIDSet == 0)
        return _false;
    return IsListening() || m_Network.Session()->GetConnectionGroup(connection) != QLIP_LISTEN_GROUP;
}

void QLIPProcessor::ProcessQLIPProxyWrapperReq(_dword session, _dword connection, const _byte* frame,
                                               _dword length)
{
    const QLIPProxyWrapperReq* wrapper = ReadProxyWrapperReq(frame, length, Log());
    if (wrapper == _null)
        return;
    ConnectionRecord record;
    if (!SourceRecord(session, connection, L"ProcessQLIPProxyWrapperReq, source is not exsit. SessionID:%d, ConnectID:%d", record))
        return;
    // An unset QLUID names nobody: a processor without its own QLUID yet must
    // not take a packet addressed to the unset one as its own.
    const _bool named = !IsQLUIDEmpty(wrapper->m_Source) && !IsQLUIDEmpty(wrapper->m_Destination);
    const _bool forUs = named && IsSameQLUID(wrapper->m_Destination, m_LocalQLUID);
    if (!named)
        Log().LogError(L"ProcessQLIPProxyWrapperReq, source or destination QLUID unset. SessionID:%d, ConnectID:%d",
                       session, connection);
    else if (forUs && !MayDeliverProxied(connection, record))
        Log().LogError(L"ProcessQLIPProxyWrapperReq, source may not proxy. SessionID:%d, ConnectID:%d", session,
                       connection);
    else if (forUs)
        DeliverProxied(*wrapper);
    else if (!IsListening())
        Log().LogError(L"ProcessQLIPProxyWrapperReq, not a proxy. SessionID:%d, ConnectID:%d", session, connection);
    else
        RelayProxied(*wrapper, length);
}

void QLIPProcessor::DeliverProxied(const QLIPProxyWrapperReq& frame)
{
    IProcessor* processor = m_Registered.ProtocolOf(frame.m_ProcessorType, _true);
    if (processor == _null)
    {
        Log().LogError(L"ProcessQLIPProxyWrapperReq, no processor match(type:%d)", (int) frame.m_ProcessorType);
        return;
    }
    const QLUID source = frame.m_Source;
    processor->OnReceive(&source, frame.Payload(), frame.m_Length, frame.m_ProcessorType, frame.m_Version);
}

// The frame goes on unchanged: to the destination's own connection, else to
// the connection of its first proxy.
void QLIPProcessor::RelayProxied(const QLIPProxyWrapperReq& frame, _dword length)
{
    _char text[QLUID_TEXT_SIZE];
    ConnectionRecord target;
    QLUID proxy;
    if (!m_pMap->FindByQLUID(frame.m_Destination, target))
    {
        if (!m_Proxies.FirstProxy(frame.m_Destination, proxy))
        {
            Log().LogWarning(L"ProcessQLIPProxyWrapperReq, Can't access to %s and no proxy exist",
                             FormatQLUIDShort(frame.m_Destination, text));
            return;
        }
        if (!m_pMap->FindByQLUID(proxy, target))
        {
            Log().LogWarning(L"ProcessQLIPProxyWrapperReq, can't access to the proxy(%s)",
                             FormatQLUIDShort(proxy, text));
            return;
        }
    }
    SendFrameNow(target.m_ConnectionID, &frame, length);
}

void QLIPProcessor::ProcessQLIPSyncProxyReq(_dword session, _dword connection, const _byte* frame, _dword length)
{
    const QLIPSyncProxyReq* sync = ReadSyncProxyReq(frame, length, Log());
    if (sync == _null)
        return;
    // The sender's QLUID is the proxy: a sender without one announces nothing.
    ConnectionRecord record;
    if (!SourceRecord(session, connection, L"ProcessQLIPSyncProxyReq, source is not exsit. SessionID:%d, "
                                           L"ConnectionID:%d",
                      record))
        return;
    if (record.m_QLUIDSet == 0)
    {
        Log().LogError(L"ProcessQLIPSyncProxyReq, source has no QLUID. SessionID:%d, ConnectionID:%d", session,
                       connection);
        return;
    }
    _char text[QLUID_TEXT_SIZE];
    for (_dword i = 0; i < sync->m_Servers.mNumber; i++)
    {
        const QLUID server = *sync->m_Servers.Element(i);
        Log().LogInfo(L"ProcessQLIPSyncProxyReq, ChangeType:%d, Server QLUID:%s", sync->m_ChangeType,
                      FormatQLUIDShort(server, text));
        ApplySyncProxy(server, record.m_QLUID, sync->m_ChangeType);
    }
}

void QLIPProcessor::ApplySyncProxy(const QLUID& server, const QLUID& proxy, _dword changeType)
{
    if (changeType == QLIP_SYNC_ADD && m_Proxies.Add(server, proxy))
    {
        const ConnectResult reachable = { QLIP_ORIGIN_PROXY, 0, 0, E_QLIP_SUCCESS, 0 };
        TellConnProcessor(server, reachable);
    }
    if (changeType == QLIP_SYNC_REMOVE && m_Proxies.Remove(server, proxy) && m_Registered.Disconnect() != _null)
        m_Registered.Disconnect()->OnDisconnect(&server, QLIP_REASON_NO_PROXY);
}

}
}
