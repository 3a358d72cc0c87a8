// Sending service packets: to a connection by handle, to a QLUID directly or
// through its proxy, and the proxy announcements.
#include "qlserver/clienthelper/QLIP/QLIPProcessor.h"

namespace QLFC
{
namespace QLIP
{

// Refusing length 0 here lets callers pass the result of a Build function straight in without
// testing it themselves.
_bool QLIPProcessor::SendFrameNow(_dword connection, const void* frame, _dword length)
{
    return length != 0 && m_Network.Session()->SendNow(connection, frame, length);
}

// The framing stored in the record decides the frame format, so a DT1 or DT2 connection gets its
// own wrapper and the remaining ones get a QLIP wrapper.
_bool QLIPProcessor::SendData(_dword handle, const void* payload, _dword length, _dword type, _dword version)
{
    if (!RequireInitialized(L"SendData"))
        return _false;
    ConnectionRecord record;
    if (!RecordOfHandleOrLog(handle, L"SendData, Handle: 0", L"SendData, Handle:%d  NotExist", record))
        return _false;
    if (record.m_Framing == QLIP_FRAMING_DT1)
        return SendDT1WrapperReq(record, payload, length, (_byte) type, version);
    if (record.m_Framing == QLIP_FRAMING_DT2)
        return SendDT2WrapperReq(record, payload, length, (_byte) type, version);
    Utils::PacketBuffer buffer;
    SendFrameNow(record.m_ConnectionID, buffer.GetData(),
                 BuildWrapperReq(buffer, (_byte) type, version, payload, length));
    return _true;
}

// A direct connection is preferred; the proxy is tried only when there is none and m_UseProxy is
// set. buffered matters only on the direct path, since proxied data goes out through SendFrameNow.
_bool QLIPProcessor::SendDataTo(const QLUID& qluid, const void* payload, _dword length, _dword type, _dword version,
                                _dword buffered)
{
    _char text[QLUID_TEXT_SIZE];
    if (!RequireInitialized(L"SendData"))
        return _false;
    if (IsQLUIDEmpty(qluid))
    {
        Log().LogError(L"SendData, Destination QLUID:%s", FormatQLUIDShort(qluid, text));
        return _false;
    }
    ConnectionRecord record;
    if (m_pMap->FindByQLUID(qluid, record))
    {
        Utils::PacketBuffer buffer;
        const _dword total = BuildWrapperReq(buffer, (_byte) type, version, payload, length);
        // The buffered path bypasses SendFrameNow, so it has to make the test for an empty frame
        // itself.
        if (buffered != 0)
            return total != 0 && m_Network.Session()->Send(record.m_ConnectionID, buffer.GetData(), total);
        return SendFrameNow(record.m_ConnectionID, buffer.GetData(), total);
    }
    // Our own QLUID travels as the source, because the receiver hands that field to its processor
    // as the sender instead of the proxy's QLUID.
    if (m_UseProxy != 0)
        return SendProxyData(qluid, m_LocalQLUID, payload, length, (_byte) type, version);
    Log().LogError(L"SendData, Can't access to %s and no proxy exists", FormatQLUIDShort(qluid, text));
    return _false;
}

// Two lookups lead to the connection: destination to its first proxy, then that proxy to its
// record. With proxies P1 and P2 listed, an unconnected P1 ends the call with false; P2 is not
// tried.
_bool QLIPProcessor::SendProxyData(const QLUID& destination, const QLUID& source, const void* payload,
                                   _dword length, _byte type, _dword version)
{
    _char text[QLUID_TEXT_SIZE];
    QLUID proxy;
    if (!m_Proxies.FirstProxy(destination, proxy))
    {
        Log().LogError(L"SendProxyData, Can't access to %s and no proxy exist", FormatQLUIDShort(destination, text));
        return _false;
    }
    ConnectionRecord record;
    if (!m_pMap->FindByQLUID(proxy, record))
    {
        Log().LogError(L"SendProxyData, can't access to the proxy(%s)", FormatQLUIDShort(proxy, text));
        return _false;
    }
    Utils::PacketBuffer buffer;
    return SendFrameNow(record.m_ConnectionID, buffer.GetData(),
                        BuildProxyWrapperReq(buffer, type, version, source, destination, payload, length));
}

// A set destination takes precedence and handle is then ignored; handle counts only when
// destination is empty. The frame carries no proxy QLUID, as the receiver takes the one it has
// recorded for the sending connection.
_bool QLIPProcessor::SyncProxies(const QLUID* servers, _dword count, _dword changeType, const QLUID& destination,
                                 _dword handle)
{
    if (!IsInitialized())
        return _false;
    // Nothing to announce counts as success, even if the destination is unknown, and no frame is
    // sent.
    if (count == 0)
        return _true;
    ConnectionRecord record;
    _char text[QLUID_TEXT_SIZE];
    if (!IsQLUIDEmpty(destination) && !m_pMap->FindByQLUID(destination, record))
    {
        Log().LogError(L"SyncProxies, Can't access to %s", FormatQLUIDShort(destination, text));
        return _false;
    }
    // The two conditions exclude each other, so just one lookup runs and record is filled once
    // both tests are passed.
    if (IsQLUIDEmpty(destination) && !m_pMap->FindByHandle(handle, record))
    {
        Log().LogError(L"SyncProxies, Can't access to handle");
        return _false;
    }
    Utils::PacketBuffer buffer;
    return SendFrameNow(record.m_ConnectionID, buffer.GetData(),
                        BuildSyncProxyReq(buffer, changeType, servers, count));
}

}
}
