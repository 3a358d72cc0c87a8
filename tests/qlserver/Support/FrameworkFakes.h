// Test support of the framework tests: stand-ins for the parts the framework
// owns (a lobby messaging processor and an index-server link that record
// their calls and answer what the test sets), a service client that records
// what reaches it and the user's callbacks, each recording as text. The
// user's log is the link tests' recording log.
#pragma once

#include "tests/qlserver/Support/IPCLinkTestSupport.h"

#include "Utils/ILog.h"
#include "qlserver/clienthelper/Client/BaseClient.h"
#include "qlserver/clienthelper/Faces/IClientFramework.h"
#include "qlserver/clienthelper/Faces/IClientUI.h"
#include "qlserver/clienthelper/IS/IIPC_Client.h"
#include "qlserver/clienthelper/QLIP/IQLIP.h"

#include <functional>
#include <string>
#include <vector>

// The user's callbacks: each reported call as one line of text, for example
// "ConnectIS 0 code=101003 desc=refused servers=2".
class EventUI : public QLClientHelper1::IClientUI
{
public:
    void OnBroadcastMessage(const _char* text) override;
    void OnConnectISResult(_dword connected, QLFC::QLUID server, _dword code, const _char* description,
                           const Tessik::Array<QLClientHelper1::ISEntry>* servers) override;
    void OnISPingResult(QLClientHelper1::IUIProcessor* processor, _dword zero,
                        const Tessik::Array<QLClientHelper1::ISPingRecord>* pings) override;
    void OnNewISList(const QLClientHelper1::ISEntry* entries, _dword count) override;
    void OnRecvFSList(_dword context, const Tessik::Array<QLClientHelper1::FSEntry>* servers) override;
    void OnRecvAvailableVersion(_dword context, const Tessik::Array<_dword>* versions) override;
    void OnServerListChanged(_dword kind, const QLClientHelper1::ServerRecord* record, _dword serverType,
                             _dword version) override;
    void OnRecvSysInfo(_dword context, const QLClientHelper1::SysInfoRecord* record) override;
    void OnSendPacketError(_dword result, _dword protoType, _dword value) override;

    std::vector<std::wstring> mEvents;
    QLFC::QLUID mLastServer;
};

// A processor that records connects and registrations; it answers pings only
// when the test calls Answer.
class FakeProcessor final : public QLFC::QLIP::IQLIP
{
public:
    struct PingRequest
    {
        Tessik::Address mAddress;
        Tessik::Address mAlternate;
        QLFC::QLIP::QLIPConnectCallback mCallback;
        _dword mUser;
        _dword mConnectType;
    };

    // Answers the index-th ping with value.
    void Answer(size_t index, _dword value);

    void SetInstanceValue(_dword) override {}
    _dword Release() override;
    _bool Initialize(QLFC::IQLLog* log, _dword initType, _dword sessionID, _dword maxConnections) override;
    void Uninitialize() override { mCalls.push_back(L"Uninitialize"); }
    void SetUseProxy(_dword) override {}
    _bool RegProtoProcessor(QLFC::QLIP::IProcessor* processor) override;
    _bool RegConnProcessor(QLFC::QLIP::IProcessor*) override { return _true; }
    _bool RegDisconnProcessor(QLFC::QLIP::IProcessor* processor) override;
    _bool UnRegProtoProcessor(QLFC::QLIP::IProcessor*) override { return _true; }
    _bool UnRegConnProcessor(QLFC::QLIP::IProcessor*) override { return _true; }
    _bool UnRegDisconnProcessor(QLFC::QLIP::IProcessor*) override { return _true; }
    _dword AddTimer(QLFC::QLIP::QLIPTimerCallback, _dword, _dword) override { return 0; }
    _bool RemoveTimer(_dword) override { return _false; }
    Tessik::Address* ResolveAddress(Tessik::Address* result, const _char*, _dword, _dword) override;
    _dword Connect(const Tessik::Address&, _dword, _dword, _dword, _dword, const Tessik::Address*) override { return 0; }
    _bool ConnectWithCallback(const Tessik::Address& address, QLFC::QLIP::QLIPConnectCallback callback, _dword user,
                              _dword connectType, const Tessik::Address* alternate) override;
    _bool ConnectByName(const _char*, _dword, QLFC::QLIP::QLIPConnectCallback, _dword, _dword, _dword,
                        const Tessik::Address*) override { return _false; }
    void Disconnect(_dword) override {}
    void DisconnectQLUID(const QLFC::QLUID&) override {}
    _bool Listen(const Tessik::Address&) override { return _false; }
    _bool CloseListen(const Tessik::Address&) override { return _false; }
    const QLFC::QLUID* GetLocalQLUID() override { return &mLocal; }
    _bool CopyLocalQLUID(QLFC::QLUID& qluid) override;
    _bool ConfigLocalQLUID(const QLFC::QLUID& qluid) override { mLocal = qluid; return _true; }
    void SetConnectionQLUID(_dword, const QLFC::QLUID&) override {}
    _dword GetSessionID() override { return mSessionID; }
    Tessik::Address* GetAnnouncedAddress(Tessik::Address* result, _dword) override;
    Tessik::Address* GetAnnouncedAddressOf(Tessik::Address* result, const QLFC::QLUID&) override;
    Tessik::Address* GetRemoteAddress(Tessik::Address* result, _dword) override;
    Tessik::Address* GetRemoteAddressOf(Tessik::Address* result, const QLFC::QLUID& qluid) override;
    Tessik::Address* GetLocalAddress(Tessik::Address* result, _dword) override;
    Tessik::Address* GetLocalAddressOf(Tessik::Address* result, const QLFC::QLUID&) override;
    int GetLatency(_dword) override { return 0; }
    int GetLatencyOf(const QLFC::QLUID& qluid) override;
    _bool FindConnectionByAddress(const Tessik::Address&) override { return _false; }
    _bool IsConnected(const QLFC::QLUID&) override { return _false; }
    _bool HasProxy(const QLFC::QLUID&) override { return _false; }
    _dword GetConnectionCount() override { return 0; }
    _dword GetPacketsReceived() override { return 0; }
    _dword GetBytesSent() override { return 0; }
    _dword GetPacketsSent() override { return 0; }
    _dword GetBytesReceived() override { return 0; }
    _dword GetTotalBytesSent(const QLFC::QLUID&) override { return 0; }
    _dword GetTotalBytesReceived(const QLFC::QLUID&) override { return 0; }
    _dword GetCreatedConnectionCount() override { return 0; }
    _dword GetDeletedConnectionCount() override { return 0; }
    _dword Reserved46() override { return 0; }
    _bool SyncProxies(const QLFC::QLUID*, _dword, _dword, const QLFC::QLUID&, _dword) override { return _false; }
    _bool SendData(_dword, const void*, _dword, _dword, _dword) override { return _false; }
    _bool SendDataTo(const QLFC::QLUID&, const void*, _dword, _dword, _dword, _dword) override { return _false; }

