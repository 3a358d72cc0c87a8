// QLClientHelper1::ChatClient: the client of the chat service (protocol
// "CP", server type "MCS"; the rooms live on chat servers, "CS"). It keeps
// the lobby's area tree with the rooms listed in each area, the rooms the
// user has joined with their members, and the create and join requests that
// wait for their answers. A request that travels with a context of ours
// carries an opaque handle of the pending table (from the cryptographic
// random source), which the server only echoes: an answer whose handle is
// not pending is a late or withdrawn one. Runs on the thread that pumps the
// framework; no lock.
#pragma once

#include "Common/Array.h"
#include "Common/TessikTypes.h"
#include "Protocol/QLUID.h"
#include "Source/Common/Text/String.h"

#include "qlserver/clienthelper/CP/ChatMessages.h"
#include "qlserver/clienthelper/CP/ChatTypes.h"
#include "qlserver/clienthelper/Client/BaseClient.h"

namespace QLClientHelper1
{

// The chat client's own operations, in slot order.
class IChatClient
{
public:
    // 0 to 3: the list queries; the first argument is not used.
    virtual _dword QueryAreaList(_dword ignored, _dword areaID) = 0;
    virtual _dword QueryRoomList(_dword ignored, _dword areaID, _dword roomTypeMask) = 0;
    virtual _dword QueryAllAreaList(_dword ignored) = 0;
    virtual _dword QueryUserList(_dword ignored, _dword roomID, _dword chatServerID) = 0;
    // 4: kept for callers by slot; 0.
    virtual _dword Reserved4(_dword, _dword, _dword, _dword, _dword) = 0;

protected:
    ~IChatClient() {}
};

class ChatClient final : public IChatClient, public BaseClient
{
public:
    enum
    {
        _PROTO_TYPE = 6,
        _PROTO_VERSION = 1,
        _SERVER_TYPE = 0x20,
        _CHAT_SERVER_TYPE = 0x40,
        _ROOT_AREA = 1,
        _SERVER_ROOM_TYPE = 16,
        _RESULT_CREATED = 106000,
        _RESULT_JOINED = 106010,
        _RESULT_SERVER_LOST = 106051,
        _RESULT_DATA_SENT = 106020,
        _RESULT_NO_MATCH_SERVER = 107250,
        _MATCH_SERVER_TYPE = 0x8000,
        _MAX_CHAT_CHARACTERS = 32766,
        _INVITATION_DATA = 512,
    };

    // The tree holds only its root; nothing is joined or pending.
    ChatClient();
    // Frees the tree, the pending records and the joined rooms.
    ~ChatClient();

    _dword GetProtoType() override { return _PROTO_TYPE; }
    _dword GetProtoVersion() override { return _PROTO_VERSION; }
    _dword GetServerType() override { return _SERVER_TYPE; }
    // A chat server that goes down takes its joined rooms with it.
    void OnServerStatusChanged(_dword kind, const ServerRecord* record) override;
    // Every chat answer and notice, each checked against its length.
    void OnReceive(const QLFC::QLUID* sender, const void* data, _dword length) override;

    _dword QueryAreaList(_dword ignored, _dword areaID) override;
    _dword QueryRoomList(_dword ignored, _dword areaID, _dword roomTypeMask) override;
    _dword QueryAllAreaList(_dword ignored) override;
    _dword QueryUserList(_dword ignored, _dword roomID, _dword chatServerID) override;
    _dword Reserved4(_dword, _dword, _dword, _dword, _dword) override { return 0; }

    // Rooms. Texts may be null (empty); a password fills its 16-character
    // field. CreateRoom is timed: its time-out reaches OnCreateRoomResult
    // with the caller's context. makeCurrent makes the request the one that
    // ClearPendingRooms withdraws.
    void CreateRoom(_dword context, _dword areaID, const _char* nickName, const _char* roomName, _dword roomStatus,
                    const _char* password, _word maxUsers, _dword roomType, _bool makeCurrent);
    void JoinRoom(_dword areaID, _dword roomID, _dword chatServerID, const _char* password, _dword context,
                  _dword joinMode, _bool makeCurrent);
    _bool JoinRoomByName(_dword areaID, const _char* roomName, const _char* secondText, _dword context,
                         _bool makeCurrent);
    // A joined room only; 0 with an error line otherwise.
    _bool QuitRoom(_dword roomID, _dword context);
    // Withdraws (and frees) the current pending join and create; 1.
    _dword ClearPendingRooms();
    // The time-out of a create: the pending create of handle is freed and
    // the user hears of the time-out with the caller's context and the room
    // as request (length bytes) asked for it; nothing when it is not
    // pending (withdrawn).
    static void ReportTimedOutCreate(void* owner, _dword handle, const _byte* request, _dword length);

