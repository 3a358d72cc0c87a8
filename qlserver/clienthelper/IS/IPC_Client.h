// QLClientHelper1::IPC_Client: the link to one index server behind
// IIPC_Client. It speaks through the lobby messaging processor to the index
// server's QLUID, keeps the lobby's server table and the lists the index
// server hands out, relays service requests, and reports to its event
// receiver. Every received message is checked against the fixed part of its
// operation before a field is read; counted parts end at the message's end.
// One thread (the framework's pump) uses it; nothing is locked.
#pragma once

#include "Common/Array.h"
#include "Common/Hash.h"
#include "Source/Common/Text/String.h"

#include "qlserver/clienthelper/ErrorMsg/IErrorMsg.h"
#include "qlserver/clienthelper/IS/IIPC_Client.h"
#include "qlserver/clienthelper/IS/IPCMessages.h"
#include "qlserver/clienthelper/QLIP/IProcessor.h"
#include "qlserver/clienthelper/QLIP/IQLIP.h"

namespace QLClientHelper1
{

class IPC_Client final : public IIPC_Client, public QLFC::QLIP::IProcessor
{
public:
    enum
    {
        IPC_SERVER_TYPE_BUCKETS = 10,
        IPC_LOG_LINE_SIZE = 1024,
        // The server type the index server itself has.
        IPC_SERVER_TYPE_IS = 0x2,
    };

    IPC_Client();
    ~IPC_Client() override;

    IPC_Client(const IPC_Client&) = delete;
    IPC_Client& operator=(const IPC_Client&) = delete;

    // IIPC_Client.
    _bool Initialize(QLFC::QLIP::IQLIP* processor) override;
    void SetLog(QLFC::Utils::ILog* log) override { m_pLog = log; }
    void Uninitialize() override;
    void GetISQLUID(QLFC::QLUID* server) override { *server = m_ISQLUID; }
    void Update() override;
    _bool IsConnected() override { return !QLFC::IsQLUIDEmpty(m_ISQLUID); }
    void QueryISList(_dword kind) override;
    void QueryFSList(_dword value) override;
    void QuerySysInfo(_dword value) override;
    void QueryAvailableVersion(_dword value) override;
    void SendConnectISReq() override;
    _bool ReportText(const Tessik::String& text) override;
    void SetUpdateSuspended(_dword flag) override { m_UpdateSuspended = flag; }
    _bool SetEventReceiver(IIPC_Client_Event_Receiver* receiver) override;
    void ProcessPacket(const QLFC::QLUID* sender, _dword version, const void* data, _dword length) override;
    _dword ConnectIS(_dword value, _dword mode) override;
    void Disconnect() override;
    void SetISAddress(const Tessik::Address& address) override { m_ISAddress = address; }
    void GetISAddress(Tessik::Address* address) override { *address = m_ISAddress; }
    void SetClientInfo(_word appA, _word appB, _word subA, _word subB, _word language) override;
    _bool SendClientInfo(_word appA, _word appB, _word subA, _word subB, _word language) override;
    void GetAllServers(Tessik::Array<ServerRecord>* servers) override;
    void OnDisconnected(const QLFC::QLUID* server, _dword handle) override;
    _bool TransferByServerType(_dword serverType, _byte protoType, _byte protoVersion, const void* data,
                               _dword length, _byte route) override;
    _bool TransferToServer(const QLFC::QLUID* target, _byte protoType, _byte protoVersion, const void* data,
                           _dword length, _byte route) override;
    _dword Reserved26(_dword, _dword) override { return 0; }
    _dword GetServerType(const QLFC::QLUID* server) override;
    void GetLocalQLUID(QLFC::QLUID* local) override;
    Tessik::Array<ISEntry>* GetISEntries() override { return &m_ISList; }
    void SetISListURL(const Tessik::String& url) override { m_ISListURL = url; }
    void GetISListURL(Tessik::String* url) override { *url = m_ISListURL; }
    void DownloadISList(Tessik::Array<Tessik::Address>* addresses) override;
    Tessik::Array<ServerRecord*>* GetServersByType(_dword serverType) override;
    ServerRecord* GetLobbyServerByAccountID(_dword id, _dword serverType) override;
    ServerRecord* FindServer(const QLFC::QLUID* server) override;
    ServerRecord* GetServerByType(_dword serverType) override;
    Tessik::Array<_dword>* GetAvailableVersions() override { return &m_Versions; }
    _dword GetProtoVersion() override { return IPC_PROTO_VERSION; }
    _dword GetProtoType() override { return IPC_PROTO_TYPE; }
    void OnQueuedEvent(_dword, _dword, _dword, _dword) override {}