    _bool mInitializeResult = _true;
    _bool mConnectResult = _true;
    _dword mSessionID = 3;
    QLFC::QLUID mLocal = QLFC::QLUID();
    QLFC::QLUID mLatencyServer = QLFC::QLUID();  // the QLUID GetLatencyOf answers for
    int mLatency = 0;
    QLFC::QLUID mRemoteServer = QLFC::QLUID();   // the QLUID GetRemoteAddressOf answers for
    Tessik::Address mRemote = Tessik::Address();
    QLFC::QLIP::IProcessor* mProtoProcessor = _null;
    QLFC::QLIP::IProcessor* mDisconnProcessor = _null;
    std::vector<std::wstring> mCalls;
    std::vector<PingRequest> mPings;
    bool* mReleased = _null;
};

// A link that records every call that changes something, as one line each
// ("ConnectIS 0 0"), and answers the queries from what the test sets.
class FakeLink : public QLClientHelper1::IIPC_Client
{
public:
    ~FakeLink() override;

    _bool Initialize(QLFC::QLIP::IQLIP* processor) override;
    void SetLog(QLFC::Utils::ILog* log) override { mLog = log; }
    void Uninitialize() override { Record(L"Uninitialize"); }
    void GetISQLUID(QLFC::QLUID* server) override { *server = mISQLUID; }
    void Update() override { Record(L"Update"); }
    _bool IsConnected() override { return !QLFC::IsQLUIDEmpty(mISQLUID); }
    void QueryISList(_dword kind) override { Record(L"QueryISList", kind); }
    void QueryFSList(_dword value) override { Record(L"QueryFSList", value); }
    void QuerySysInfo(_dword value) override { Record(L"QuerySysInfo", value); }
    void QueryAvailableVersion(_dword value) override { Record(L"QueryAvailableVersion", value); }
    void SendConnectISReq() override { Record(L"SendConnectISReq"); }
    _bool ReportText(const Tessik::String& text) override;
    void SetUpdateSuspended(_dword) override {}
    _bool SetEventReceiver(QLClientHelper1::IIPC_Client_Event_Receiver* receiver) override;
    void ProcessPacket(const QLFC::QLUID* sender, _dword version, const void* data, _dword length) override;
    _dword ConnectIS(_dword value, _dword mode) override;
    void Disconnect() override { Record(L"Disconnect"); }
    void SetISAddress(const Tessik::Address& address) override;
    void GetISAddress(Tessik::Address* address) override { *address = mISAddress; }
    void SetClientInfo(_word appA, _word appB, _word subA, _word subB, _word language) override;
    _bool SendClientInfo(_word appA, _word appB, _word subA, _word subB, _word language) override;
    void GetAllServers(Tessik::Array<QLClientHelper1::ServerRecord>*) override {}
    void OnDisconnected(const QLFC::QLUID* server, _dword handle) override;
    _bool TransferByServerType(_dword serverType, _byte protoType, _byte protoVersion, const void* data,
                               _dword length, _byte route) override;
    _bool TransferToServer(const QLFC::QLUID* target, _byte protoType, _byte protoVersion, const void* data,
                           _dword length, _byte route) override;
    _dword Reserved26(_dword, _dword) override { return 0; }
    _dword GetServerType(const QLFC::QLUID* server) override;
    void GetLocalQLUID(QLFC::QLUID* local) override { *local = QLFC::QLUID(); }
    Tessik::Array<QLClientHelper1::ISEntry>* GetISEntries() override { return &mISEntries; }
    void SetISListURL(const Tessik::String&) override {}
    void GetISListURL(Tessik::String*) override {}
    void DownloadISList(Tessik::Array<Tessik::Address>* addresses) override;
    Tessik::Array<QLClientHelper1::ServerRecord*>* GetServersByType(_dword serverType) override;
    QLClientHelper1::ServerRecord* GetLobbyServerByAccountID(_dword id, _dword serverType) override;
    QLClientHelper1::ServerRecord* FindServer(const QLFC::QLUID*) override { return _null; }
    QLClientHelper1::ServerRecord* GetServerByType(_dword serverType) override;
    Tessik::Array<_dword>* GetAvailableVersions() override { return &mVersions; }
    _dword GetProtoVersion() override { return QLClientHelper1::IPC_PROTO_VERSION; }
    _dword GetProtoType() override { return QLClientHelper1::IPC_PROTO_TYPE; }
    void OnQueuedEvent(_dword, _dword, _dword, _dword) override {}

