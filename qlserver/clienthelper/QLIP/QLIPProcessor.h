// QLFC::QLIP::QLIPProcessor: the lobby messaging processor behind IQLIP. It
// owns one engine network session whose callbacks find it through the
// session's user data, the connection map, the pending connect requests, the
// timers, the listen addresses and the proxy table. Received frames are
// checked for their length before any field is read; handlers and
// processors get copies of QLUIDs and records, never pointers into the map.
#pragma once

#include "Protocol/QLIPFrames.h"
#include "Protocol/QLIPOlderFrames.h"
#include "Utils/NullQLLog.h"

#include "qlserver/clienthelper/QLIP/IQLIP.h"
#include "qlserver/clienthelper/QLIP/IQLIP_MapManager.h"
#include "qlserver/clienthelper/QLIP/QLIPListenAddresses.h"
#include "qlserver/clienthelper/QLIP/QLIPNetworkSession.h"
#include "qlserver/clienthelper/QLIP/QLIPPendingConnects.h"
#include "qlserver/clienthelper/QLIP/QLIPProxyTable.h"
#include "qlserver/clienthelper/QLIP/QLIPRegisteredProcessors.h"
#include "qlserver/clienthelper/QLIP/QLIPTimers.h"

namespace QLFC
{
namespace QLIP
{

// The status gates the work: QLIP_UNINITED means there is no map, and Initialize and Uninitialize
// move the object between the two states. A connect runs from CreateConnectReq through
// StartConnect to one of the OnNetlevel events, and its pending record links these steps.
class QLIPProcessor final : public IQLIP
{
public:
    enum
    {
        // Holds only until Initialize stores the caller's own limit.
        QLIP_DEFAULT_MAX_CONNECTIONS = 10000,
        // OnNetlevelConnectOk and OnNetlevelConnectFalse test this group first, because an
        // accepted connection has no connect request of ours to look up.
        QLIP_LISTEN_GROUP = 1,            // connections accepted by our listeners
        QLIP_OUTGOING_GROUP = 0,
    };

    explicit QLIPProcessor(_dword remoteSessionID);
    ~QLIPProcessor();

    // A copy would share the map pointer, which both objects would release, and its log pointer
    // could refer to the other object's m_NullLog.
    QLIPProcessor(const QLIPProcessor&) = delete;
    QLIPProcessor& operator=(const QLIPProcessor&) = delete;