    // IProcessor: only a lost QLUID means anything to the link.
    void OnConnectResult(const QLFC::QLUID*, const QLFC::QLIP::ConnectResult*) override {}
    _bool OnReceiveByHandle(_dword, const void*, _dword, _byte, _dword) override { return _false; }
    _bool OnReceive(const QLFC::QLUID*, const void*, _dword, _byte, _dword) override { return _false; }
    void OnConnectionDeleted(_dword) override {}
    void OnDisconnect(const QLFC::QLUID* qluid, _dword reason) override { OnDisconnected(qluid, reason); }
    _byte GetProcessorType() override { return 0; }

    // The built-in address of the index-server list page.
    static const _char* const IPC_DEFAULT_IS_LIST_URL;

private:
    struct ClientInfo
    {
        _word m_AppA;
        _word m_AppB;
        _word m_SubA;
        _word m_SubB;
        _word m_Language;
    };
    typedef Tessik::Array<ServerRecord> ServerArray;

    // Log lines and sending.
    void LogLine(const _char* format, ...);
    void LogSend(const _char* key, const _char* detail);
    void LogRecv(const _char* key, _dword result, const _char* detailFormat, ...);
    Tessik::String MessageName(const _char* key) const;
    const _char* ServerTypeNameOf(const QLFC::QLUID& server);
    _bool SendMessage(const void* message, _dword length);
    static ServiceHeader MakeHeader(_byte operation, _byte version, _dword context);
    _bool SendClientInfoMessage(_byte operation, const ClientInfo& info);
    void LogClientInfoSend(const ClientInfo& info);
    void SendListQuery(_byte operation, _dword context);

    // The connect.
    static void OnConnectCallback(_dword result, _dword user, const QLFC::QLUID* server);
    void FinishConnect(_dword result, const QLFC::QLUID& server);
    void ReportConnectFailure(_dword code);

    // Receiving. HasFixedPart: 1 when the message holds size bytes, else
    // an error line and 0 (the message is dropped).
    _bool HasFixedPart(const _byte* data, _dword length, _qword size);
    void OnConnectISAnswer(const _byte* data, _dword length);
    void OnRedirectAnswer(const _byte* data, _dword length);
    void OnClientCommand(const _byte* data, _dword length);
    void OnBroadcast(const _byte* data, _dword length);
    void OnSysInfo(const _byte* data, _dword length);
    static Tessik::String TextAt(const _byte* data, _dword length, _dword offset);

    // The server table.
    void OnSyncServers(const _byte* data, _dword length);
    void AddServers(const ServerRecord* records, _dword count);
    void RemoveServer(const ServerRecord& record);
    void ChangeServerState(const ServerRecord& record);
    ServerArray* ServersOfType(_dword serverType) const;
    ServerArray& CreateServersOfType(_dword serverType);
    static _dword IndexOfServer(const ServerArray& servers, const QLFC::QLUID& qluid);
    static ServerRecord* FindAccountServer(ServerArray& servers, _dword id);
    static ServerRecord* BestOf(ServerArray& servers);
    // The number a lobby server's QLUID carries for its server type (0 for
    // types that have none).
    static _dword TypeIndexOf(_dword serverType);

    // The lists.
    void OnISList(const _byte* data, _dword length);
    void OnFSList(const _byte* data, _dword length);
    void OnVersions(const _byte* data, _dword length);

    // Relayed server data.
    void OnServerData(const _byte* data, _dword length);
    void DeliverServerData(const IPCServerData& message, const void* data, _dword length);
    void DeliverCompressed(const IPCServerData& message, const _byte* data);
    _byte* RelayBuffer(_dword size);

    _dword m_ConnectMode;
    _dword m_LoggedIn;
    _dword m_UpdateSuspended;
    _dword m_ConnectValue;
    Tessik::String m_ISListURL;
    QLFC::Utils::ILog* m_pLog;
    Tessik::Address m_ISAddress;
    QLFC::QLUID m_ISQLUID;
    QLFC::QLIP::IQLIP* m_pQLIP;
    ClientInfo m_ClientInfo;
    _byte* m_pRelayBuffer;
    _dword m_RelayCapacity;
    Tessik::Hash<_dword, ServerArray> m_Servers;
    Tessik::Array<FSEntry> m_FSList;
    Tessik::Array<ISEntry> m_ISList;
    Tessik::Array<_dword> m_Versions;
    Tessik::Array<ServerRecord*> m_UsableServers;  // GetServersByType's shared answer
    ClientHelpClass::IErrorMsg* m_pErrorMsg;
    QLFC::QLUID m_NoSender;                        // the sender named in receive lines
    IIPC_Client_Event_Receiver* m_pReceiver;
};

}
