// QLClientHelper1::IIPC_Client: the client's link to one index server, over
// the lobby messaging processor's connection to it (index-server protocol,
// type 3, version 0x10009). It announces the client, keeps the lobby's server
// table, fetches the index-server, file-server and version lists and the
// statistics, sends text reports, and relays every service request to the
// service servers. What it learns reaches its event receiver. Everything runs
// on the thread that pumps the framework; nothing is locked. Called by slot:
// the orders below are binary contracts.
#pragma once

#include "Common/Array.h"
#include "Common/TessikTypes.h"
#include "Protocol/QLUID.h"
#include "Source/Common/Text/String.h"
#include "Source/Network/Sockets/Address.h"
#include "Utils/ILog.h"

#include "qlserver/clienthelper/IS/IPCRecords.h"

namespace QLFC { namespace QLIP { class IQLIP; } }

namespace QLClientHelper1
{

enum
{
    IPC_PROTO_TYPE = 3,
    IPC_PROTO_VERSION = 0x10009,
    // Connect modes of ConnectIS.
    IPC_CONNECT_LOGIN = 0,
    // Route flags of a relay: to one chosen server, or the index server picks.
    IPC_ROUTE_TO_SERVER = 0,
    IPC_ROUTE_BY_TYPE = 3,
    // Results of the index-server protocol.
    IPC_RESULT_LOGGED_IN = 103100,
    IPC_RESULT_NO_PERMISSION = 103102,
};

// What the link tells its owner (the framework).
class IIPC_Client_Event_Receiver
{
public:
    // 0.
    virtual ~IIPC_Client_Event_Receiver() {}
    // 1: servers came up (kind 1) or went down (kind 0).
    virtual void OnServerListChanged(_dword kind, _dword count, const ServerRecord* records) = 0;
    // 2: a relay's outcome as the index server reported it.
    virtual void OnSendPacketResult(_dword result, QLFC::QLUID local, QLFC::QLUID target, _dword protoType,
                                    _dword value) = 0;
    // 3: the index server's login answer, or a failed or lost connection.
    virtual void OnConnectISResult(_bool ok, const QLFC::QLUID* server, _dword code, const _char* description) = 0;
    // 4 to 9: lists, relayed server data, broadcasts, statistics, versions.
    virtual void OnRecvISList(_dword kind, _dword zero, _dword count, const ISEntry* entries) = 0;
    virtual void OnRecvFSList(_dword context, _dword total, const Tessik::Array<FSEntry>* servers) = 0;
    virtual void OnRecvServerData(const QLFC::QLUID* sender, const QLFC::QLUID* receiver, _dword protoType,
                                  _dword protoVersion, const void* data, _dword length) = 0;
    virtual void OnBroadcastMessage(const _char* text) = 0;
    virtual void OnRecvSysInfo(_dword context, const SysInfoRecord* record) = 0;
    virtual void OnRecvAvailableVersion(_dword context, const Tessik::Array<_dword>* versions) = 0;
};

class IIPC_Client
{
public:
    // 0.
    virtual ~IIPC_Client() {}
    // 1 to 3: the processor to speak through (1 when kept), the log, and
    // forgetting both with everything learnt.
    virtual _bool Initialize(QLFC::QLIP::IQLIP* processor) = 0;
    virtual void SetLog(QLFC::Utils::ILog* log) = 0;
    virtual void Uninitialize() = 0;
    // 4 to 6.
    virtual void GetISQLUID(QLFC::QLUID* server) = 0;
    virtual void Update() = 0;
    virtual _bool IsConnected() = 0;
    // 7 to 12: requests to the index server.
    virtual void QueryISList(_dword kind) = 0;
    virtual void QueryFSList(_dword value) = 0;
    virtual void QuerySysInfo(_dword value) = 0;
    virtual void QueryAvailableVersion(_dword value) = 0;
    virtual void SendConnectISReq() = 0;
    virtual _bool ReportText(const Tessik::String& text) = 0;
    // 13, 14.
    virtual void SetUpdateSuspended(_dword flag) = 0;
    virtual _bool SetEventReceiver(IIPC_Client_Event_Receiver* receiver) = 0;
    // 15: one received message of the index-server protocol.
    virtual void ProcessPacket(const QLFC::QLUID* sender, _dword version, const void* data, _dword length) = 0;
    // 16, 17: connect to the index-server address (mode IPC_CONNECT_LOGIN
    // logs in, another asks for the index-server list of kind 2); 1 when the
    // connect started. Disconnect drops the connection and the server table.
    virtual _dword ConnectIS(_dword value, _dword mode) = 0;
    virtual void Disconnect() = 0;
    // 18, 19.
    virtual void SetISAddress(const Tessik::Address& address) = 0;
    virtual void GetISAddress(Tessik::Address* address) = 0;
    // 20, 21: application ids A and B, sub ids A and B, language id.
    virtual void SetClientInfo(_word appA, _word appB, _word subA, _word subB, _word language) = 0;
    virtual _bool SendClientInfo(_word appA, _word appB, _word subA, _word subB, _word language) = 0;
    // 22, 23.
    virtual void GetAllServers(Tessik::Array<ServerRecord>* servers) = 0;
    virtual void OnDisconnected(const QLFC::QLUID* server, _dword handle) = 0;
    // 24, 25: relays of a service request; the processor's send result.
    virtual _bool TransferByServerType(_dword serverType, _byte protoType, _byte protoVersion, const void* data,
                                       _dword length, _byte route) = 0;
    virtual _bool TransferToServer(const QLFC::QLUID* target, _byte protoType, _byte protoVersion,
                                   const void* data, _dword length, _byte route) = 0;
    // 26: kept for callers by slot; returns 0.
    virtual _dword Reserved26(_dword first, _dword second) = 0;
    // 27, 28: 2 for the index server itself, else the server type of the
    // table's record; 0 when unknown.
    virtual _dword GetServerType(const QLFC::QLUID* server) = 0;
    virtual void GetLocalQLUID(QLFC::QLUID* local) = 0;
    // 29 to 32: the index-server list and its web page.
    virtual Tessik::Array<ISEntry>* GetISEntries() = 0;
    virtual void SetISListURL(const Tessik::String& url) = 0;
    virtual void GetISListURL(Tessik::String* url) = 0;
    virtual void DownloadISList(Tessik::Array<Tessik::Address>* addresses) = 0;
    // 33 to 36: the server table. GetServersByType returns one array, shared
    // by every call and overwritten by the next, of the type's usable records.
    virtual Tessik::Array<ServerRecord*>* GetServersByType(_dword serverType) = 0;
    virtual ServerRecord* GetLobbyServerByAccountID(_dword id, _dword serverType) = 0;
    virtual ServerRecord* FindServer(const QLFC::QLUID* server) = 0;
    virtual ServerRecord* GetServerByType(_dword serverType) = 0;
    // 37 to 40.
    virtual Tessik::Array<_dword>* GetAvailableVersions() = 0;
    virtual _dword GetProtoVersion() = 0;
    virtual _dword GetProtoType() = 0;
    virtual void OnQueuedEvent(_dword first, _dword second, _dword third, _dword fourth) = 0;
};

// A new link, not yet initialised.
IIPC_Client* CreateIPCClient();

}
