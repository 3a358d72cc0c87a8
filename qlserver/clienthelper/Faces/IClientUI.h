// QLClientHelper1::IClientUI: the callbacks through which the lobby client
// framework reports answers, pushed notices, index-server events and
// time-outs to its user. The framework calls them by slot: the order and the
// number of 32-bit argument words of every operation are a binary contract
// (a QLUID by value takes five words). Every call comes on the thread that
// pumps the framework; what a call hands over lives only for the call, so a
// user copies what it keeps. Every operation does nothing until a user
// overrides it: a user with no overrides is a valid one. A user must not
// release the framework from inside a call. Records of services whose clients
// come later travel as pointers here.
#pragma once

#include "Common/Array.h"
#include "Common/TessikTypes.h"
#include "Protocol/QLUID.h"

#include "qlserver/clienthelper/IS/IPCRecords.h"

namespace QLClientHelper1
{

class IUIProcessor;

class IClientUI
{
public:
    // 0 to 4: the session and the account.
    virtual _dword OnReserved0(_dword) { return 0; }
    virtual void OnBroadcastMessage(const _char* /*text*/) {}
    // The login's session answer (105000 when the session is up).
    virtual void OnCreateSessionResult(_dword /*result*/) {}
    virtual void OnReserved3(_dword, _dword, _dword, _dword) {}
    virtual void OnReserved4(_dword, _dword, _dword, _dword, _dword, _dword) {}
    // 5 to 9: account answers.
    virtual void OnUserAccountIDRecv(_dword /*context*/, _dword /*accountID*/, const _char* /*accountName*/) {}
    virtual void OnOnlineUserNameRecv(_dword /*context*/, const void* /*names*/) {}
    virtual void OnAccountNameRecv(_dword /*context*/, const void* /*names*/) {}
    virtual void OnModifyMoneyRes(_dword /*context*/, _dword /*result*/, _dword /*type*/, _dword /*amount*/) {}
    virtual void OnRegisterRes(_dword /*context*/, const void* /*record*/) {}
    // 10: the index-server login (connected is the server-list event's kind),
    // or a failed or lost index-server connection (connected 0).
    virtual void OnConnectISResult(_dword /*connected*/, QLFC::QLUID /*server*/, _dword /*code*/, const _char* /*description*/,
                                   const Tessik::Array<ISEntry>* /*servers*/) {}
    // 11 to 17: index-server lists, file servers, versions, servers, statistics.
    virtual void OnISPingResult(IUIProcessor* /*processor*/, _dword /*zero*/, const Tessik::Array<ISPingRecord>* /*pings*/) {}
    virtual void OnNewISList(const ISEntry* /*entries*/, _dword /*count*/) {}
    virtual void OnRecvFSList(_dword /*context*/, const Tessik::Array<FSEntry>* /*servers*/) {}
    virtual void OnRecvAvailableVersion(_dword /*context*/, const Tessik::Array<_dword>* /*versions*/) {}
    virtual void OnServerListChanged(_dword /*kind*/, const ServerRecord* /*record*/, _dword /*serverType*/, _dword /*version*/) {}
    virtual void OnReserved16(_dword, _dword) {}
    virtual void OnRecvSysInfo(_dword /*context*/, const SysInfoRecord* /*record*/) {}
    // 18 to 38: chat areas, rooms and room traffic.
    virtual void OnAllAreaRecv(const void* /*root*/, _dword /*context*/) {}
    virtual void OnGetAreaListResult(_dword /*zero*/, const void* /*areas*/, _dword /*areaID*/) {}
    virtual void OnGetRoomListResult(_dword /*zero*/, _dword /*areaID*/, _dword /*roomCount*/, const void* /*rooms*/,
                                     _dword /*roomType*/) {}
    virtual void OnUserListRecv(_dword /*roomID*/, _dword /*zero*/, _dword /*syncType*/, const void* /*users*/) {}
    virtual void OnCreateRoomResult(_dword /*context*/, _dword /*result*/, const void* /*room*/) {}
    virtual void OnJoinRoomResult(_dword /*context*/, _dword /*result*/, const void* /*room*/) {}
    virtual void OnChat(_dword /*dataType*/, _dword /*roomID*/, _dword /*zero*/, _dword /*to*/, _dword /*from*/, const _char* /*text*/) {}
    virtual void OnRecvData(_dword /*dataType*/, _dword /*roomID*/, _dword /*senderServerID*/, _dword /*to*/, _dword /*from*/,
                            const void* /*data*/, _dword /*length*/) {}
    virtual void OnRecvMsgRes(_dword /*result*/, _dword /*dataType*/, _dword /*roomID*/, _dword /*to*/) {}
    virtual void OnInvitedToRoom(_dword /*roomID*/, _dword /*senderServerID*/, _dword /*from*/, const _char* /*roomName*/,
                                 _dword /*invitedRoomID*/, _dword /*chatServerID*/, _dword /*passwordFlag*/,
                                 const _char* /*password*/, _dword /*roomType*/, const void* /*data*/, _dword /*length*/) {}
    virtual void OnInviteUserReturn(_dword /*roomID*/, _dword /*senderServerID*/, _dword /*from*/, _dword /*answer*/,
                                    _dword /*answerRoomID*/, _dword /*zero*/, const void* /*data*/, _dword /*length*/) {}
    virtual void OnQuitRoom(_dword /*context*/, _dword /*result*/, _dword /*roomID*/, const void* /*room*/) {}
    virtual void OnSetRoomInfoResult(_dword /*context*/, _dword /*result*/, _dword /*roomID*/, _dword /*zero*/) {}
    virtual void OnRecvSetRoomInfo(_dword /*roomID*/, _dword /*zero*/, const void* /*settings*/) {}
    virtual void OnUserInfoRecv(_dword /*context*/, _dword /*result*/, _dword /*roomID*/, _dword /*zero*/, const void* /*info*/,
                                const void* /*buffer*/, _dword /*length*/) {}
    virtual void OnRoomInfoRecv(_dword /*context*/, _dword /*result*/, _dword /*roomID*/, _dword /*senderServerID*/,
                                const void* /*room*/, const void* /*buffer*/, _dword /*length*/) {}
    virtual void OnSetUserInfoResult(_dword /*context*/, _dword /*result*/, _dword /*roomID*/, _dword /*zero*/) {}
    virtual void OnUserInfoChanged(_dword /*roomID*/, _dword /*zero*/, _dword /*userID*/, const void* /*settings*/) {}
    virtual void OnStartGameCmdResult(_dword /*context*/, _dword /*result*/, _dword /*roomID*/, _dword /*zero*/) {}
    virtual void OnRecvStartGame(_dword /*roomID*/, _dword /*zero*/, const void* /*command*/) {}
    virtual void OnRecvRoomCmd10(_dword /*roomID*/, const void* /*leaderBoard*/) {}
    // 39 to 46: matches.
    virtual void OnStartMatch(_dword /*roomID*/, _dword /*chatServerID*/, _dword /*senderServerID*/) {}
    virtual void OnReportGameResult(_dword /*gameIDLow*/, _dword /*gameIDHigh*/, _dword /*result*/) {}
    virtual void OnCancelMatchResult(_dword /*result*/, _dword /*roomID*/, _dword /*senderServerID*/) {}
    virtual void OnInterestUser(_dword /*senderServerID*/, _dword /*roomID*/, _dword /*interest*/) {}
    virtual void OnKillUserResult(_dword /*context*/, _dword /*result*/, _dword /*roomID*/, _dword /*zero*/) {}
    virtual void OnRecvKillUser(_dword /*roomID*/, _dword /*zero*/, _dword /*zero2*/, const void* /*room*/) {}
    virtual void OnStartGame(_dword /*result*/, _dword /*roomID*/, _dword /*chatServerID*/, _dword /*senderServerID*/,
                             _dword /*gameIDLow*/, _dword /*gameIDHigh*/, _dword /*token*/, const void* /*endpoint*/) {}
    virtual void OnUpdateMatchStatus(_dword /*waiting*/, _dword /*roomID*/, _dword /*chatServerID*/, _dword /*senderServerID*/) {}
    virtual void OnReserved47(_dword, _dword, _dword) {}
    // 48 to 56: buddies.
    virtual void OnRemoveBuddyRes(_dword /*context*/, _dword /*result*/, _dword /*buddyID*/, _dword /*zero*/) {}
    virtual void OnAddBuddyRes(_dword /*context*/, _dword /*result*/, _dword /*buddyID*/, _dword /*zero*/) {}
    virtual void OnBuddyListRecv(_dword /*syncType*/, _dword /*total*/, const void* /*buddies*/) {}
    virtual void OnBuddyStateNotice(_dword /*buddyID*/, _dword /*changeMask*/, _dword /*statusFlags*/, const void* /*buffer*/,
                                    _dword /*length*/) {}
    virtual void OnConfigureRes(_dword /*context*/, _dword /*result*/) {}
    virtual void OnLoginServerRes(_dword /*context*/, _dword /*result*/, _dword /*serverID*/) {}
    virtual void OnBuddyInviteToRoom(_dword /*roomID*/, _dword /*chatServerID*/, _dword /*from*/, _dword /*roomValue*/,
                                     const _char* /*roomName*/, _dword /*roomByte*/, const _char* /*password*/,
                                     const void* /*data*/, _dword /*length*/) {}
    virtual void OnBuddyInviteAnswer(_dword /*roomID*/, _dword /*chatServerID*/, _dword /*from*/, _dword /*answer*/,
                                     const void* /*data*/, _dword /*length*/) {}
    virtual void OnBuddyChat(_dword /*from*/, const _char* /*text*/) {}
    virtual void OnReserved57(_dword, _dword, _dword) {}
    // 58 to 63: account changes, relay failures, user data.
    virtual void OnModifyUserInfoRes(_dword /*context*/, _dword /*count*/, const _dword* /*codes*/) {}
    virtual void OnModifyPasswordRes(_dword /*context*/, _dword /*count*/, const _dword* /*codes*/) {}
    // A relay that the index server could not deliver.
    virtual void OnSendPacketError(_dword /*result*/, _dword /*protoType*/, _dword /*value*/) {}
    virtual void OnReserved61(_dword, _dword) {}
    virtual void OnSendDataToUserRes(_dword /*result*/, _dword /*userID*/) {}
    virtual void OnSendDataToUserReq(_dword /*from*/, _dword /*value*/, const void* /*data*/, _dword /*length*/) {}
    // 64 to 69: news, game servers, game data.
    virtual void OnQueryNewsRecv(_dword /*context*/, _dword /*result*/, _dword /*languageID*/, const _char* /*first*/,
                                 const _char* /*second*/, const _char* /*third*/, const void* /*rest*/, _dword /*count*/,
                                 const void* /*date*/) {}
    virtual void OnGameServerLoginRes(_dword /*result*/, _dword /*senderServerID*/) {}
    virtual void OnDispatchGame(const void* /*gameID*/, _dword /*senderServerID*/, _dword /*ownerID*/, const void* /*data*/,
                                _dword /*length*/, const void* /*users*/) {}
    virtual void OnPreassignGame(_dword /*gameNumber*/, _dword /*senderServerID*/, _dword /*value*/) {}
    virtual void OnDataResponse(_dword /*result*/, _dword /*service*/, _dword /*value1*/, _dword /*value2*/, _dword /*value3*/,
                                _dword /*value4*/, _dword /*length*/, const void* /*payload*/) {}
    virtual void OnGLSDataResponse(_dword /*result*/, _dword /*service*/, _dword /*value1*/, _dword /*value2*/, _dword /*value3*/,
                                   _dword /*value4*/, _dword /*length*/, const void* /*payload*/) {}
    // 70 to 82: item exchange, messages, word lists, data servers.
    virtual void OnSellRes(_dword /*result*/, _dword /*value*/, _dword /*context*/) {}
    virtual void OnBuyRes(_dword /*result*/, const Tessik::Array<_dword>* /*failedIDs*/) {}
    virtual void OnQueryItemRes(_dword /*number*/, _dword /*value*/, const void* /*items*/, _dword /*context*/) {}
    virtual void OnQueryPolicyRes(_dword /*policy1*/, _dword /*policy2*/) {}
    virtual void OnCancelItemRes(_dword /*result*/, _dword /*itemID*/) {}
    virtual void OnSyncMessage(const void* /*headers*/) {}
    virtual void OnQueryMsgRes(_dword /*messageID*/, _dword /*messageType*/, _dword /*value1*/, _dword /*value2*/,
                               const _char* /*sender*/, const _char* /*second*/, const _char* /*title*/, const _char* /*fourth*/,
                               _dword /*value*/, const void* /*items*/) {}
    virtual void OnDeleteMessageRes(_dword /*result*/, _dword /*messageID*/, _dword /*one*/) {}
    virtual void OnWithdrawItemRes(_dword /*money*/, const void* /*first*/, const void* /*second*/) {}
    virtual void OnQueryBanWordRes(_dword /*listKind*/, _dword /*time*/, _dword /*flag*/, const void* /*words*/) {}
    virtual void OnReserved80(_dword, _dword, _dword, _dword) {}
    virtual void OnGetVKDSResult(_dword /*result*/, const QLFC::QLUID* /*server*/) {}
    virtual void OnGetGLSResult(_dword /*found*/, const QLFC::QLUID* /*server*/) {}

protected:
    ~IClientUI() {}
};

}