    // Room traffic. Every request names a joined room and goes to its chat
    // server; without the room it writes its error line and sends nothing,
    // except QueryRoomInfo, which asks chatServerID, and Chat, which goes on
    // into SendDataTo and stops there. Requests are built in zero-filled
    // buffers of the client's own; a caller's record is read only as far as
    // its fields and buffer reach. Texts of more than _MAX_CHAT_CHARACTERS
    // are cut; invitation data is cut to 512 bytes.
    _dword Chat(_dword dataType, _dword roomID, _dword to, const _char* text);
    _bool SendDataTo(_dword roomID, _dword to, _dword dataType, const void* data, _dword length);
    _dword InviteUserToRoom(_dword roomID, _dword invitee, _dword invitedRoomID, const void* data, _dword length);
    _dword AnswerInvitation(_dword roomID, _dword inviter, _dword answer, const void* data, _dword length);
    _dword SetRoomInfo(_dword context, _dword roomID, const RoomSettings* settings);
    _dword SetGameUserInfo(_dword context, _dword roomID, const UserSettings* settings);
    _dword StartGame(_dword value, _dword roomID);
    _dword KickRoomUser(_dword value, _dword roomID, _dword userID);
    _bool SendCmdTo(_dword value, _dword roomID, _byte command, const void* data, _dword length);
    _dword QueryUserInfo(_dword context, _dword roomID, _dword chatServerID, _dword userID);
    _dword QueryRoomInfo(_dword context, _dword roomID, _dword chatServerID);
    _dword ReloadUserInfo(_dword context, _dword roomID, _dword settingMask, _dword chatServerID, _dword userID);
    _dword QueryProfanity(_dword time);
    // Every joined room gets the hidden member setting.
    void SetHidden(_bool hidden);

    // What is known. Pointers stay valid until the next answer that
    // changes what they show.
    Tessik::Array<RoomInfo>* GetRoomMap() { return &m_Rooms; }
    RoomInfo* FindRoom(_dword roomID);
    AreaNode* FindArea(_dword areaID);
    _dword GetAreaDepth(_dword areaID);
    RoomRecord GetRoomRecord(_dword roomID);
    Tessik::Array<AreaNode*> GetSubAreas(_dword areaID);
    Tessik::Array<RoomRecord> GetAreaRooms(_dword areaID, _dword roomTypeMask);
    const AreaNode& GetRoot() const { return m_Root; }
    _dword PendingJoinCount() const { return m_PendingJoins.Number(); }
    _dword PendingCreateCount() const { return m_PendingCreates.Number(); }

private:
    struct PendingJoin
    {
        _dword m_Handle;
        _dword m_Context;
        Tessik::String m_Password;
    };
    struct PendingCreate
    {
        _dword m_Handle;
        _dword m_Context;
        RoomInfo m_Room;
    };

    void SendListQuery(_dword kind, _dword areaID, _dword roomTypeMask, _dword roomID);
    void FillIdentity(_char (&session)[CP_NAME_CHARACTERS], _char (&account)[CP_NAME_CHARACTERS]);
    _dword UserStatus();
    _dword NewHandle();
    _dword IndexOfJoin(_dword handle) const;
    _dword IndexOfCreate(_dword handle) const;
    void RemoveJoin(_dword index);
    void RemoveCreate(_dword index);
    void SendQuit(const QLFC::QLUID* server, _dword roomID);

    _bool SendRoomCommand(_dword context, _dword field, _byte command, const RoomInfo& room, const void* data,
                          _dword length, const _char* format, ...);
    _bool SendRoomCommandV(_dword context, _dword field, _byte command, const RoomInfo& room, const void* data,
                           _dword length, const _char* format, va_list arguments);

    void HandleRoomData(const QLFC::QLUID* sender, const _byte* data, _dword length);
    void HandleRoomDataAnswer(const QLFC::QLUID* sender, const _byte* data);
    void HandleCommandAnswer(const QLFC::QLUID* sender, const _byte* data);
    void HandleUserInfo(const QLFC::QLUID* sender, const _byte* data, _dword length);
    void HandleRoomInfo(const QLFC::QLUID* sender, const _byte* data, _dword length);
    void HandleInterest(const QLFC::QLUID* sender, const _byte* data);
    void HandleProfanity(const QLFC::QLUID* sender, const _byte* data, _dword length);
    void HandleReload(const QLFC::QLUID* sender, const _byte* data, _dword length);
    void HandleCommand(const QLFC::QLUID* sender, const _byte* data, _dword length);
    void TakeRoomSettings(_dword roomID, const _byte* data, _dword length);
    void TakeMemberSettings(_dword roomID, _dword from, const _byte* data);
    void TakeLeaderBoard(_dword roomID, const _byte* data, _dword length);
    void LeaveKickedRoom(_dword roomID);
    void ChangeChatServer(_dword roomID, const _byte* data);

    // The handler of a message whose length is right.
    void Dispatch(const QLFC::QLUID* sender, const _byte* data, _dword length);
    // The room traffic's messages.
    void HandleRoomTraffic(const QLFC::QLUID* sender, const _byte* data, _dword length);

    void HandleAreaList(const QLFC::QLUID* sender, const _byte* data, _dword length);
    void HandleRoomList(const QLFC::QLUID* sender, const _byte* data, _dword length);
    void HandleAllAreas(const QLFC::QLUID* sender, const _byte* data, _dword length);
    void ReadAreaTree(const _byte* data, _dword length);
    static void RemoveRoomsOfTypes(AreaNode& area, _dword roomTypeMask);

    void HandleCreateAnswer(const QLFC::QLUID* sender, const _byte* data);
    void HandleJoinAnswer(const QLFC::QLUID* sender, const _byte* data);
    void HandleQuitAnswer(const QLFC::QLUID* sender, const _byte* data);
    void HandleUserList(const QLFC::QLUID* sender, const _byte* data, _dword length);
    void ApplyMember(RoomInfo& room, _byte syncType, const ChatUser& user);
    void RemoveJoinedRoom(_dword roomID);
    _bool IsJoined(_dword roomID) { return FindRoom(roomID) != _null; }

    Tessik::Array<RoomInfo> m_Rooms;
    Tessik::Array<PendingCreate*> m_PendingCreates;
    Tessik::Array<PendingJoin*> m_PendingJoins;
    AreaNode m_Root;
    _dword m_ProfanityTime;
    _dword m_CurrentJoin;
    _dword m_CurrentCreate;
};

}
