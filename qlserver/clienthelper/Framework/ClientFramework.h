// QLClientHelper1::ClientFramework: the lobby client object behind
// IClientFramework. One object shows four faces to the world, in this order:
// the request face (IUIProcessor), the framework itself (IClientFramework),
// the protocol processor that the lobby messaging processor hands every packet
// of a protocol without a processor of its own and every lost connection
// (IProcessor), and the receiver of the index-server link's events; after
// them, the face that its service clients call back through (IClientHost). It
// alone knows every client. From Initialize to Release it owns the lobby
// messaging processor, the index-server link, the service clients and the
// index-server ping jobs; it borrows the user's callbacks and log. No lock of
// its own: its lobby session is deferred, so every network-driven call runs
// inside Update on the thread that pumps it, which is the thread every face
// must be called from.
#pragma once

#include "Common/Array.h"
#include "Common/TessikTypes.h"
#include "Protocol/QLUID.h"
#include "Source/Common/Text/String.h"
#include "Source/Network/Sockets/Address.h"
#include "Utils/ILog.h"

#include "qlserver/clienthelper/AP/AccountRecords.h"
#include "qlserver/clienthelper/Client/IClientHost.h"
#include "qlserver/clienthelper/Client/TimeOutManager.h"
#include "qlserver/clienthelper/ErrorMsg/IErrorMsg.h"
#include "qlserver/clienthelper/Faces/IClientFramework.h"
#include "qlserver/clienthelper/Faces/IClientUI.h"
#include "qlserver/clienthelper/Faces/IUIProcessor.h"
#include "qlserver/clienthelper/Framework/AccountNameCache.h"
#include "qlserver/clienthelper/Framework/FrameworkClients.h"
#include "qlserver/clienthelper/Framework/FrameworkISCandidates.h"
#include "qlserver/clienthelper/Framework/FrameworkParts.h"
#include "qlserver/clienthelper/Framework/ISPingJobs.h"
#include "qlserver/clienthelper/Framework/RequestSerials.h"
#include "qlserver/clienthelper/IS/IIPC_Client.h"
#include "qlserver/clienthelper/IS/ISTester.h"
#include "qlserver/clienthelper/QLIP/IProcessor.h"
#include "qlserver/clienthelper/QLIP/IQLIP.h"