    // The calls whose line begins with start.
    size_t Count(const std::wstring& start) const;

    _bool mInitializeResult = _true;
    QLFC::QLUID mISQLUID = QLFC::QLUID();
    Tessik::Address mISAddress = Tessik::Address();
    QLClientHelper1::IIPC_Client_Event_Receiver* mReceiver = _null;
    QLFC::Utils::ILog* mLog = _null;
    Tessik::Array<QLClientHelper1::ISEntry> mISEntries;
    Tessik::Array<_dword> mVersions;
    // The table the queries answer from: every record, usable or not.
    std::vector<QLClientHelper1::ServerRecord> mServers;
    Tessik::Array<QLClientHelper1::ServerRecord*> mUsable;
    std::vector<Tessik::Address> mWebList;
    std::vector<std::wstring> mCalls;
    // The bytes of every relayed request, in order; the size of the process
    // heap block that each one's bytes were handed in, 0 when they lay
    // anywhere else (on the stack, inside a larger block).
    std::vector<std::string> mSent;
    std::vector<size_t> mSentBlocks;
    bool* mDestroyed = _null;

private:
    void Record(const std::wstring& call);
    void Record(const std::wstring& call, _dword value);
};

// A service client of a protocol and server type the test chooses; records
// what reaches it. Its helpers are open to the test.
class RecordingClient : public QLClientHelper1::BaseClient
{
public:
    RecordingClient(_dword protoType, _dword serverType) : mProtoType(protoType), mServerType(serverType) {}

    _dword GetProtoType() override { return mProtoType; }
    _dword GetProtoVersion() override { return 1; }
    _dword GetServerType() override { return mServerType; }
    void OnServerStatusChanged(_dword kind, const QLClientHelper1::ServerRecord* record) override;
    void OnConnectISResult(_bool ok, const QLFC::QLUID* server) override;
    void OnReceive(const QLFC::QLUID* sender, const void* data, _dword length) override;

    using BaseClient::CheckLength;
    using BaseClient::GetSendBuffer;
    using BaseClient::LogError;
    using BaseClient::LogRecv;
    using BaseClient::LogRecvNoResult;
    using BaseClient::LogUnknownOperation;
    using BaseClient::SendPacket;
    using BaseClient::SendWithLog;

    _dword mProtoType;
    _dword mServerType;
    std::vector<std::wstring> mEvents;
};

// The same on the base of the clients that no one server serves.
class RecordingTypeClient : public QLClientHelper1::TransByServerType
{
public:
    explicit RecordingTypeClient(_dword serverType) : mServerType(serverType) {}

    _dword GetProtoType() override { return 4; }
    _dword GetProtoVersion() override { return 1; }
    _dword GetServerType() override { return mServerType; }
    void OnReceive(const QLFC::QLUID*, const void*, _dword) override {}

    using BaseClient::SendPacket;

    _dword mServerType;
};

// A QLUID of a server of type index and id.
QLFC::QLUID ServerID(_dword typeIndex, _dword id);
// A TCP address on 127.0.0.1.
Tessik::Address Loopback(_word port);
// A recorded callback's line, formatted the engine's way (%s and %ls wide),
// at most 2047 characters.
std::wstring FormatLine(const _char* format, ...);

// Pumps framework, moving the engine clock a millisecond a pass, until
// condition holds (true) or the generous wait has passed (false).
bool PumpUntil(QLClientHelper1::IClientFramework& framework, const std::function<bool()>& condition);
