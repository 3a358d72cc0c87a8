// Tessik::INetworkSession: a numbered set of connections over TCP and UDP that
// share callbacks, hosting entries, option flags, a transfer mode, send
// buffering and statistics. Modules loaded into the process (the game library)
// call it by slot: the order below is a binary contract, every slot has its
// own name and every argument is a plain 32-bit value or a reference. A
// connection id (cid) is live while its pool slot is used; unless noted, an
// operation on an id that is not live does nothing and returns 0 or null.
// Every operation that touches connections, groups or hosting takes the
// network manager's lock; the plain accessors (ids, counts, flush interval)
// do not.
#pragma once

#include "Common/TessikTypes.h"
#include "Source/Network/Sockets/Address.h"

namespace Tessik
{

class INetworkStatistics;
class MonitorWindow;

class INetworkSession
{
public:
    // Connection phases.
    enum
    {
        _PHASE_NEW            = 0,
        _PHASE_CONNECTING     = 1,  // TCP connect in progress
        _PHASE_ACCEPTED       = 2,  // accepting side, waiting for the connect request
        _PHASE_REQUESTED      = 3,  // connect request sent
        _PHASE_ANSWERED       = 4,  // accept sent, waiting for the final accept
        _PHASE_CONNECTED      = 5,
        _PHASE_CLOSING        = 6,
        _PHASE_CLOSE_REQUESTED = 7, // close packet received
        _PHASE_CLOSED         = 8,
    };

    // Close reasons.
    enum
    {
        _CLOSE_NONE           = 0,
        _CLOSE_TIMEOUT        = 1,
        _CLOSE_LOCAL          = 2,
        _CLOSE_REMOTE         = 3,
        _CLOSE_INVALID_PACKET = 4,
        _CLOSE_SEND_ERROR     = 5,
        _CLOSE_RECEIVE_ERROR  = 6,
    };

