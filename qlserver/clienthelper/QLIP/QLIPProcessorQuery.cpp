// What the processor tells about its connections, addresses and counters.
#include "qlserver/clienthelper/QLIP/QLIPProcessor.h"

#include "Source/Common/Text/String.h"

namespace QLFC
{
namespace QLIP
{

// IsInitialized is tested first so that m_pMap is not used before initialization. Callers get the
// same false for that case and for an unknown handle, and turn it into 0 or a default address.
_bool QLIPProcessor::RecordOfHandle(_dword handle, ConnectionRecord& record)
{
    return IsInitialized() && m_pMap->FindByHandle(handle, record);
}

_bool QLIPProcessor::RecordOfQLUID(const QLUID& qluid, ConnectionRecord& record)
{
    return IsInitialized() && m_pMap->FindByQLUID(qluid, record);
}

// The member pointer picks which address of the record is wanted, so the public getters differ
// only in that argument. The caller owns result; it is written in either case, with a default
// address when there is no record, and the same pointer is returned.
Tessik::Address* QLIPProcessor::AddressOfHandle(Tessik::Address* result, _dword handle,
                                                Tessik::Address ConnectionRecord::*field)
{
    ConnectionRecord record;
    *result = RecordOfHandle(handle, record) ? record.*field : Tessik::Address();
    return result;
}

Tessik::Address* QLIPProcessor::AddressOfQLUID(Tessik::Address* result, const QLUID& qluid,
                                               Tessik::Address ConnectionRecord::*field)
{
    ConnectionRecord record;
    *result = RecordOfQLUID(qluid, record) ? record.*field : Tessik::Address();
    return result;
}

// This does not check initialization, so callers run RequireInitialized first, as Disconnect and
// SendData do. zeroLine is logged without arguments and must hold no format specifier;
// unknownFormat must take exactly the handle.
_bool QLIPProcessor::RecordOfHandleOrLog(_dword handle, const _char* zeroLine, const _char* unknownFormat,
                                         ConnectionRecord& record)
{
    if (handle == 0)
        Log().LogError(zeroLine);
    else if (!m_pMap->FindByHandle(handle, record))
        Log().LogError(unknownFormat, handle);
    else
        return _true;
    return _false;
}

// Receive handlers use this to drop frames from a connection that has no record. The format must
// take the session first and the connection second.
_bool QLIPProcessor::SourceRecord(_dword session, _dword connection, const _char* format, ConnectionRecord& record)
{
    if (m_pMap->Get(session, connection, record))
        return _true;
    Log().LogError(format, session, connection);
    return _false;
}

// Needs only the network manager, not an initialized processor. The default address is stored
// first so that the early return still leaves a defined result.
Tessik::Address* QLIPProcessor::ResolveAddress(Tessik::Address* result, const _char* host, _dword port, _dword kind)
{
    *result = Tessik::Address();
    if (m_Network.Manager() == _null || host == _null)
        return result;
    // Any kind other than QLIP_ADDRESS_UDP is resolved as TCP.
    const _word type = kind == QLIP_ADDRESS_UDP ? Tessik::Address::_TYPE_UDP : Tessik::Address::_TYPE_TCP;
    return m_Network.Manager()->ResolveAddress(result, type, Tessik::String(host), (_word) port);
}

// The announced address holds the IP and port that the peer wrote into its connect frame, which
// can differ from the remote address the session sees.
Tessik::Address* QLIPProcessor::GetAnnouncedAddress(Tessik::Address* result, _dword handle)
{
    return AddressOfHandle(result, handle, &ConnectionRecord::m_AnnouncedAddress);
}

Tessik::Address* QLIPProcessor::GetAnnouncedAddressOf(Tessik::Address* result, const QLUID& qluid)
{
    return AddressOfQLUID(result, qluid, &ConnectionRecord::m_AnnouncedAddress);
}

// Answered from the record, where the handshake stored what the session reported at that time; the
// session is not asked again.
Tessik::Address* QLIPProcessor::GetRemoteAddress(Tessik::Address* result, _dword handle)
{
    return AddressOfHandle(result, handle, &ConnectionRecord::m_RemoteAddress);
}

Tessik::Address* QLIPProcessor::GetRemoteAddressOf(Tessik::Address* result, const QLUID& qluid)
{
    return AddressOfQLUID(result, qluid, &ConnectionRecord::m_RemoteAddress);
}

Tessik::Address* QLIPProcessor::GetLocalAddress(Tessik::Address* result, _dword handle)
{
    return AddressOfHandle(result, handle, &ConnectionRecord::m_LocalAddress);
}

Tessik::Address* QLIPProcessor::GetLocalAddressOf(Tessik::Address* result, const QLUID& qluid)
{
    return AddressOfQLUID(result, qluid, &ConnectionRecord::m_LocalAddress);
}

// An unknown handle gives 0 as well, so a result of 0 does not prove that the connection exists.
int QLIPProcessor::GetLatency(_dword handle)
{
    ConnectionRecord record;
    return !RecordOfHandle(handle, record) ? 0 : m_Network.Session()->GetConnectionLatency(record.m_ConnectionID);
}

int QLIPProcessor::GetLatencyOf(const QLUID& qluid)
{
    ConnectionRecord record;
    return !RecordOfQLUID(qluid, record) ? 0 : m_Network.Session()->GetConnectionLatency(record.m_ConnectionID);
}

_bool QLIPProcessor::FindConnectionByAddress(const Tessik::Address& address)
{
    ConnectionRecord record;
    return IsInitialized() && m_pMap->FindByAddress(address, record);
}

// True only for a direct connection recorded under this QLUID. A server reached through a proxy
// alone gives false here and true from HasProxy.
_bool QLIPProcessor::IsConnected(const QLUID& qluid)
{
    ConnectionRecord record;
    return RecordOfQLUID(qluid, record);
}

// Looks at the proxy table alone; whether the listed proxy is itself connected is found out only
// when sending.
_bool QLIPProcessor::HasProxy(const QLUID& qluid)
{
    return IsInitialized() && m_Proxies.HasProxy(qluid);
}

// Counts the records of the map, not the connections the session holds.
_dword QLIPProcessor::GetConnectionCount()
{
    return IsInitialized() ? m_pMap->GetCount() : 0;
}

// This and the three counters that follow pass no connection, so they speak for the session as a
// whole, and give 0 before initialization.
_dword QLIPProcessor::GetPacketsReceived()
{
    return IsInitialized() ? m_Network.Session()->GetPacketsReceived(QLIPNetworkSession::_STATISTIC_COUNT) : 0;
}

_dword QLIPProcessor::GetBytesSent()
{
    return IsInitialized() ? m_Network.Session()->GetBytesSent(QLIPNetworkSession::_STATISTIC_COUNT) : 0;
}

_dword QLIPProcessor::GetPacketsSent()
{
    return IsInitialized() ? m_Network.Session()->GetPacketsSent(QLIPNetworkSession::_STATISTIC_COUNT) : 0;
}

_dword QLIPProcessor::GetBytesReceived()
{
    return IsInitialized() ? m_Network.Session()->GetBytesReceived(QLIPNetworkSession::_STATISTIC_COUNT) : 0;
}

// Counted on the peer's own connection: a server reached only through a proxy has no record and
// gives 0.
_dword QLIPProcessor::GetTotalBytesSent(const QLUID& qluid)
{
    ConnectionRecord record;
    return !RecordOfQLUID(qluid, record) ? 0 : m_Network.Session()->GetTotalBytesSent(record.m_ConnectionID);
}

_dword QLIPProcessor::GetTotalBytesReceived(const QLUID& qluid)
{
    ConnectionRecord record;
    return !RecordOfQLUID(qluid, record) ? 0 : m_Network.Session()->GetTotalBytesReceived(record.m_ConnectionID);
}

}
}