    // IQLIP.
    void SetInstanceValue(_dword value) override { m_InstanceValue = value; }
    _dword Release() override;
    _bool Initialize(IQLLog* log, _dword initType, _dword sessionID, _dword maxConnections) override;
    void Uninitialize() override;
    void SetUseProxy(_dword flag) override { m_UseProxy = flag; }
    _bool RegProtoProcessor(IProcessor* processor) override;
    _bool RegConnProcessor(IProcessor* processor) override;
    _bool RegDisconnProcessor(IProcessor* processor) override;
    _bool UnRegProtoProcessor(IProcessor* processor) override;
    _bool UnRegConnProcessor(IProcessor* processor) override;
    _bool UnRegDisconnProcessor(IProcessor* processor) override;
    _dword AddTimer(QLIPTimerCallback callback, _dword user, _dword interval) override;
    _bool RemoveTimer(_dword id) override;
    Tessik::Address* ResolveAddress(Tessik::Address* result, const _char* host, _dword port, _dword kind) override;
    // The return value is 0 whatever happens, so it tells nothing about success. The request
    // carries no callback; its result goes to the processor registered for processorType. The
    // types and reserved are cut to one byte, so a processorType of 0x101 selects 1.
    _dword Connect(const Tessik::Address& address, _dword processorType, _dword reserved, _dword user,
                   _dword connectType, const Tessik::Address* alternate) override;
    // A false return doesn't mean the callback was skipped. When the connect can't be started, or
    // a ping finds a live connection to the address, the callback has already run before this
    // returns; when the processor is uninitialised it has not.
    _bool ConnectWithCallback(const Tessik::Address& address, QLIPConnectCallback callback, _dword user,
                              _dword connectType, const Tessik::Address* alternate) override;
    // The name is resolved before the initialised state is checked; from there on the request is
    // handled as in ConnectWithCallback.
    _bool ConnectByName(const _char* host, _dword port, QLIPConnectCallback callback, _dword user,
                        _dword connectType, _dword kind, const Tessik::Address* alternate) override;
    void Disconnect(_dword handle) override;
    void DisconnectQLUID(const QLUID& qluid) override;
    _bool Listen(const Tessik::Address& address) override;
    _bool CloseListen(const Tessik::Address& address) override;
    // The pointer refers to the member itself, so its contents change with ConfigLocalQLUID and
    // become empty on Uninitialize. Use CopyLocalQLUID for a value that must stay the same.
    const QLUID* GetLocalQLUID() override { return &m_LocalQLUID; }
    _bool CopyLocalQLUID(QLUID& qluid) override;
    _bool ConfigLocalQLUID(const QLUID& qluid) override;
    void SetConnectionQLUID(_dword handle, const QLUID& qluid) override;
    _dword GetSessionID() override { return m_Network.ID(); }
    Tessik::Address* GetAnnouncedAddress(Tessik::Address* result, _dword handle) override;
    Tessik::Address* GetAnnouncedAddressOf(Tessik::Address* result, const QLUID& qluid) override;
    Tessik::Address* GetRemoteAddress(Tessik::Address* result, _dword handle) override;
    Tessik::Address* GetRemoteAddressOf(Tessik::Address* result, const QLUID& qluid) override;
    Tessik::Address* GetLocalAddress(Tessik::Address* result, _dword handle) override;
    Tessik::Address* GetLocalAddressOf(Tessik::Address* result, const QLUID& qluid) override;
    int GetLatency(_dword handle) override;
    int GetLatencyOf(const QLUID& qluid) override;
    _bool FindConnectionByAddress(const Tessik::Address& address) override;
    _bool IsConnected(const QLUID& qluid) override;
    _bool HasProxy(const QLUID& qluid) override;
    _dword GetConnectionCount() override;
    _dword GetPacketsReceived() override;
    _dword GetBytesSent() override;
    _dword GetPacketsSent() override;
    _dword GetBytesReceived() override;
    _dword GetTotalBytesSent(const QLUID& qluid) override;
    _dword GetTotalBytesReceived(const QLUID& qluid) override;
    _dword GetCreatedConnectionCount() override { return m_CreatedCount; }
    _dword GetDeletedConnectionCount() override { return m_DeletedCount; }
    _dword Reserved46() override { return 0; }
    _bool SyncProxies(const QLUID* servers, _dword count, _dword changeType, const QLUID& destination,
                      _dword handle) override;
    _bool SendData(_dword handle, const void* payload, _dword length, _dword type, _dword version) override;
    _bool SendDataTo(const QLUID& qluid, const void* payload, _dword length, _dword type, _dword version,
                     _dword buffered) override;