    // 0 to 4: hosting. Host opens (or shares) a socket bound at local and lets
    // peers connect into group; 0 when no socket could be opened. StopHost
    // removes the entries of group (0: all) and closes a non-zero group's
    // connections with notification.
    virtual _bool Host(const Address& local, _dword group) = 0;
    virtual void StopHost(_dword group) = 0;
    virtual void StopHostAddress(const Address& local) = 0;
    virtual _bool GetHostAddress(_dword group, Address& address) = 0;
    virtual _bool IsHosting(const Address& local, _dword& group) = 0;
    // 5, 6: start a connection to remote (from a socket at local) that joins
    // group once connected; 1 when a connection was created.
    virtual _bool ConnectFrom(const Address& local, const Address& remote, _dword group, _dword userdata,
                              _dword remotesession) = 0;
    virtual _bool Connect(const Address& remote, _dword group, _dword userdata, _dword remotesession) = 0;
    // 7 to 13: plain accessors.
    virtual _dword GetSessionID() = 0;
    virtual _dword GetSessionSerial() = 0;
    virtual _dword GetLastConnectionID() = 0;
    // 0: Send sends at once; -1: no periodic flush.
    virtual void SetFlushInterval(_dword milliseconds) = 0;
    virtual _dword GetFlushInterval() = 0;
    virtual _dword GetEstablishedConnectionNumber() = 0;
    virtual _dword GetConnectionNumber() = 0;
    // 14 to 22: walking connections and groups (0 at the end).
    virtual _dword GetFirstConnection() = 0;
    virtual _dword GetNextConnection(_dword cid) = 0;
    virtual _dword GetGroupConnectionNumber(_dword group) = 0;
    virtual _dword GetGroupFirstConnection(_dword group) = 0;
    virtual _dword GetGroupNextConnection(_dword cid) = 0;
    virtual void SetGroupUserData(_dword group, void* data) = 0;
    virtual void* GetGroupUserData(_dword group) = 0;
    virtual void SetConnectionGroup(_dword cid, _dword group) = 0;
    virtual _dword GetConnectionGroup(_dword cid) = 0;
    // 23 to 36: per-connection values.
    virtual void SetConnectionUserData(_dword cid, _dword value) = 0;
    virtual _dword GetConnectionUserData(_dword cid) = 0;
    virtual void SetConnectionTimer(_dword cid, int milliseconds) = 0;
    virtual int GetConnectionTimer(_dword cid) = 0;
    virtual void SetConnectedTimeout(_dword cid, int milliseconds) = 0;
    virtual int GetConnectedTimeout(_dword cid) = 0;
    virtual void SetConnectingTimeout(_dword cid, int milliseconds) = 0;
    virtual int GetConnectingTimeout(_dword cid) = 0;
    virtual void SetTransferMode(_dword cid, _dword mode) = 0;
    virtual _dword GetTransferMode(_dword cid) = 0;
    virtual _dword GetConnectionSerial(_dword cid) = 0;
    // -1 while not yet measured.
    virtual int GetConnectionLatency(_dword cid) = 0;
    virtual _dword GetConnectionAge(_dword cid) = 0;
    // _PHASE_CLOSED for an id that is not live.
    virtual _dword GetConnectionPhase(_dword cid) = 0;
    // 37 to 42: traffic of a connection; speeds in kilobytes per second over
    // the last ten seconds.
    virtual _dword GetTotalBytesSent(_dword cid) = 0;
    virtual _dword GetCurrentBytesSent(_dword cid) = 0;
    virtual float GetAverageSendSpeed(_dword cid) = 0;
    virtual _dword GetTotalBytesReceived(_dword cid) = 0;
    virtual _dword GetCurrentBytesReceived(_dword cid) = 0;
    virtual float GetAverageReceiveSpeed(_dword cid) = 0;
    // 43 to 50: closing state, addresses and lookups.
    virtual _dword GetCloseReason(_dword cid) = 0;
    virtual const _char* GetCloseReasonText(_dword cid) = 0;
    virtual void GetLocalAddress(_dword cid, Address& address) = 0;
    virtual void GetRemoteAddress(_dword cid, Address& address) = 0;
    virtual _dword GetRemoteSessionID(_dword cid) = 0;
    virtual _bool IsLANConnection(_dword cid) = 0;
    virtual _bool SetAlternateAddress(_dword cid, const Address& address) = 0;
    virtual _dword FindConnection(const Address& address, _dword group) = 0;
    // 51 to 62: tickcount mode (off by default). While it is on, every
    // payload carries a 24-byte tick header: the receiver delivers it once its
    // tickcount (ms since a shared base, agreed at the handshake and with each
    // pong) reaches the delivery tick, a timed value (by key, expiring after
    // its remaining ms) added to it; held packets of one hold key are released
    // together. SetTickcount moves timed values and held ticks with the clock.
    // The tick header words of a connection stay until changed; SetTickHeader
    // answers 1 when the connection is live.
    virtual void SetTickcountMode(_dword flag) = 0;
    virtual _dword GetTickcountMode() = 0;
    virtual void SetTickcount(_dword tickcount) = 0;
    virtual _dword GetTickcount() = 0;
    virtual _dword GetReceivedTickcount(_dword cid) = 0;
    virtual void SetTickValue(_dword cid, _dword value) = 0;
    virtual _dword GetReceivedTickValue(_dword cid) = 0;
    virtual void SetTimedValue(_dword key, _dword value, _dword milliseconds) = 0;
    virtual _dword GetTimedValue(_dword key) = 0;
    virtual _bool SetTickHeader(_dword cid, _dword holdkey, _dword deliverytick, _dword timedkey) = 0;
    virtual void SetGroupTickHeader(_dword group, _dword exceptcid, _dword holdkey, _dword deliverytick,
                                    _dword timedkey) = 0;
    virtual void SetBroadcastTickHeader(_dword exceptgroup, _dword exceptcid, _dword holdkey, _dword deliverytick,
                                        _dword timedkey) = 0;
    // 63 to 71: sending. SendNow frames and sends at once (0 when the send
    // failed); Send appends to the connection's defer buffer unless the flush
    // interval is 0; Flush sends the defer buffer. The group forms reach the
    // connected members of group except cid; the broadcast forms every
    // connected connection outside exceptgroup (when not 0) except cid.
    virtual _bool SendNow(_dword cid, const void* data, _dword length) = 0;
    virtual _bool Send(_dword cid, const void* data, _dword length) = 0;
    virtual _bool Flush(_dword cid) = 0;
    virtual void SendGroupNow(_dword group, _dword exceptcid, const void* data, _dword length) = 0;
    virtual void SendGroup(_dword group, _dword exceptcid, const void* data, _dword length) = 0;
    virtual void FlushGroup(_dword group, _dword exceptcid) = 0;
    virtual void BroadcastNow(_dword exceptgroup, _dword exceptcid, const void* data, _dword length) = 0;
    virtual void Broadcast(_dword exceptgroup, _dword exceptcid, const void* data, _dword length) = 0;
    virtual void FlushBroadcast(_dword exceptgroup, _dword exceptcid) = 0;
    // 72 to 76: options for connections created later, and the time-outs
    // packet of a connected connection.
    // Sets or clears option flag 0x10; kept for callers, nothing in the
    // transport depends on it.
    virtual void SetOption10(_bool flag) = 0;
    virtual void SetCompression(_bool flag) = 0;
    virtual void SetPacketMerging(_bool flag) = 0;
    virtual void SetUnreliable(_bool flag) = 0;
    virtual _bool SendTimeouts(_dword cid) = 0;
    // 77 to 79: closing; with notify the connection's deleted or connect-failed
    // event is raised.
    virtual void Close(_dword cid, _bool notify) = 0;
    virtual void CloseGroup(_dword group, _bool notify) = 0;
    virtual void CloseAll(_bool notify) = 0;
    // 80 to 85: statistics and monitoring.
    virtual _dword GetPacketsSent(_dword seconds) = 0;
    virtual _dword GetBytesSent(_dword seconds) = 0;
    virtual _dword GetPacketsReceived(_dword seconds) = 0;
    virtual _dword GetBytesReceived(_dword seconds) = 0;
    virtual void AttachMonitor(MonitorWindow* monitor) = 0;
    virtual INetworkStatistics* GetNetworkStatistics() = 0;
};

}
