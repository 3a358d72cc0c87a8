// ChatClient: the list queries, creating, joining and leaving rooms, and the
// pending table of the answers awaited.
#include "qlserver/clienthelper/CP/ChatClient.h"

#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Common/Memory/Memory.h"
#include "Source/Common/System/Math.h"

#include "qlserver/clienthelper/Client/IClientHost.h"
#include "qlserver/clienthelper/Client/TimeOutManager.h"
#include "qlserver/clienthelper/Service/ServiceWire.h"

namespace QLClientHelper1
{

namespace
{

// Sends the list queries and the requests to create, join and leave rooms, and keeps the tables
// that tie later answers to the caller's context. A create or join first stores a record under a
// fresh handle and then sends its request; the tables own these records until RemoveCreate,
// RemoveJoin or the destructor frees them. At most one create and one join are also marked as
// current, with 0 meaning none, and ClearPendingRooms withdraws just those. Queries and quits
// leave no record behind.
enum
{
    _VERSION_QUERY_LIST = 3,
    _VERSION_CREATE = 4,
    _VERSION_JOIN = 5,
    _VERSION_JOIN_BY_NAME = 2,
    _VERSION_QUIT = 1,
};

}

void ChatClient::SendListQuery(_dword kind, _dword areaID, _dword roomTypeMask, _dword roomID)
{
    CPListQuery query = CPListQuery();
    FillHeader(query.m_Header, CP_OP_QUERY_LIST, _VERSION_QUERY_LIST, 0);
    query.m_Kind = kind;
    query.m_AreaID = areaID;
    query.m_RoomTypeMask = roomTypeMask;
    query.m_RoomID = roomID;
    // A kind without a case here is not sent. User lists are asked of a chat server instead, so
    // QueryUserList builds its own query.
    switch (kind)
    {
    case CP_LIST_SUB_AREAS: SendPacket(&query, sizeof(query), L"Query AreaList AreaID: %d", areaID); break;
    case CP_LIST_ROOMS:
        SendPacket(&query, sizeof(query), L"QueryRoomList, Area: %d, RoomType: %d", areaID, roomTypeMask);
        break;
    case CP_LIST_ALL_AREAS: SendPacket(&query, sizeof(query), L"Query All Area List"); break;
    }
}

_dword ChatClient::QueryAreaList(_dword, _dword areaID)
{
    SendListQuery(CP_LIST_SUB_AREAS, areaID, 0, 0);
    return 1;
}

_dword ChatClient::QueryRoomList(_dword, _dword areaID, _dword roomTypeMask)
{
    // HandleRoomList does not overwrite a room that is already listed, so rooms of the asked types
    // are dropped now to let the answer bring their current state. Until it arrives the area shows
    // none of them.
    AreaNode* area = FindArea(areaID);
    if (area != _null)
        RemoveRoomsOfTypes(*area, roomTypeMask);
    SendListQuery(CP_LIST_ROOMS, areaID, roomTypeMask, 0);
    return 1;
}

_dword ChatClient::QueryAllAreaList(_dword)
{
    SendListQuery(CP_LIST_ALL_AREAS, 0, 0, 0);
    return 1;
}

_dword ChatClient::QueryUserList(_dword, _dword roomID, _dword chatServerID)
{
    CPListQuery query = CPListQuery();
    FillHeader(query.m_Header, CP_OP_QUERY_LIST, _VERSION_QUERY_LIST, 0);
    query.m_Kind = CP_LIST_USERS;
    query.m_RoomID = roomID;
    SendDataToServerByID(chatServerID, &query, sizeof(query), L"Query User List, RoomID: %d, ServerID: %d", roomID,
                         chatServerID);
    return 1;
}

// The array references hold callers to fields of exactly CP_NAME_CHARACTERS, the limit given to
// CopyToField.
void ChatClient::FillIdentity(_char (&session)[CP_NAME_CHARACTERS], _char (&account)[CP_NAME_CHARACTERS])
{
    Tessik::String name;
    m_pFramework->GetSessionName(&name);
    CopyToField(name, session, CP_NAME_CHARACTERS);
    m_pFramework->GetUserName(&name);
    CopyToField(name, account, CP_NAME_CHARACTERS);
}

_dword ChatClient::UserStatus()
{
    return m_pFramework->GetStatusBits();
}

// Draws serials until one is used by neither table, so a handle names a single record across
// pending joins and creates together.
_dword ChatClient::NewHandle()
{
    _dword handle = m_pFramework->NextRequestSerial();
    while (IndexOfJoin(handle) != (_dword) -1 || IndexOfCreate(handle) != (_dword) -1)
        handle = m_pFramework->NextRequestSerial();
    return handle;
}

void ChatClient::CreateRoom(_dword context, _dword areaID, const _char* nickName, const _char* roomName,
                            _dword roomStatus, const _char* password, _word maxUsers, _dword roomType,
                            _bool makeCurrent)
{
    // Should Assert return, a null name does not stop the request: it is sent as an empty text
    // below.
    if (nickName == _null)
        Tessik::Trace::Assert(L"NickName", L".\\CP\\cp_client", 59);
    if (roomName == _null)
        Tessik::Trace::Assert(L"RoomName", L".\\CP\\cp_client", 60);
    CPCreateRoomRequest request = CPCreateRoomRequest();
    // A create request carries only the session name; this buffer just takes the account name that
    // FillIdentity also writes.
    _char unusedAccount[CP_NAME_CHARACTERS];
    FillIdentity(request.m_SessionName, unusedAccount);
    CopyToField(nickName != _null ? nickName : L"", request.m_NickName, CP_NAME_CHARACTERS);
    CopyToField(roomName != _null ? roomName : L"", request.m_RoomName, ROOM_NAME_CHARACTERS);
    CopyToField(password != _null ? password : L"", request.m_Password, ROOM_PASSWORD_CHARACTERS);
    request.m_UserStatus = UserStatus();
    request.m_AreaID = areaID;
    request.m_RoomType = roomType;
    request.m_MaxUsers = maxUsers;
    request.m_RoomStatus = roomStatus;
    PendingCreate* pending = new PendingCreate();
    pending->m_Handle = NewHandle();
    pending->m_Context = context;
    // The room has no id yet, so the caller's context stands in its place.
    pending->m_Room.m_RoomID = context;
    pending->m_Room.m_AreaID = areaID;
    // Name and password are read back from the request's fields, so the pending room shows them as
    // they are sent, after any cut to the field size.
    pending->m_Room.m_Name = FieldText(request.m_RoomName, ROOM_NAME_CHARACTERS);
    pending->m_Room.m_Password = FieldText(request.m_Password, ROOM_PASSWORD_CHARACTERS);
    pending->m_Room.m_RoomType = roomType;
    pending->m_Room.m_Status = roomStatus;
    pending->m_Room.m_MaxUsers = maxUsers;
    m_PendingCreates.Append(pending);
    // The order matters: the time-out manager is given the request while its context is still the
    // pending handle, by which ReportTimedOutCreate finds the record. Only then is the context
    // replaced by the serial the request was added under, and that is what goes out.
    FillHeader(request.m_Header, CP_OP_CREATE_ROOM, _VERSION_CREATE, pending->m_Handle);
    const _dword serial = m_pFramework->NextRequestSerial();
    m_pFramework->GetTimeOutManager().Add(&request, sizeof(request), serial, TimeOutManager::_TYPE_CREATE_ROOM,
                                          m_pFramework->GetTimeOut());
    request.m_Header.m_Context = serial;
    SendPacket(&request, sizeof(request), L"CreateRoom In Area: %d, Desp: %s, Type: %d", areaID,
               pending->m_Room.m_Name.Text(), roomType);
    // A later current create takes over the mark. The earlier one stays pending, but
    // ClearPendingRooms no longer reaches it.
    if (makeCurrent)
        m_CurrentCreate = pending->m_Handle;
}

// Unlike a create, a join is not handed to the time-out manager, so its record waits for an answer
// or for ClearPendingRooms.
void ChatClient::JoinRoom(_dword areaID, _dword roomID, _dword chatServerID, const _char* password, _dword context,
                          _dword joinMode, _bool makeCurrent)
{
    CPJoinRoomRequest request = CPJoinRoomRequest();
    request.m_RoomID = roomID;
    request.m_AreaID = areaID;
    request.m_UserStatus = UserStatus();
    request.m_JoinMode = joinMode;
    request.m_JoinValue = (_dword) m_pFramework->GetJoinValue();
    FillIdentity(request.m_SessionName, request.m_AccountName);
    CopyToField(password != _null ? password : L"", request.m_Password, ROOM_PASSWORD_CHARACTERS);
    PendingJoin* pending = new PendingJoin();
    pending->m_Handle = NewHandle();
    pending->m_Context = context;
    pending->m_Password = FieldText(request.m_Password, ROOM_PASSWORD_CHARACTERS);
    m_PendingJoins.Append(pending);
    FillHeader(request.m_Header, CP_OP_JOIN_ROOM, _VERSION_JOIN, pending->m_Handle);
    // The request goes straight to the chat server when the link knows it and its status is 1;
    // otherwise it takes the general route through SendPacket.
    const ServerRecord* server = m_pLink->GetLobbyServerByAccountID(chatServerID, 0);
    if (server != _null && server->m_Status == 1)
        SendWithLog(&server->m_QLUID, &request, sizeof(request), L"Join Room ID: %d, AreaID: %d", roomID, areaID);
    else
        SendPacket(&request, sizeof(request), L"Send Join Room To MCS");
    if (makeCurrent)
        m_CurrentJoin = pending->m_Handle;
}

// No chat server is named, so the request always goes through SendPacket. The pending record's
// password stays empty, and the result tells only whether the request was sent, not whether the
// room was joined.
_bool ChatClient::JoinRoomByName(_dword areaID, const _char* roomName, const _char* secondText, _dword context,
                                 _bool makeCurrent)
{
    PendingJoin* pending = new PendingJoin();
    pending->m_Handle = NewHandle();
    pending->m_Context = context;
    m_PendingJoins.Append(pending);
    CPJoinRoomByNameRequest request = CPJoinRoomByNameRequest();
    FillHeader(request.m_Header, CP_OP_JOIN_ROOM_BY_NAME, _VERSION_JOIN_BY_NAME, pending->m_Handle);
    request.m_AreaID = areaID;
    request.m_UserStatus = UserStatus();
    request.m_JoinValue = (_dword) m_pFramework->GetJoinValue();
    CopyToField(roomName != _null ? roomName : L"", request.m_RoomName, CP_NAME_CHARACTERS);
    FillIdentity(request.m_SessionName, request.m_AccountName);
    CopyToField(secondText != _null ? secondText : L"", request.m_SecondText, CP_SECOND_TEXT_CHARACTERS);
    const Tessik::String name = FieldText(request.m_RoomName, CP_NAME_CHARACTERS);
    const _bool sent =
        SendPacket(&request, sizeof(request), L"Join Room By Name: %s, AreaID: %d", name.Text(), areaID);
    if (makeCurrent)
        m_CurrentJoin = pending->m_Handle;
    return sent;
}

// Takes the server directly and does not look at the joined rooms, so it also works for a room
// that m_Rooms does not hold. QuitRoom, by contrast, finds the server through the joined room.
void ChatClient::SendQuit(const QLFC::QLUID* server, _dword roomID)
{
    CPQuitRoomRequest request = CPQuitRoomRequest();
    FillHeader(request.m_Header, CP_OP_QUIT_ROOM, _VERSION_QUIT, 0);
    request.m_RoomID = roomID;
    SendWithLog(server, &request, sizeof(request), L"Quit Room, RoomID: %d", roomID);
}

_bool ChatClient::QuitRoom(_dword roomID, _dword context)
{
    const RoomInfo* room = FindRoom(roomID);
    if (room == _null)
    {
        LogError(L"Quit Room, No Room: %d", roomID);
        return _false;
    }
    CPQuitRoomRequest request = CPQuitRoomRequest();
    // The caller's context travels as it is, without a handle. The room also stays in m_Rooms when
    // this returns; sending the request does not remove it.
    FillHeader(request.m_Header, CP_OP_QUIT_ROOM, _VERSION_QUIT, context);
    request.m_RoomID = roomID;
    return SendDataToServerByID(room->m_ChatServerID, &request, sizeof(request), L"Quit Room, RoomID: %d, RoomType: %d",
                                roomID, room->m_RoomType);
}

// The result for a missing handle is 0xFFFFFFFF, which callers must test for before they use it as
// an index.
_dword ChatClient::IndexOfJoin(_dword handle) const
{
    for (_dword i = 0; i < m_PendingJoins.Number(); i++)
    {
        if (m_PendingJoins[i]->m_Handle == handle)
            return i;
    }
    return (_dword) -1;
}

_dword ChatClient::IndexOfCreate(_dword handle) const
{
    for (_dword i = 0; i < m_PendingCreates.Number(); i++)
    {
        if (m_PendingCreates[i]->m_Handle == handle)
            return i;
    }
    return (_dword) -1;
}

void ChatClient::RemoveJoin(_dword index)
{
    // The handle is compared before the delete, since it is read from the record. Clearing the
    // mark keeps it from naming a join that is gone.
    if (m_PendingJoins[index]->m_Handle == m_CurrentJoin)
        m_CurrentJoin = 0;
    delete m_PendingJoins[index];
    // Any index found before this call must be looked up again.
    m_PendingJoins.Remove(index);
}

void ChatClient::RemoveCreate(_dword index)
{
    if (m_PendingCreates[index]->m_Handle == m_CurrentCreate)
        m_CurrentCreate = 0;
    delete m_PendingCreates[index];
    m_PendingCreates.Remove(index);
}

_dword ChatClient::ClearPendingRooms()
{
    const _dword join = IndexOfJoin(m_CurrentJoin);
    // 0 means that nothing is current, so it is never taken for a handle to withdraw.
    if (m_CurrentJoin != 0 && join != (_dword) -1)
        RemoveJoin(join);
    const _dword create = IndexOfCreate(m_CurrentCreate);
    if (m_CurrentCreate != 0 && create != (_dword) -1)
        RemoveCreate(create);
    // Covers a mark whose record was not found in its table; RemoveJoin and RemoveCreate clear it
    // only for a record they remove.
    m_CurrentJoin = 0;
    m_CurrentCreate = 0;
    return 1;
}

void ChatClient::ReportTimedOutCreate(void* owner, _dword handle, const _byte* request, _dword length)
{
    ChatClient* client = static_cast<ChatClient*>(owner);
    const _dword index = client->IndexOfCreate(handle);
    if (index == (_dword) -1)
        return;
    // Read before RemoveCreate frees the record that holds it.
    const _dword context = client->m_PendingCreates[index]->m_Context;
    client->RemoveCreate(index);
    // Tested only after the removal, so the pending record is freed even when there is no user
    // interface or the request is too short to read.
    if (client->m_pUI == _null || length < sizeof(CPCreateRoomRequest))
        return;
    CPCreateRoomRequest asked;
    Tessik::Memory::MemCpy(&asked, request, sizeof(asked));
    // The pending room is already freed, so the room shown to the user is rebuilt from the
    // request's own fields.
    RoomInfo room;
    room.m_Name = FieldText(asked.m_RoomName, ROOM_NAME_CHARACTERS);
    room.m_Password = FieldText(asked.m_Password, ROOM_PASSWORD_CHARACTERS);
    room.m_RoomType = asked.m_RoomType;
    room.m_Status = asked.m_RoomStatus;
    client->m_pUI->OnCreateRoomResult(context, TimeOutManager::_RESULT_TIMEOUT, &room);
}

}