    // The session's events.
    void OnNetlevelConnectOk(_dword connection);
    // Takes the pending record rather than just finding it, so a second failure event for the same
    // connection finds nothing and reports nothing.
    void OnNetlevelConnectFalse(_dword connection);
    // CloseRefused also calls this directly after its own close, so it doesn't run only as a
    // session event.
    void ImpDeleteConnection(_dword session, _dword connection);
    void ImpReceivePacket(_dword session, _dword connection, const _byte* frame, _dword length);
    void RunTimers();
    // Both counters run for the object's whole life: Uninitialize does not reset them.
    void CountCreated() { m_CreatedCount++; }
    void CountDeleted() { m_DeletedCount++; }

private:
    // Tests for anything but QLIP_UNINITED, so a listening processor counts as initialised too.
    _bool IsInitialized() const { return m_QLIPStatus != QLIP_UNINITED; }
    _bool IsListening() const { return m_QLIPStatus == QLIP_LISTENING; }
    IQLLog& Log() { return *m_pLog; }
    // 1 when initialised; else the error "<operation>, QLIP UNINITED" and 0.
    _bool RequireInitialized(const _char* operation);
    // A copy of the record of handle or QLUID; 0 when unknown or uninitialised.
    _bool RecordOfHandle(_dword handle, ConnectionRecord& record);
    _bool RecordOfQLUID(const QLUID& qluid, ConnectionRecord& record);
    // The address field of the record of handle or QLUID into result (all
    // zero when unknown); returns result.
    Tessik::Address* AddressOfHandle(Tessik::Address* result, _dword handle, Tessik::Address ConnectionRecord::*field);
    Tessik::Address* AddressOfQLUID(Tessik::Address* result, const QLUID& qluid,
                                    Tessik::Address ConnectionRecord::*field);
    // The record of a handle that must name a connection; else the error
    // line zeroLine (handle 0) or unknownFormat (with the handle) and 0.
    _bool RecordOfHandleOrLog(_dword handle, const _char* zeroLine, const _char* unknownFormat,
                              ConnectionRecord& record);
    // The record of the connection a frame came from; else the error format
    // (with session and connection) and 0.
    _bool SourceRecord(_dword session, _dword connection, const _char* format, ConnectionRecord& record);
    _bool HostListenAddress(const Tessik::Address& address);

    // Connecting.
    _bool CreateConnectReq(const Tessik::Address& address, QLIPConnectCallback callback, _byte processorType,
                           _byte reserved, _dword user, _byte connectType, const Tessik::Address* alternate);
    // The record must be added first because the network connection carries its cookie. The
    // manager's lock is held from Connect until SetConnection, so that the last connection ID read
    // in between is the one this connect made. On failure the record is dropped again and a
    // callback, if there is one, gets the code from FailureOf.
    _bool StartConnect(const Tessik::Address& address, const PendingConnect& record, const Tessik::Address* alternate);
    // Sends the local QLUID only for QLIP_CONNECT_WITH_QLUID; other types send an empty one. The
    // pending record stays in the table, and its cookie travels in the request.
    void SendConnectReq(_dword connection, _dword cookie, const PendingConnect& record);
    // The latency is read while the connection is still open and becomes the result itself: a
    // latency of 40 is reported as result 40 with handle 0. The result of Take is not tested, so
    // the caller must have found the record just before, as OnNetlevelConnectOk does.
    void FinishPing(_dword connection, _dword cookie);
    // A callback takes precedence: the processor type is looked up only when the callback is null.
    // With neither a callback nor a registered processor, the result is dropped silently. Only a
    // processor receives the handle and origin; a callback gets the result, user value and QLUID.
    void ReportConnectResult(const PendingConnect& record, _byte origin, _dword result, _dword handle,
                             const QLUID& qluid);
    // A ping's result is normally a latency, so its failure is -1 cast to _dword, while other
    // connect types get E_QLIP_NO_RESPONSE.
    static _dword FailureOf(_byte connectType);

    // The connect handshake.
    void ProcessQLIPConnectReq(_dword session, _dword connection, const _byte* frame, _dword length);
    _dword AcceptConnectReq(_dword session, _dword connection, const QLIPConnectReq& request, _dword& handle,
                            _byte& origin);
    _dword RecordConnection(_dword session, _dword connection, _dword ip, _word port, _dword framing);
    _dword RecordWithQLUID(_dword session, _dword connection, _dword ip, _word port, const QLUID& qluid,
                           _dword framing);
    void AnswerConnectReq(_dword session, _dword connection, const QLIPConnectReq& request, _dword result,
                          _dword handle, _byte origin);
    void ForgetUnanswered(_dword session, _dword connection, _dword handle);
    void ProcessQLIPConnectRes(_dword session, _dword connection, const _byte* frame, _dword length);
    _dword AcceptConnectRes(_dword session, _dword connection, const QLIPConnectRes& answer, _dword& handle,
                            _byte& origin);
    _bool ReplaceQLUIDConnection(const QLUID& qluid, _bool close);
    void TellConnProcessor(const QLUID& qluid, const ConnectResult& result);

