// ClientFramework: the requests of the chat service, forwarded to the chat
// client, some with their arguments reordered or values of the framework
// added. Without a chat client each is refused with one line, and the
// queries give 0, null or an empty value.
#include "qlserver/clienthelper/Framework/ClientFramework.h"

#include "qlserver/clienthelper/BP/BuddyClient.h"
#include "qlserver/clienthelper/CP/ChatClient.h"

#include <new>

namespace QLClientHelper1
{

namespace
{

// Both names are needed in this file because SetHidden also reaches the buddy client and reports
// its absence.
const _char* const sChat = L"CP";
const _char* const sBuddy = L"BP";

enum
{
    // Index into m_SysInfo.m_Values of the room that JoinRoomOnServer joins.
    _SYSINFO_JOIN_ROOM = 7,
    // First argument of the buddy client's ConfigStatus. It equals _STATUS_HIDDEN_BUDDY in number
    // but fills another parameter: SetHidden sends the pair 4, 4 to hide and 4, 0 to show again.
    _CONFIG_STATUS = 4,
    _STATUS_HIDDEN_BUDDY = 4,
};

}

// Works as BuddyOrRefuse does for the buddy client: Ready comes first, then the null test, and
// NoService is called before null is returned. Callers only choose what to give back for null.
ChatClient* ClientFramework::ChatOrRefuse(const _char* operation)
{
    if (!Ready(operation))
        return _null;
    if (m_Clients.Chat() == _null)
        NoService(operation, sChat);
    return m_Clients.Chat();
}

_dword ClientFramework::ClearPendingRooms()
{
    ChatClient* chat = ChatOrRefuse(L"ClearPendingRooms");
    return chat != _null ? chat->ClearPendingRooms() : 0;
}

// Hidden in the framework, in every joined room, and in the buddy status.
_dword ClientFramework::SetHidden(_dword flag)
{
    // ChatOrRefuse is not used here, because a missing chat client must not end the call: the
    // framework's own bit and the buddy status still have to change.
    if (!Ready(L"SetHidden"))
        return 0;
    // Only the hidden bit changes and the other status bits stay as they are. Any nonzero flag
    // hides.
    if (flag != 0)
        m_StatusBits |= _STATUS_HIDDEN;
    else
        m_StatusBits &= ~(_dword) _STATUS_HIDDEN;
    // Without a chat client there are no rooms to update, so this step is skipped without a
    // refusal.
    if (m_Clients.Chat() != _null)
        m_Clients.Chat()->SetHidden(flag != 0);
    // The status bit and the rooms have already changed at this point. A refusal for want of a
    // buddy client does not undo them, so its result does not mean that nothing happened.
    if (m_Clients.Buddy() == _null)
        return NoService(L"SetHidden", sBuddy);
    return m_Clients.Buddy()->ConfigStatus(_CONFIG_STATUS, flag != 0 ? _STATUS_HIDDEN_BUDDY : 0, _null, 0);
}

_dword ClientFramework::GetAreaDepth(_dword areaID)
{
    ChatClient* chat = ChatOrRefuse(L"GetAreaDepth");
    return chat != _null ? chat->GetAreaDepth(areaID) : 0;
}

// The record is built in memory that the caller provides, and the same pointer is returned.
RoomRecord* ClientFramework::GetRoomRecord(RoomRecord* result, _dword roomID)
{
    ChatClient* chat = ChatOrRefuse(L"GetRoomRecord");
    // Placement new constructs the object without destroying anything already there, so result
    // must point to raw storage of the right size and alignment, and the caller must destroy the
    // record later. A refused request still builds an empty record, so that destruction is valid
    // in both cases.
    return new (result) RoomRecord(chat != _null ? chat->GetRoomRecord(roomID) : RoomRecord());
}

AreaNode* ClientFramework::FindArea(_dword areaID)
{
    ChatClient* chat = ChatOrRefuse(L"FindArea");
    return chat != _null ? chat->FindArea(areaID) : _null;
}

_dword ClientFramework::GetParentAreaID(_dword areaID)
{
    ChatClient* chat = ChatOrRefuse(L"GetParentAreaID");
    const AreaNode* area = chat != _null ? chat->FindArea(areaID) : _null;
    // 0 covers three cases: the request was refused, the area was not found, or the area has no
    // parent.
    return area != _null && area->m_Parent != _null ? area->m_Parent->m_AreaID : 0;
}

_dword ClientFramework::QueryAreaList(_dword ignored, _dword areaID)
{
    ChatClient* chat = ChatOrRefuse(L"QueryAreaList");
    return chat != _null ? chat->QueryAreaList(ignored, areaID) : 0;
}

_dword ClientFramework::QueryRoomList(_dword ignored, _dword areaID, _dword roomTypeMask)
{
    ChatClient* chat = ChatOrRefuse(L"QueryRoomList");
    return chat != _null ? chat->QueryRoomList(ignored, areaID, roomTypeMask) : 0;
}

_dword ClientFramework::QueryUserList(_dword ignored, _dword roomID, _dword chatServerID)
{
    ChatClient* chat = ChatOrRefuse(L"QueryUserList");
    return chat != _null ? chat->QueryUserList(ignored, roomID, chatServerID) : 0;
}

_dword ClientFramework::QueryAllAreaList(_dword ignored)
{
    ChatClient* chat = ChatOrRefuse(L"QueryAllAreaList");
    return chat != _null ? chat->QueryAllAreaList(ignored) : 0;
}

// Follows the storage rule of GetRoomRecord: the array is constructed in the caller's raw memory,
// and is empty after a refusal. Its elements are pointers to area nodes, not copies of the nodes.
Tessik::Array<AreaNode*>* ClientFramework::GetSubAreas(Tessik::Array<AreaNode*>* result, _dword areaID)
{
    ChatClient* chat = ChatOrRefuse(L"GetSubAreas");
    return new (result) Tessik::Array<AreaNode*>(chat != _null ? chat->GetSubAreas(areaID) : Tessik::Array<AreaNode*>());
}

// Builds its array in the caller's raw memory as GetSubAreas does, but the elements are whole room
// records.
Tessik::Array<RoomRecord>* ClientFramework::GetAreaRooms(Tessik::Array<RoomRecord>* result, _dword areaID,
                                                         _dword roomTypeMask)
{
    ChatClient* chat = ChatOrRefuse(L"GetAreaRooms");
    return new (result)
        Tessik::Array<RoomRecord>(chat != _null ? chat->GetAreaRooms(areaID, roomTypeMask) : Tessik::Array<RoomRecord>());
}

_dword ClientFramework::SetGameUserInfo(_dword context, _dword roomID, const UserSettings* settings)
{
    ChatClient* chat = ChatOrRefuse(L"SetGameUserInfo");
    return chat != _null ? chat->SetGameUserInfo(context, roomID, settings) : 0;
}

_dword ClientFramework::ReloadUserInfo(_dword context, _dword roomID, _dword settingMask, _dword chatServerID,
                                       _dword userID)
{
    ChatClient* chat = ChatOrRefuse(L"ReloadUserInfo");
    return chat != _null ? chat->ReloadUserInfo(context, roomID, settingMask, chatServerID, userID) : 0;
}

_dword ClientFramework::KickRoomUser(_dword value, _dword roomID, _dword userID)
{
    ChatClient* chat = ChatOrRefuse(L"KickRoomUser");
    return chat != _null ? chat->KickRoomUser(value, roomID, userID) : 0;
}

// The fourth argument is not used. Server and room change places for the client: JoinRoom(5, 20,
// 300, ...) passes room 300 before server 20, and context 5 after the password.
_dword ClientFramework::JoinRoom(_dword context, _dword chatServerID, _dword roomID, _dword, const _char* password,
                                 _dword makeCurrent)
{
    ChatClient* chat = ChatOrRefuse(L"JoinRoom");
    if (chat == _null)
        return 0;
    // The area is given as 0 because this request names its room and server directly. A null
    // password becomes the empty text, so the client does not receive null.
    chat->JoinRoom(0, roomID, chatServerID, password != _null ? password : L"", context, CP_JOIN_NORMAL,
                   makeCurrent != 0);
    // 1 means only that the request reached the chat client. It does not tell that the room was
    // joined.
    return 1;
}

// Unlike JoinRoom, this gives back the client's own result and passes both texts on unchanged,
// even when they are null.
_dword ClientFramework::JoinRoomByName(_dword areaID, const _char* roomName, const _char* secondText, _dword context,
                                       _dword makeCurrent)
{
    ChatClient* chat = ChatOrRefuse(L"JoinRoomByName");
    return chat != _null ? chat->JoinRoomByName(areaID, roomName, secondText, context, makeCurrent != 0) : 0;
}

// The room of the last system information, on the chat client's server.
_dword ClientFramework::JoinRoomOnServer(_dword context, _dword areaID, _dword, _dword makeCurrent)
{
    ChatClient* chat = ChatOrRefuse(L"JoinRoomOnServer");
    if (chat == _null)
        return 0;
    // The room comes from the stored system information and the server from the chat client's
    // current one, so both must be up to date before this call. The caller supplies only the area,
    // the context and whether the room becomes the current one.
    chat->JoinRoom(areaID, m_SysInfo.m_Values[_SYSINFO_JOIN_ROOM], chat->GetCurrentServer().m_Field2, L"", context,
                   CP_JOIN_ON_CURRENT_SERVER, makeCurrent != 0);
    return 1;
}

_dword ClientFramework::CreateRoom(_dword context, _dword areaID, const _char* nickName, const _char* roomName,
                                   _dword roomStatus, const _char* password, _dword maxUsers, _dword roomType,
                                   _dword makeCurrent)
{
    ChatClient* chat = ChatOrRefuse(L"CreateRoom");
    if (chat == _null)
        return 0;
    // maxUsers is narrowed to _word, so it has to fit that type to arrive unchanged.
    chat->CreateRoom(context, areaID, nickName, roomName, roomStatus, password, (_word) maxUsers, roomType,
                     makeCurrent != 0);
    // As in JoinRoom, 1 tells that the request was handed over, not that the room exists.
    return 1;
}

_dword ClientFramework::InviteUserToRoom(_dword roomID, _dword invitee, _dword invitedRoomID, const void* data,
                                         _dword length)
{
    ChatClient* chat = ChatOrRefuse(L"InviteUserToRoom");
    return chat != _null ? chat->InviteUserToRoom(roomID, invitee, invitedRoomID, data, length) : 0;
}

// The third argument is not used; the answer follows the inviter directly in the client's call.
_dword ClientFramework::AnswerInvitation(_dword roomID, _dword inviter, _dword, _dword answer, const void* data,
                                         _dword length)
{
    ChatClient* chat = ChatOrRefuse(L"AnswerInvitation");
    return chat != _null ? chat->AnswerInvitation(roomID, inviter, answer, data, length) : 0;
}

_dword ClientFramework::SetRoomInfo(_dword context, _dword roomID, const RoomSettings* settings)
{
    ChatClient* chat = ChatOrRefuse(L"SetRoomInfo");
    return chat != _null ? chat->SetRoomInfo(context, roomID, settings) : 0;
}

_dword ClientFramework::QueryRoomInfo(_dword context, _dword roomID, _dword chatServerID)
{
    ChatClient* chat = ChatOrRefuse(L"QueryRoomInfo");
    return chat != _null ? chat->QueryRoomInfo(context, roomID, chatServerID) : 0;
}

_dword ClientFramework::QueryUserInfo(_dword context, _dword roomID, _dword chatServerID, _dword userID)
{
    ChatClient* chat = ChatOrRefuse(L"QueryUserInfo");
    return chat != _null ? chat->QueryUserInfo(context, roomID, chatServerID, userID) : 0;
}

_dword ClientFramework::Chat(_dword dataType, _dword roomID, _dword to, const _char* text)
{
    ChatClient* chat = ChatOrRefuse(L"Chat");
    return chat != _null ? chat->Chat(dataType, roomID, to, text) : 0;
}

// Gives the chat client's own pointer, or null after a refusal, so test it before walking the
// rooms.
Tessik::Array<RoomInfo>* ClientFramework::GetRoomMap()
{
    ChatClient* chat = ChatOrRefuse(L"GetRoomMap");
    return chat != _null ? chat->GetRoomMap() : _null;
}

RoomInfo* ClientFramework::FindRoom(_dword roomID)
{
    ChatClient* chat = ChatOrRefuse(L"FindRoom");
    return chat != _null ? chat->FindRoom(roomID) : _null;
}

_dword ClientFramework::StartGame(_dword value, _dword roomID)
{
    ChatClient* chat = ChatOrRefuse(L"StartGame");
    return chat != _null ? chat->StartGame(value, roomID) : 0;
}

// The arguments change places: QuitRoom(3, 80) calls the client with room 80 and context 3.
_dword ClientFramework::QuitRoom(_dword context, _dword roomID)
{
    ChatClient* chat = ChatOrRefuse(L"QuitRoom");
    return chat != _null ? chat->QuitRoom(roomID, context) : 0;
}

_dword ClientFramework::QueryProfanity(_dword time)
{
    ChatClient* chat = ChatOrRefuse(L"QueryProfanity");
    return chat != _null ? chat->QueryProfanity(time) : 0;
}

}
