// QLClientHelper1::ClientFramework: the lobby client object behind
// IClientFramework. One object shows four faces, in this order: the request
// face (IUIProcessor), the framework itself (IClientFramework), the protocol
// processor that the lobby messaging processor hands every packet of a
// protocol without a processor of its own and every lost connection
// (IProcessor), and the receiver of the index-server link's events. From
// Initialize to Release it owns the lobby messaging processor, the
// index-server link, the service clients and the index-server ping jobs; it
// borrows the user's callbacks and log. No lock of its own: its lobby session
// is deferred, so every network-driven call runs inside Update on the thread
// that pumps it, which is the thread every face must be called from.
#pragma once

#include "Common/Array.h"
#include "Common/String.h"
#include "Common/TessikTypes.h"
#include "Network/Address.h"
#include "Protocol/QLUID.h"
#include "Utils/ILog.h"

#include "IClientFramework.h"
#include "IClientUI.h"
#include "IErrorMsg.h"
#include "IIPC_Client.h"
#include "IProcessor.h"
#include "IQLIP.h"
#include "ISTester.h"
#include "IUIProcessor.h"
#include "AccountRecords.h"
#include "TimeOutManager.h"

namespace QLClientHelper1
{

class APClient;
class BaseClient;
class SPClient;

// Where Initialize gets the parts it owns from: the processor, the link and
// the service clients that follow the account and session clients (appended
// in routing order; null for none).
struct FrameworkParts
{
    QLFC::QLIP::IQLIP* (*mCreateProcessor)();
    IIPC_Client* (*mCreateLink)();
    void (*mCreateClients)(Tessik::Array<BaseClient*>& clients);
};

class ClientFramework final : public IUIProcessor,
                              public IClientFramework,
                              public QLFC::QLIP::IProcessor,
                              public IIPC_Client_Event_Receiver
{
public:
    enum
    {
        _DEFAULT_SESSION_ID = 3,
        _DEFAULT_MAX_CONNECTIONS = 100,
        _DEFAULT_TIMEOUT = 60,
        _FIRST_REQUEST_SERIAL = 100,
        _FRAMEWORK_VERSION = 1,
        _STATUS_HIDDEN = 0x2,
        _PROTO_IS = 3,
        _PROCESS_CALLBACKS_ARGUMENT = 100,
        _LEAST_REQUEST_SERIAL = 0x10000,
    };

    // Everything empty; parts names where Initialize takes its processor and
    // link from.
    explicit ClientFramework(const FrameworkParts& parts);
    // What Release tears down, for a framework released through another face.
    ~ClientFramework();

    ClientFramework(const ClientFramework&) = delete;
    ClientFramework& operator=(const ClientFramework&) = delete;

    // IUIProcessor (ClientFrameworkRequests.cpp; ConnectIS in
    // ClientFrameworkISList.cpp).
    _dword ConnectIS() override;
    void CloseConnection() override;
    _dword Validate(const _char* userName, const _char* password) override;
    _bool SendClientInfo(_word appA, _word appB, _word subA, _word subB, _word language) override;
    _dword RegisterUserAccount(_dword context, const void* account) override;
    _dword Reserved5() override { return 0; }
    void Disconnect() override;
    _dword ClearPendingRooms() override;
    _dword ChangePassword(_dword context, const _char* userName, const _char* oldPassword,
                          const _char* newPassword) override;
    _dword ModifyMoney(_dword context, _byte type, _dword value, const _char* description) override;
    _dword QueryISList(_dword kind) override;
    _dword QueryFSList(_dword value) override;
    _dword QueryAvailableVersion(_dword value) override;
    _dword QuerySysInfo(_dword value) override;
    _bool ReportText(const Tessik::String& text) override;

    // IClientFramework (ClientFramework.cpp, queries in
    // ClientFrameworkQueries.cpp, Update and SetAsyncCallback in
    // ClientFrameworkPump.cpp). Disconnect is shared with the request face.
    _bool Initialize(IClientUI* ui, int sessionID, int maxConnections) override;
    void SetUI(IClientUI* ui) override;
    void SetAsyncCallback(_bool immediate) override;
    _bool IsStatusSet() override { return m_StatusWord == 1; }
    IClientUI* GetUI() override { return m_pUI; }
    void SetTimeOut(_dword seconds) override { m_TimeOut = seconds; }
    _bool Release() override;
    _dword GetFrameworkVersion() override { return _FRAMEWORK_VERSION; }
    void GetErrorMsg(Tessik::String* text, _dword code) override;
    void SetLog(QLFC::Utils::ILog* log) override;
    void GetLocalQLUID(QLFC::QLUID* local) override;
    _dword GetLocalID() override;
    void GetUserName(Tessik::String* name) override;
    void GetSessionName(Tessik::String* name) override { *name = m_SessionName; }
    void GetLastErrorText(Tessik::String* text) override { *text = m_LastErrorText; }
    _dword GetSessionID() override;
    IUIProcessor* GetUIProcessor() override { return this; }
    void SetJoinValue(int value) override { m_JoinValue = value; }
    void GetISLocalAddress(Tessik::Address* address) override;
    void GetISRemoteAddress(Tessik::Address* address) override;
    void GetISAnnouncedAddress(Tessik::Address* address) override;
    _bool IsLobbyReady() override { return m_LobbyReady; }
    void Update() override;
    void SetLanguage(_dword language) override;
    _dword GetLanguage() override;
    void SetClientInfo(_word appA, _word appB, _word subA, _word subB, _word language) override;
    void SetISAddress(const Tessik::Address& address) override;
    void SetISList(_dword count, const Tessik::Address* addresses) override;
    void GetISList(Tessik::Array<Tessik::Address>* addresses) override { *addresses = m_ISList; }
    void GetAllServers(Tessik::Array<ServerRecord>* servers) override;
    Tessik::Array<ServerRecord*>* GetServersByType(_dword serverType) override;
    ServerRecord* FindServer(const QLFC::QLUID* server) override;
    void SetISListURL(const Tessik::String& url) override;
    void GetISListURL(Tessik::String* url) override;
    void GetISPingList(Tessik::Array<ISPingRecord>* pings) override { *pings = m_ISPingRecords; }
    void GetSessionUserID(_dword* id) override { *id = m_SessionUserID; }
    _bool IsHidden() override { return (m_StatusBits & _STATUS_HIDDEN) != 0; }

    // IProcessor (ClientFrameworkPackets.cpp).
    void OnConnectResult(const QLFC::QLUID*, const QLFC::QLIP::ConnectResult*) override {}
    _bool OnReceiveByHandle(_dword, const void*, _dword, _byte, _dword) override { return _false; }
    _bool OnReceive(const QLFC::QLUID* sender, const void* data, _dword length, _byte protoType,
                    _dword protoVersion) override;
    void OnConnectionDeleted(_dword) override {}
    void OnDisconnect(const QLFC::QLUID* server, _dword handle) override;
    _byte GetProcessorType() override { return 0; }

    // IIPC_Client_Event_Receiver (ClientFrameworkLinkEvents.cpp; the
    // index-server lists in ClientFrameworkISList.cpp).
    void OnServerListChanged(_dword kind, _dword count, const ServerRecord* records) override;
    void OnSendPacketResult(_dword result, QLFC::QLUID local, QLFC::QLUID target, _dword protoType,
                            _dword value) override;
    void OnConnectISResult(_bool ok, const QLFC::QLUID* server, _dword code, const _char* description) override;
    void OnRecvISList(_dword kind, _dword zero, _dword count, const ISEntry* entries) override;
    void OnRecvFSList(_dword context, _dword total, const Tessik::Array<FSEntry>* servers) override;
    void OnRecvServerData(const QLFC::QLUID* sender, const QLFC::QLUID* receiver, _dword protoType,
                          _dword protoVersion, const void* data, _dword length) override;
    void OnBroadcastMessage(const _char* text) override;
    void OnRecvSysInfo(_dword context, const SysInfoRecord* record) override;
    void OnRecvAvailableVersion(_dword context, const Tessik::Array<_dword>* versions) override;

    // For the service clients: the next request serial of a timed request
    // (from the cryptographic random source, never below
    // _LEAST_REQUEST_SERIAL, so that it is neither guessed nor mistaken for
    // a context of fixed meaning; counted on from 100 when the source
    // fails), the time-out manager and the request time-out in seconds.
    _dword NextRequestSerial();
    TimeOutManager& GetTimeOutManager() { return m_TimeOutManager; }
    _dword GetTimeOut() const { return m_TimeOut; }

    // For the account and session clients (ClientFrameworkAccount.cpp): the
    // account and session clients (Initialize made them); the serial of the login whose
    // session answer is awaited; the session's name, and once the session
    // is up its user id and the user's lobby identity, which becomes the
    // processor's local QLUID; the account-name cache, to which an entry
    // with a name and a new account id is added.
    APClient& GetAccountClient() { return *m_pAPClient; }
    SPClient& GetSessionClient() { return *m_pSPClient; }
    void SetPendingSessionSerial(_dword serial) { m_PendingSessionSerial = serial; }
    _dword GetPendingSessionSerial() const { return m_PendingSessionSerial; }
    void SetSessionName(const Tessik::String& name) { m_SessionName = name; }
    void SetSession(_dword userID, const QLFC::QLUID& user);
    void AddAccountName(const AccountNameEntry& entry);
    const Tessik::Array<AccountNameEntry>& GetAccountNames() const { return m_AccountNames; }

private:
    // ClientFramework.cpp.
    void CreateClients();
    void SetUpLink();
    void AddDefaultISAddresses();
    void DestroyParts();
    // The user's callbacks, or ones that do nothing while there are none;
    // the same for the log.
    IClientUI& UI();
    QLFC::Utils::ILog& Log();

    // ClientFrameworkQueries.cpp: the connected index server's QLUID (all
    // zero when none); the link's index-server list, as the connect results
    // hand it on.
    QLFC::QLUID ISQLUID();
    const Tessik::Array<ISEntry>* LinkISEntries();

    // ClientFrameworkRequests.cpp: 1 once Initialize ran, otherwise the
    // assertion of a disconnect made before it; a request whose service has
    // no client in this framework (an error line and 0).
    _bool RequireInitialized();
    _dword NoService(const _char* operation, _dword protoType);

    // ClientFrameworkPackets.cpp and ClientFrameworkLinkEvents.cpp: every
    // client forgets its current server; the first client of a server type.
    void ClearClientServers();
    BaseClient* ClientOfServerType(_dword serverType);

    // ClientFrameworkISList.cpp: connecting (the failure-reported flag goes),
    // the ping jobs, their three reports, and the lists' addresses.
    _dword StartISConnect();
    void StartPingJob(_dword mode, const Tessik::Array<Tessik::Address>& addresses, _dword kind, _dword second,
                      ISTester::Callback callback);
    void FreeFinishedPingJobs();
    void FreeAllPingJobs();
    static void OnISPingResult(void* owner, _dword kind, _dword second, _dword count,
                               const Tessik::Address* addresses, const int* roundTrips);
    void ChooseIS(_dword second, _dword count, const Tessik::Address* addresses, const int* roundTrips);
    void ReportNoIS(const Tessik::Array<ISEntry>* servers);
    static void OnKindTwoPingResult(void* owner, _dword kind, _dword second, _dword count,
                                    const Tessik::Address* addresses, const int* roundTrips);
    void StayOrMove(_dword count, const Tessik::Address* addresses, const int* roundTrips);
    static void OnListPingResult(void* owner, _dword kind, _dword second, _dword count,
                                 const Tessik::Address* addresses, const int* roundTrips);
    void ReportListPings(_dword count, const Tessik::Address* addresses, const int* roundTrips);
    void NoteCurrentIS(_dword count, const ISEntry* entries);
    static void CollectAddresses(_dword count, const ISEntry* entries, Tessik::Array<Tessik::Address>& addresses);

    FrameworkParts m_Parts;
    _bool m_Initialized;
    int m_SessionID;
    Tessik::Array<ISPingRecord> m_ISPingRecords;
    _dword m_TimeOut;
    _dword m_LanguageID;
    QLFC::Utils::ILog* m_pLog;
    _bool m_LobbyReady;
    Tessik::Address m_FixedISAddress;
    Tessik::Array<Tessik::Address> m_ISList;
    _dword m_StatusWord;
    _dword m_StatusBits;
    int m_JoinValue;
    _dword m_ISListKind;
    _dword m_SessionUserID;
    _bool m_FailureReported;
    IIPC_Client* m_pLink;
    QLFC::QLIP::IQLIP* m_pQLIP;
    APClient* m_pAPClient;
    IClientUI* m_pUI;
    SPClient* m_pSPClient;
    Tessik::Array<BaseClient*> m_Clients;
    _dword m_RequestSerial;
    Tessik::String m_LastErrorText;
    _dword m_LastErrorCode;
    Tessik::Array<AccountNameEntry> m_AccountNames;
    ClientHelpClass::IErrorMsg* m_pErrorMsg;
    TimeOutManager m_TimeOutManager;
    int m_CurrentISIndex;
    _dword m_MaxConnections;
    Tessik::String m_SessionName;
    SysInfoRecord m_SysInfo;
    _dword m_PendingSessionSerial;
    Tessik::Array<ISTester*> m_PingJobs;
};

}