    // Routing.
    _bool SendFrameNow(_dword connection, const void* frame, _dword length);
    _bool SendProxyData(const QLUID& destination, const QLUID& source, const void* payload, _dword length,
                        _byte type, _dword version);
    void ProcessQLIPWrapperReq(_dword session, _dword connection, const _byte* frame, _dword length);
    void ProcessQLIPProxyWrapperReq(_dword session, _dword connection, const _byte* frame, _dword length);
    _bool MayDeliverProxied(_dword connection, const ConnectionRecord& record) const;
    void DeliverProxied(const QLIPProxyWrapperReq& frame);
    void RelayProxied(const QLIPProxyWrapperReq& frame, _dword length);
    void ProcessQLIPSyncProxyReq(_dword session, _dword connection, const _byte* frame, _dword length);
    void ApplySyncProxy(const QLUID& server, const QLUID& proxy, _dword changeType);
    void DropProxyEverywhere(const QLUID& proxy, const _char* format);

    // The older framings.
    void ProcessOlderFrame(_dword session, _dword connection, const _byte* frame, _dword length);
    void ProcessDT1ConnectReq(_dword session, _dword connection, const _byte* frame, _dword length);
    _dword AcceptDT1ConnectReq(_dword session, _dword connection, const DT1ConnectReq& request,
                               _dword& handle);
    void ProcessDT1WrapperReq(_dword session, _dword connection, const _byte* frame, _dword length);
    void ProcessDT2ConnectReq(_dword session, _dword connection, const _byte* frame, _dword length);
    _dword AcceptDT2ConnectReq(_dword session, _dword connection, const DT2ConnectReq& request,
                               _dword& handle);
    void ProcessDT2WrapperReq(_dword session, _dword connection, const _byte* frame, _dword length);
    void DeliverOlderWrapper(_dword session, _dword connection, const _char* name, _byte type,
                             const void* payload, _dword length, _dword version);
    _bool SendDT1WrapperReq(const ConnectionRecord& record, const void* payload, _dword length, _byte type,
                            _dword version);
    _bool SendDT2WrapperReq(const ConnectionRecord& record, const void* payload, _dword length, _byte type,
                            _dword version);
    _bool SendOlderFrame(const ConnectionRecord& record, const Utils::PacketBuffer& buffer, _dword total);

    // Closing links.
    void CloseQuietly(_dword connection);
    // Callers must treat the connection's map record as gone afterwards, and copy what they need
    // from it beforehand.
    void CloseRefused(_dword session, _dword connection);
    // 1 when this processor closed the connection itself.
    _bool IsClosedHere(_dword connection);

    // Created by Initialize and set back to null by Uninitialize, so test IsInitialized before
    // using it.
    IQLIP_MapManager* m_pMap;
    // Points to the caller's log or to m_NullLog and is not deleted here. A caller's log must stay
    // alive until Uninitialize has returned.
    IQLLog* m_pLog;
    NullQLLog m_NullLog;
    // Outlives Uninitialize, so registrations still hold when the processor is initialised again.
    QLIPRegisteredProcessors m_Registered;
    _dword m_UseProxy;
    // Its ID is part of the match for each pending record, and its Kind stands in as the remote
    // session when m_RemoteSessionID is 0.
    QLIPNetworkSession m_Network;
    // Not used by the connect code; Release hands it back to the caller as the object goes away.
    _dword m_InstanceValue;
    _dword m_CreatedCount;
    _dword m_DeletedCount;
    // Empty until ConfigLocalQLUID sets it and emptied by Uninitialize, so it has to be configured
    // again after a new Initialize.
    QLUID m_LocalQLUID;
    _byte m_QLIPStatus;
    _dword m_RemoteSessionID;         // 0: the session kind
    // A record leaves when its ping finishes, its connect fails or the table is cleared; after a
    // successful non-ping connect it stays, waiting for the answer.
    QLIPPendingConnects m_Pending;
    QLIPTimers m_Timers;
    _dword m_MaxConnections;
    QLIPListenAddresses m_ListenAddresses;
    QLIPProxyTable m_Proxies;
};

}
}
