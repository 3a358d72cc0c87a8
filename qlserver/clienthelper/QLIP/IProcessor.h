// QLFC::QLIP::IProcessor: a protocol processor that the lobby messaging
// processor calls for connect results, received service packets and lost
// connections. Every call runs on the thread that pumps the lobby session;
// the QLUIDs and payloads handed over live only for the call.
#pragma once

#include "Common/TessikTypes.h"
#include "Protocol/QLUID.h"

namespace QLFC
{
namespace QLIP
{

// Where a connect result comes from.
enum
{
    QLIP_ORIGIN_ACCEPTED = 1,   // an incoming connection was accepted
    QLIP_ORIGIN_ANSWERED = 2,   // the answer to our own request
    QLIP_ORIGIN_PROXY = 4,      // a server became reachable through a proxy
    QLIP_ORIGIN_REPLACED = 8,   // an older connection to the same QLUID was replaced
};

// Why a QLUID was lost.
enum
{
    QLIP_REASON_CLOSED = 1,     // its connection closed
    QLIP_REASON_NO_PROXY = 4,   // no proxy reaches the server any more
};

struct ConnectResult
{
    _byte m_Origin;             // QLIP_ORIGIN_*
    _byte m_ConnectType;
    _dword m_Handle;
    _dword m_Result;            // a result code, or the latency of a ping
    _dword m_User;              // the requester's value
};

class IProcessor
{
public:
    // A connect finished, or a server became reachable; qluid is unset for
    // failures and pings.
    virtual void OnConnectResult(const QLUID* qluid, const ConnectResult* result) = 0;
    // A service packet from a connection without a QLUID.
    virtual _bool OnReceiveByHandle(_dword handle, const void* payload, _dword length, _byte type,
                                    _dword version) = 0;
    // A service packet from a QLUID.
    virtual _bool OnReceive(const QLUID* source, const void* payload, _dword length, _byte type, _dword version) = 0;
    // A connection without a QLUID closed.
    virtual void OnConnectionDeleted(_dword handle) = 0;
    // A QLUID was lost (QLIP_REASON_*).
    virtual void OnDisconnect(const QLUID* qluid, _dword reason) = 0;
    // The service protocol whose packets this processor takes; 0 takes every
    // type without a processor of its own.
    virtual _byte GetProcessorType() = 0;

protected:
    ~IProcessor() {}
};

}
}