namespace QLClientHelper1
{

class BuddyClient;
class ChatClient;
class GameClient;

class ClientFramework final : public IUIProcessor,
                              public IClientFramework,
                              public QLFC::QLIP::IProcessor,
                              public IIPC_Client_Event_Receiver,
                              public IClientHost
{
public:
    enum
    {
        _DEFAULT_SESSION_ID = 3,
        _DEFAULT_MAX_CONNECTIONS = 100,
        _DEFAULT_TIMEOUT = 60,
        _FIRST_REQUEST_SERIAL = RequestSerials::_FIRST,
        _FRAMEWORK_VERSION = 1,
        _STATUS_HIDDEN = 0x2,
        _PROTO_IS = 3,
        _PROCESS_CALLBACKS_ARGUMENT = 100,
        _LEAST_REQUEST_SERIAL = RequestSerials::_LEAST,
    };

    // Everything empty; parts names where Initialize takes its processor and
    // link from.
    explicit ClientFramework(const FrameworkParts& parts);
    // What Release tears down, for a framework released through another face.
    ~ClientFramework();

    ClientFramework(const ClientFramework&) = delete;
    ClientFramework& operator=(const ClientFramework&) = delete;

    // IUIProcessor: the index-server and account requests, the chat
    // requests, the buddy requests, the match requests, the requests of the
    // news, data and exchange services.
    _dword ConnectIS() override;
    void CloseConnection() override;
    _dword Validate(const _char* userName, const _char* password) override;
    _bool SendClientInfo(_word appA, _word appB, _word subA, _word subB, _word language) override;
    _dword RegisterUserAccount(_dword context, const void* account) override;
    _dword Reserved5() override;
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
    _dword SetHidden(_dword flag) override;
    _dword GetAreaDepth(_dword areaID) override;
    RoomRecord* GetRoomRecord(RoomRecord* result, _dword roomID) override;
    AreaNode* FindArea(_dword areaID) override;
    _dword GetParentAreaID(_dword areaID) override;
    _dword ModifyUserInfo(_dword context, _dword unused, const void* account) override;
    _dword QueryAccountInfo(_dword a, _dword b) override;
    _dword QueryAccountName(_dword context, _dword count, const _dword* ids) override;
    _dword QueryOnlineUserName(_dword context, _dword count, const _dword* ids) override;
    _dword Reserved24(_dword, _dword, _dword, _dword, _dword) override;
    _dword QueryAreaList(_dword ignored, _dword areaID) override;
    _dword QueryRoomList(_dword ignored, _dword areaID, _dword roomTypeMask) override;
    _dword QueryUserList(_dword ignored, _dword roomID, _dword chatServerID) override;
    _dword QueryAllAreaList(_dword ignored) override;
    Tessik::Array<AreaNode*>* GetSubAreas(Tessik::Array<AreaNode*>* result, _dword areaID) override;
    Tessik::Array<RoomRecord>* GetAreaRooms(Tessik::Array<RoomRecord>* result, _dword areaID,
                                            _dword roomTypeMask) override;
    _dword SetGameUserInfo(_dword context, _dword roomID, const UserSettings* settings) override;
    _dword ReloadUserInfo(_dword context, _dword roomID, _dword settingMask, _dword chatServerID,
                          _dword userID) override;
    _dword KickRoomUser(_dword value, _dword roomID, _dword userID) override;
    _dword JoinRoom(_dword context, _dword chatServerID, _dword roomID, _dword unused, const _char* password,
                    _dword makeCurrent) override;
    _dword JoinRoomByName(_dword areaID, const _char* roomName, const _char* secondText, _dword context,
                          _dword makeCurrent) override;
    _dword JoinRoomOnServer(_dword context, _dword areaID, _dword unused, _dword makeCurrent) override;
    _dword CreateRoom(_dword context, _dword areaID, const _char* nickName, const _char* roomName, _dword roomStatus,
                      const _char* password, _dword maxUsers, _dword roomType, _dword makeCurrent) override;
    _dword InviteUserToRoom(_dword roomID, _dword invitee, _dword invitedRoomID, const void* data,
                            _dword length) override;
    _dword AnswerInvitation(_dword roomID, _dword inviter, _dword unused, _dword answer, const void* data,
                            _dword length) override;
    _dword SetRoomInfo(_dword context, _dword roomID, const RoomSettings* settings) override;
    _dword QueryRoomInfo(_dword context, _dword roomID, _dword chatServerID) override;
    _dword QueryUserInfo(_dword context, _dword roomID, _dword chatServerID, _dword userID) override;
    _dword Chat(_dword dataType, _dword roomID, _dword to, const _char* text) override;
    _dword CancelMatch(_dword roomID, _dword unused) override;
    Tessik::Array<RoomInfo>* GetRoomMap() override;
    RoomInfo* FindRoom(_dword roomID) override;
    _dword QueryUserAccountInfo(_dword a, _dword b, _dword c, _dword d, _dword e) override;
    _dword StartGame(_dword value, _dword roomID) override;
    _dword QuitRoom(_dword context, _dword roomID) override;
    _dword LoginBuddyServer(_dword context, _dword unused, _dword initialStatus) override;
    _dword GetBuddyServerID() override;
    _dword Logout() override;
    _dword AddBuddyByName(const _char* accountName) override;
    _dword AddBuddy(_dword context, _dword buddyID, const _char* name) override;
    const void* GetBuddyList() override;
    _dword SendBuddyChat(_dword to, const _char* text) override;
    _dword AddToBlackList(_dword buddyID, _dword context) override;
    _dword RemoveFromBlackList(_dword buddyID, _dword context) override;
    _dword SendDataToUserByName(const _char* accountName, _dword value, const void* data, _dword length) override;
    _dword SendDataToUser(_dword to, _dword value, const void* data, _dword length) override;
    _dword RemoveBuddy(_dword context, _dword buddyID) override;
    _dword ConfigBuddyStatus(_dword mask, _dword status, const void* buffer, _dword length) override;
    _dword InviteBuddyToRoom(_dword roomID, _dword chatServerID, _dword to, _dword roomByte, _dword roomValue,
                             const _char* roomName, const _char* password, const void* data, _dword length) override;
    _dword AnswerBuddyInvitation(_dword roomID, _dword chatServerID, _dword to, _dword answer, const void* data,
                                 _dword length) override;
    _dword QueryNews(_dword context, _dword unused) override;
    _dword SendGuildDataRequest(_dword service, _dword value1, _dword value2, _dword value3, _dword value4,
                                _dword length, const void* payload) override;
    _dword SendVKDataRequest(_dword service, _dword value1, _dword value2, _dword value3, _dword value4,
                             _dword length, const void* payload) override;
    _dword SendGuildData(_dword value1, _dword value2, _dword value3, _dword value4, _dword length,
                         const void* payload) override;
    _dword SendDSPData(_dword value, const void* data, _dword length) override;
    _dword SellItem(const void* item, _dword context) override;
    _dword CancelItem(_dword itemID, _dword context) override;
    _dword QueryPolicy() override;
    _dword GiftItem(const void* entries, _dword count, const _char* receiver, const _char* message,
                    const _char* title) override;
    _dword BuyItem(const void* entries, _dword count, _dword giftTo, const _char* message,
                   const _char* title) override;
    _dword QueryItem(_dword offset, _dword number, const void* filters, _dword count, _dword context) override;
    _dword QueryAllMessages() override;
    _dword QueryMessage(_dword messageID) override;
    _dword DeleteMessage(_dword unused, _dword messageID, _dword unused2, _dword unused3) override;
    _dword WithdrawItem(_dword value1, _dword value2, _dword money, const void* pairs) override;
    _dword QueryProfanity(_dword time) override;
    _dword ChangeServerStatus(_dword payload, _dword status) override;
    _dword LoginInToMMS(_dword payload, const void* gameServerAddress) override;
    _dword SendDispatchRes(_dword answer, _dword gameIDLow, _dword gameIDHigh, _dword matchServerID, _word userCount,
                           const _dword* userIDs, const void* endpoint) override;
    _dword ReportGameResult(_dword gameIDLow, _dword gameIDHigh, _dword matchServerID, _dword count,
                            const void* entries) override;
    _dword ReportGameServerStatus(_dword value1, _dword value2, _dword value3, _dword value4, _dword value5,
                                  const void* gameServerAddress) override;
    _dword ReportPreassignedGame(_dword gameNumber, _dword preassignedNumber, _dword runningNumber, _dword priority,
                                 _dword matchServerID, _dword context) override;
    _dword GetVKDS() override;
    _dword GetGLS(_dword value) override;

    // IClientFramework. Disconnect is shared with the request face.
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
    void GetISList(Tessik::Array<Tessik::Address>* addresses) override { *addresses = m_ISCandidates.Addresses(); }
    void GetAllServers(Tessik::Array<ServerRecord>* servers) override;
    Tessik::Array<ServerRecord*>* GetServersByType(_dword serverType) override;
    ServerRecord* FindServer(const QLFC::QLUID* server) override;
    void SetISListURL(const Tessik::String& url) override;
    void GetISListURL(Tessik::String* url) override;
    void GetISPingList(Tessik::Array<ISPingRecord>* pings) override { *pings = m_ISCandidates.PingRecords(); }
    void GetSessionUserID(_dword* id) override { *id = m_SessionUserID; }
    _bool IsHidden() override { return (m_StatusBits & _STATUS_HIDDEN) != 0; }

    // IProcessor.
    void OnConnectResult(const QLFC::QLUID*, const QLFC::QLIP::ConnectResult*) override {}
    _bool OnReceiveByHandle(_dword, const void*, _dword, _byte, _dword) override { return _false; }
    _bool OnReceive(const QLFC::QLUID* sender, const void* data, _dword length, _byte protoType,
                    _dword protoVersion) override;
    void OnConnectionDeleted(_dword) override {}
    void OnDisconnect(const QLFC::QLUID* server, _dword handle) override;
    _byte GetProcessorType() override { return 0; }

    // IIPC_Client_Event_Receiver.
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

    // IClientHost, the face of the service clients; the user's and session's
    // names, the local QLUID and FindRoom are shared with the faces above.
    _dword NextRequestSerial() override { return m_RequestSerials.Next(); }
    TimeOutManager& GetTimeOutManager() override { return m_TimeOutManager; }
    _dword GetTimeOut() const override { return m_TimeOut; }
    void SetPendingSessionSerial(_dword serial) override { m_PendingSessionSerial = serial; }
    _dword GetPendingSessionSerial() const override { return m_PendingSessionSerial; }
    void SetSessionName(const Tessik::String& name) override { m_SessionName = name; }
    void SetUserName(const Tessik::String& name) override;
    void SetSession(_dword userID, const QLFC::QLUID& user) override;
    _dword GetStatusBits() const override { return m_StatusBits; }
    int GetJoinValue() const override { return m_JoinValue; }
    const Tessik::Array<AccountNameEntry>& GetAccountNames() const override { return m_AccountNames.Entries(); }
    void AddAccountName(const AccountNameEntry& entry) override { m_AccountNames.Add(entry); }
    void RefreshBuddyNames(_dword accountID) override;
    void OnAccountIDResolved(_dword kind, const _char* accountName, _dword accountID) override;
    _bool LookUpAccountNames(_dword context, _dword count, const _dword* ids) override;
    _bool LookUpAccountID(_dword context, const _char* accountName) override;
    _bool LookUpAccountIDWithCallback(const _char* accountName, _dword value, AccountIDCallback callback) override;
    int CurrentISIndex() const override { return m_CurrentISIndex; }
    int CurrentISLatency() override;

    // The account and session clients that Initialize made, as their tests
    // drive them.
    APClient& GetAccountClient() { return *m_Clients.Account(); }
    SPClient& GetSessionClient() { return *m_Clients.Session(); }

private:
    void SetUpLink();
    void DestroyParts();
    // The user's callbacks, or ones that do nothing while there are none;
    // the same for the log.
    IClientUI& UI();
    QLFC::Utils::ILog& Log();

    // The connected index server's QLUID (all zero when none); the link's
    // index-server list, as the connect results hand it on.
    QLFC::QLUID ISQLUID();
    const Tessik::Array<ISEntry>* LinkISEntries();

    // 1 once Initialize made the account client, otherwise the assertion of a
    // disconnect made before it; 1 once Initialize ran, otherwise an error
    // line naming the operation; a request whose service has no client in
    // this framework (an error line and 0).
    _bool RequireInitialized();
    _bool Ready(const _char* operation);
    _dword NoService(const _char* operation, const _char* service);
    // The chat client once Initialize made one; otherwise null after the
    // line of Ready or NoService.
    ChatClient* ChatOrRefuse(const _char* operation);
    // The same for the buddy client.
    BuddyClient* BuddyOrRefuse(const _char* operation);
    // The same for the game client; the report of a kind-4 list's pings
    // to it.
    GameClient* GameOrRefuse(const _char* operation);
    static void OnGamePingResult(void* owner, _dword kind, _dword second, _dword count,
                                 const Tessik::Address* addresses, const int* roundTrips);
    void PingForGameClient(_dword count, const ISEntry* entries);

    // Every client forgets its current server; the first client of a server
    // type.
    void ClearClientServers();

    // Connecting (the failure-reported flag goes, and the link gets a new
    // identity), the ping jobs, their three reports, and the lists' addresses.
    _dword StartISConnect();
    // The identity of the index-server link that is up, TimeOutManager's
    // _NO_LINK while none is; the time-out manager reads it through the
    // second form.
    _dword CurrentISLink();
    static _dword CurrentISLinkOf(void* owner);
    void StartPingJob(_dword mode, const Tessik::Array<Tessik::Address>& addresses, _dword kind, _dword second,
                      ISTester::Callback callback);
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
    _dword m_TimeOut;
    _dword m_LanguageID;
    QLFC::Utils::ILog* m_pLog;
    _bool m_LobbyReady;
    FrameworkISCandidates m_ISCandidates;
    _dword m_StatusWord;
    _dword m_StatusBits;
    int m_JoinValue;
    _dword m_ISListKind;
    _dword m_SessionUserID;
    _bool m_FailureReported;
    _dword m_ISLinkGeneration;  // counted on by every connect; 1 before the first
    IIPC_Client* m_pLink;
    QLFC::QLIP::IQLIP* m_pQLIP;
    IClientUI* m_pUI;
    FrameworkClients m_Clients;
    RequestSerials m_RequestSerials;
    Tessik::String m_LastErrorText;
    _dword m_LastErrorCode;
    AccountNameCache m_AccountNames;
    ClientHelpClass::IErrorMsg* m_pErrorMsg;
    TimeOutManager m_TimeOutManager;
    int m_CurrentISIndex;
    _dword m_MaxConnections;
    Tessik::String m_SessionName;
    SysInfoRecord m_SysInfo;
    _dword m_PendingSessionSerial;
    ISPingJobs m_PingJobs;
};

}
