// QLClientHelper1::IUIProcessor: the request face of the lobby client
// framework (IClientFramework::GetUIProcessor). Every operation runs on the
// thread that pumps the framework; answers come back through IClientUI.
// Called by slot: the order and the argument words of every operation are a
// binary contract (a 64-bit game id travels as two words, low first). Before
// Initialize every operation but CloseConnection and Disconnect (which
// assert) writes an error line and returns 0, null or an empty value; an
// operation of a service that this framework has no client for does the
// same. Records, texts and arrays handed in are read during the call only;
// pointers handed out stay valid until the next call that changes what they
// show. The chat service's records travel by pointer: the chat client's
// headers lay them out.
#pragma once

#include "Common/Array.h"
#include "Common/TessikTypes.h"
#include "Source/Common/Text/String.h"

namespace QLClientHelper1
{

struct AreaNode;
struct RoomInfo;
struct RoomRecord;
struct RoomSettings;
struct UserSettings;

class IUIProcessor
{
public:
    // 0: choose an index server and connect; 1, or the link's connect result
    // when a fixed address is set.
    virtual _dword ConnectIS() = 0;
    // 1: disconnect from the index server.
    virtual void CloseConnection() = 0;
    // 2: log the account in (the account service answers; the session
    // service reports the session); 1.
    virtual _dword Validate(const _char* userName, const _char* password) = 0;
    // 3: the client information, sent now; the link's send result.
    virtual _bool SendClientInfo(_word appA, _word appB, _word subA, _word subB, _word language) = 0;
    // 4: register an account (AccountRecord of the account service); 1.
    virtual _dword RegisterUserAccount(_dword context, const void* account) = 0;
    // 5: kept for callers by slot; 0.
    virtual _dword Reserved5() = 0;
    // 6: as CloseConnection.
    virtual void Disconnect() = 0;
    // 7: forget the chat rooms asked for and not yet joined or created.
    virtual _dword ClearPendingRooms() = 0;
    // 8, 9: account changes; 1.
    virtual _dword ChangePassword(_dword context, const _char* userName, const _char* oldPassword,
                                  const _char* newPassword) = 0;
    virtual _dword ModifyMoney(_dword context, _byte type, _dword value, const _char* description) = 0;
    // 10 to 14: requests to the index server; 1, ReportText the send result.
    virtual _dword QueryISList(_dword kind) = 0;
    virtual _dword QueryFSList(_dword value) = 0;
    virtual _dword QueryAvailableVersion(_dword value) = 0;
    virtual _dword QuerySysInfo(_dword value) = 0;
    virtual _bool ReportText(const Tessik::String& text) = 0;
    // 15: hidden or not, in the framework, every joined chat room and the
    // buddy status; the buddy service's result.
    virtual _dword SetHidden(_dword flag) = 0;
    // 16 to 19: the chat area tree and its room lists as last received.
    // The slots that hand out a value take the caller's uninitialised place
    // for it as their first argument, build the value there and return that
    // address (how the other compiler returns a record by value; ours would
    // swap the place and the object); the caller destroys the value.
    virtual _dword GetAreaDepth(_dword areaID) = 0;
    virtual RoomRecord* GetRoomRecord(RoomRecord* result, _dword roomID) = 0;
    virtual AreaNode* FindArea(_dword areaID) = 0;
    virtual _dword GetParentAreaID(_dword areaID) = 0;
    // 20 to 23: account and session queries; 1 or the client's result.
    virtual _dword ModifyUserInfo(_dword context, _dword unused, const void* account) = 0;
    virtual _dword QueryAccountInfo(_dword a, _dword b) = 0;
    virtual _dword QueryAccountName(_dword context, _dword count, const _dword* ids) = 0;
    virtual _dword QueryOnlineUserName(_dword context, _dword count, const _dword* ids) = 0;
    // 24: kept for callers by slot; 0.
    virtual _dword Reserved24(_dword, _dword, _dword, _dword, _dword) = 0;
    // 25 to 30: chat lists.
    virtual _dword QueryAreaList(_dword ignored, _dword areaID) = 0;
    virtual _dword QueryRoomList(_dword ignored, _dword areaID, _dword roomTypeMask) = 0;
    virtual _dword QueryUserList(_dword ignored, _dword roomID, _dword chatServerID) = 0;
    virtual _dword QueryAllAreaList(_dword ignored) = 0;
    virtual Tessik::Array<AreaNode*>* GetSubAreas(Tessik::Array<AreaNode*>* result, _dword areaID) = 0;
    virtual Tessik::Array<RoomRecord>* GetAreaRooms(Tessik::Array<RoomRecord>* result, _dword areaID,
                                                    _dword roomTypeMask) = 0;
    // 31 to 43: chat rooms and their traffic.
    virtual _dword SetGameUserInfo(_dword context, _dword roomID, const UserSettings* settings) = 0;
    virtual _dword ReloadUserInfo(_dword context, _dword roomID, _dword settingMask, _dword chatServerID,
                                  _dword userID) = 0;
    virtual _dword KickRoomUser(_dword value, _dword roomID, _dword userID) = 0;
    virtual _dword JoinRoom(_dword context, _dword chatServerID, _dword roomID, _dword unused, const _char* password,
                            _dword makeCurrent) = 0;
    virtual _dword JoinRoomByName(_dword areaID, const _char* roomName, const _char* secondText, _dword context,
                                  _dword makeCurrent) = 0;
    virtual _dword JoinRoomOnServer(_dword context, _dword areaID, _dword unused, _dword makeCurrent) = 0;
    virtual _dword CreateRoom(_dword context, _dword areaID, const _char* nickName, const _char* roomName,
                              _dword roomStatus, const _char* password, _dword maxUsers, _dword roomType,
                              _dword makeCurrent) = 0;
    virtual _dword InviteUserToRoom(_dword roomID, _dword invitee, _dword invitedRoomID, const void* data,
                                    _dword length) = 0;
    virtual _dword AnswerInvitation(_dword roomID, _dword inviter, _dword unused, _dword answer, const void* data,
                                    _dword length) = 0;
    virtual _dword SetRoomInfo(_dword context, _dword roomID, const RoomSettings* settings) = 0;
    virtual _dword QueryRoomInfo(_dword context, _dword roomID, _dword chatServerID) = 0;
    virtual _dword QueryUserInfo(_dword context, _dword roomID, _dword chatServerID, _dword userID) = 0;
    virtual _dword Chat(_dword dataType, _dword roomID, _dword to, const _char* text) = 0;
    // 44: the match service.
    virtual _dword CancelMatch(_dword roomID, _dword unused) = 0;
    // 45 to 49: joined rooms.
    virtual Tessik::Array<RoomInfo>* GetRoomMap() = 0;
    virtual RoomInfo* FindRoom(_dword roomID) = 0;
    virtual _dword QueryUserAccountInfo(_dword a, _dword b, _dword c, _dword d, _dword e) = 0;
    virtual _dword StartGame(_dword value, _dword roomID) = 0;
    virtual _dword QuitRoom(_dword context, _dword roomID) = 0;
    // 50 to 64: the buddy service.
    virtual _dword LoginBuddyServer(_dword context, _dword unused, _dword initialStatus) = 0;
    virtual _dword GetBuddyServerID() = 0;
    virtual _dword Logout() = 0;
    virtual _dword AddBuddyByName(const _char* accountName) = 0;
    virtual _dword AddBuddy(_dword context, _dword buddyID, const _char* name) = 0;
    virtual const void* GetBuddyList() = 0;
    virtual _dword SendBuddyChat(_dword to, const _char* text) = 0;
    virtual _dword AddToBlackList(_dword buddyID, _dword context) = 0;
    virtual _dword RemoveFromBlackList(_dword buddyID, _dword context) = 0;
    virtual _dword SendDataToUserByName(const _char* accountName, _dword value, const void* data, _dword length) = 0;
    virtual _dword SendDataToUser(_dword to, _dword value, const void* data, _dword length) = 0;
    virtual _dword RemoveBuddy(_dword context, _dword buddyID) = 0;
    virtual _dword ConfigBuddyStatus(_dword mask, _dword status, const void* buffer, _dword length) = 0;
    virtual _dword InviteBuddyToRoom(_dword roomID, _dword chatServerID, _dword to, _dword roomByte, _dword roomValue,
                                     const _char* roomName, const _char* password, const void* data,
                                     _dword length) = 0;
    virtual _dword AnswerBuddyInvitation(_dword roomID, _dword chatServerID, _dword to, _dword answer,
                                         const void* data, _dword length) = 0;
    // 65: the news service.
    virtual _dword QueryNews(_dword context, _dword unused) = 0;
    // 66 to 69: guild and game data.
    virtual _dword SendGuildDataRequest(_dword service, _dword value1, _dword value2, _dword value3, _dword value4,
                                        _dword length, const void* payload) = 0;
    virtual _dword SendVKDataRequest(_dword service, _dword value1, _dword value2, _dword value3, _dword value4,
                                     _dword length, const void* payload) = 0;
    virtual _dword SendGuildData(_dword value1, _dword value2, _dword value3, _dword value4, _dword length,
                                 const void* payload) = 0;
    virtual _dword SendDSPData(_dword value, const void* data, _dword length) = 0;
    // 70 to 79: the item exchange and messages.
    virtual _dword SellItem(const void* item, _dword context) = 0;
    virtual _dword CancelItem(_dword itemID, _dword context) = 0;
    virtual _dword QueryPolicy() = 0;
    virtual _dword GiftItem(const void* entries, _dword count, const _char* receiver, const _char* message,
                            const _char* title) = 0;
    virtual _dword BuyItem(const void* entries, _dword count, _dword giftTo, const _char* message,
                           const _char* title) = 0;
    virtual _dword QueryItem(_dword offset, _dword number, const void* filters, _dword count, _dword context) = 0;
    virtual _dword QueryAllMessages() = 0;
    virtual _dword QueryMessage(_dword messageID) = 0;
    virtual _dword DeleteMessage(_dword unused, _dword messageID, _dword unused2, _dword unused3) = 0;
    virtual _dword WithdrawItem(_dword value1, _dword value2, _dword money, const void* pairs) = 0;
    // 80: the chat service's word lists.
    virtual _dword QueryProfanity(_dword time) = 0;
    // 81 to 86: matches and game servers.
    virtual _dword ChangeServerStatus(_dword payload, _dword status) = 0;
    virtual _dword LoginInToMMS(_dword payload, const void* gameServerAddress) = 0;
    virtual _dword SendDispatchRes(_dword answer, _dword gameIDLow, _dword gameIDHigh, _dword matchServerID,
                                   _word userCount, const _dword* userIDs, const void* endpoint) = 0;
    virtual _dword ReportGameResult(_dword gameIDLow, _dword gameIDHigh, _dword matchServerID, _dword count,
                                    const void* entries) = 0;
    virtual _dword ReportGameServerStatus(_dword value1, _dword value2, _dword value3, _dword value4, _dword value5,
                                          const void* gameServerAddress) = 0;
    virtual _dword ReportPreassignedGame(_dword gameNumber, _dword preassignedNumber, _dword runningNumber,
                                         _dword priority, _dword matchServerID, _dword context) = 0;
    // 87, 88: the directory's data servers.
    virtual _dword GetVKDS() = 0;
    virtual _dword GetGLS(_dword value) = 0;

protected:
    ~IUIProcessor() {}
};

}
