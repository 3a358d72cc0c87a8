// QLFC::QLIP::IQLIP: the lobby messaging processor. It runs the lobby protocol
// over one engine network session: connects to lobby servers, answers incoming
// connects while listening, keeps the connections with their QLUIDs, delivers
// received service packets to the protocol processors registered for their
// type, sends service packets to a QLUID or a connection handle, and runs
// periodic timers. Other modules call it by slot: the order below is a binary
// contract, every slot has its own name, slot 1 destroys the object, and every
// argument is a plain 32-bit value, a pointer or a reference. Everything runs
// on the thread that calls it and pumps the session's events; it takes no
// lock of its own. Operations other than Initialize do nothing (0) while it is
// not initialised.
#pragma once

#include "Common/TessikTypes.h"
#include "Protocol/QLUID.h"
#include "Source/Network/Sockets/Address.h"
#include "Utils/IQLLog.h"

#include "qlserver/clienthelper/QLIP/IProcessor.h"

namespace QLFC
{
namespace QLIP
{

// A connect result for a request made with a callback: (result code or ping
// latency, the requester's value, the peer's QLUID or unset).
typedef void (*QLIPConnectCallback)(_dword result, _dword user, const QLUID* qluid);
// A timer fell due: (timer id, the value given with it).
typedef void (*QLIPTimerCallback)(_dword id, _dword user);

// States of the processor.
enum
{
    QLIP_UNINITED = 0,
    QLIP_INITED = 1,
    QLIP_LISTENING = 3,
};

// Kinds of a name to resolve (ConnectByName, ResolveAddress).
enum
{
    QLIP_ADDRESS_TCP = 1,
    QLIP_ADDRESS_UDP = 2,
};

class IQLIP
{
public:
    // 0, 1: the caller's value, returned by Release; Release uninitialises,
    // destroys the processor and returns it.
    virtual void SetInstanceValue(_dword value) = 0;
    virtual _dword Release() = 0;
    // 2: types 1 and 2 use session 2, type 3 the given id (3 for 0), larger
    // types the given id; log may be null. 0 when no network manager or
    // session can be had. 3: closes everything and returns to uninitialised.
    virtual _bool Initialize(IQLLog* log, _dword initType, _dword sessionID, _dword maxConnections) = 0;
    virtual void Uninitialize() = 0;
    // 4: with the flag, sends to QLUIDs without a connection go through a proxy.
    virtual void SetUseProxy(_dword flag) = 0;
    // 5 to 10: the protocol processors (one per type, a later one replaces an
    // earlier), the one connection processor told of connect results and the
    // one disconnection processor told of lost connections.
    virtual _bool RegProtoProcessor(IProcessor* processor) = 0;
    virtual _bool RegConnProcessor(IProcessor* processor) = 0;
    virtual _bool RegDisconnProcessor(IProcessor* processor) = 0;
    virtual _bool UnRegProtoProcessor(IProcessor* processor) = 0;
    virtual _bool UnRegConnProcessor(IProcessor* processor) = 0;
    virtual _bool UnRegDisconnProcessor(IProcessor* processor) = 0;
    // 11, 12: a repeating timer; its id is (session kind << 16) + a counter.
    // At most one timer fires per session update.
    virtual _dword AddTimer(QLIPTimerCallback callback, _dword user, _dword interval) = 0;
    virtual _bool RemoveTimer(_dword id) = 0;
    // 13: host and port through the network manager (kind QLIP_ADDRESS_*)
    // into result; all zero without one. Returns result.
    virtual Tessik::Address* ResolveAddress(Tessik::Address* result, const _char* host, _dword port,
                                            _dword kind) = 0;
    // 14 to 16: connect requests (connect type 1, 4 or 5). The result reaches
    // the processor of processorType (Connect, which always returns 0) or
    // the callback; 1 when the network connect started.
    virtual _dword Connect(const Tessik::Address& address, _dword processorType, _dword reserved, _dword user,
                           _dword connectType, const Tessik::Address* alternate) = 0;
    virtual _bool ConnectWithCallback(const Tessik::Address& address, QLIPConnectCallback callback, _dword user,
                                      _dword connectType, const Tessik::Address* alternate) = 0;
    virtual _bool ConnectByName(const _char* host, _dword port, QLIPConnectCallback callback, _dword user,
                                _dword connectType, _dword kind, const Tessik::Address* alternate) = 0;
    // 17, 18: close a connection without notification.
    virtual void Disconnect(_dword handle) = 0;
    virtual void DisconnectQLUID(const QLUID& qluid) = 0;
    // 19, 20: accept incoming connects at address.
    virtual _bool Listen(const Tessik::Address& address) = 0;
    virtual _bool CloseListen(const Tessik::Address& address) = 0;
    // 21 to 24: the local QLUID, and the QLUID of a connection.
    virtual const QLUID* GetLocalQLUID() = 0;
    virtual _bool CopyLocalQLUID(QLUID& qluid) = 0;
    virtual _bool ConfigLocalQLUID(const QLUID& qluid) = 0;
    virtual void SetConnectionQLUID(_dword handle, const QLUID& qluid) = 0;
    // 25: the network session's id.
    virtual _dword GetSessionID() = 0;
    // 26 to 31: a connection's announced, remote and local address into
    // result (all zero when unknown); each returns result.
    virtual Tessik::Address* GetAnnouncedAddress(Tessik::Address* result, _dword handle) = 0;
    virtual Tessik::Address* GetAnnouncedAddressOf(Tessik::Address* result, const QLUID& qluid) = 0;
    virtual Tessik::Address* GetRemoteAddress(Tessik::Address* result, _dword handle) = 0;
    virtual Tessik::Address* GetRemoteAddressOf(Tessik::Address* result, const QLUID& qluid) = 0;
    virtual Tessik::Address* GetLocalAddress(Tessik::Address* result, _dword handle) = 0;
    virtual Tessik::Address* GetLocalAddressOf(Tessik::Address* result, const QLUID& qluid) = 0;
    // 32, 33: the connection's latency in ms; 0 when unknown.
    virtual int GetLatency(_dword handle) = 0;
    virtual int GetLatencyOf(const QLUID& qluid) = 0;
    // 34 to 37: lookups.
    virtual _bool FindConnectionByAddress(const Tessik::Address& address) = 0;
    virtual _bool IsConnected(const QLUID& qluid) = 0;
    virtual _bool HasProxy(const QLUID& qluid) = 0;
    virtual _dword GetConnectionCount() = 0;
    // 38 to 43: the session's counters over its kept history, and a
    // connection's totals.
    virtual _dword GetPacketsReceived() = 0;
    virtual _dword GetBytesSent() = 0;
    virtual _dword GetPacketsSent() = 0;
    virtual _dword GetBytesReceived() = 0;
    virtual _dword GetTotalBytesSent(const QLUID& qluid) = 0;
    virtual _dword GetTotalBytesReceived(const QLUID& qluid) = 0;
    // 44, 45: connection-created and connection-deleted events seen.
    virtual _dword GetCreatedConnectionCount() = 0;
    virtual _dword GetDeletedConnectionCount() = 0;
    // 46: kept for callers by slot; returns 0.
    virtual _dword Reserved46() = 0;
    // 47: tells the destination (a QLUID, or when unset the connection of
    // handle) which servers it reaches through us (changeType 0 add, 1 remove).
    virtual _bool SyncProxies(const QLUID* servers, _dword count, _dword changeType, const QLUID& destination,
                              _dword handle) = 0;
    // 48, 49: a service packet to a connection, or to a QLUID directly or
    // through its proxy (buffered: through the session's send buffer).
    virtual _bool SendData(_dword handle, const void* payload, _dword length, _dword type, _dword version) = 0;
    virtual _bool SendDataTo(const QLUID& qluid, const void* payload, _dword length, _dword type, _dword version,
                             _dword buffered) = 0;

protected:
    ~IQLIP() {}
};

// A new, uninitialised processor. remoteSessionID is the session id its
// connects name at the peer; 0 means its own session kind (what the lobby's
// servers expect).
IQLIP* CreateQLIPProcessor(_dword remoteSessionID = 0);

}
}
