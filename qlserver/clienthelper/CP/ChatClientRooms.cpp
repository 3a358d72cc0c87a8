// ChatClient: the answers that make and end the membership of rooms, the
// member lists, and the loss of a chat server.
#include "qlserver/clienthelper/CP/ChatClient.h"

#include "Source/Common/Memory/Memory.h"

#include "qlserver/clienthelper/Client/IClientHost.h"
#include "qlserver/clienthelper/Client/TimeOutManager.h"
#include "qlserver/clienthelper/Service/ServiceWire.h"

namespace QLClientHelper1
{

namespace
{


}

// Clears each entry with this ID instead of stopping at the first, since HandleJoinAnswer appends
// a room even when it is already listed. An ID that is not in the list changes nothing.
void ChatClient::RemoveJoinedRoom(_dword roomID)
{
    // Walking from the end keeps the unvisited indexes valid, because Remove shifts only entries
    // that were already looked at. The counter stays one above the index, so the unsigned value
    // stops at 0 without wrapping: three rooms are visited as 2, 1, 0.
    for (_dword i = m_Rooms.Number(); i > 0; i--)
    {
        if (m_Rooms[i - 1].m_RoomID == roomID)
            m_Rooms.Remove(i - 1);
    }
}

// An answer must match both a waiting timeout and a pending create. If either is gone the caller
// no longer waits for the room, so a room that was created anyway is left again with SendQuit.
void ChatClient::HandleCreateAnswer(const QLFC::QLUID* sender, const _byte* data)
{
    CPCreateRoomAnswer answer = ReadAt<CPCreateRoomAnswer>(data, 0);
    if (!m_pFramework->GetTimeOutManager().TakeBySerial(&answer))
    {
        if (answer.m_Result == _RESULT_CREATED)
            SendQuit(sender, answer.m_RoomID);
        return;
    }
    const _dword index = IndexOfCreate(answer.m_Header.m_Context);
    // The index (_dword) -1 means that no pending create has this context.
    if (index == (_dword) -1)
    {
        LogError(L"OnCreateRoomResult, The operation already was cancelled, or invalid response. RoomID:%d, "
                 L"Callback: %d",
                 answer.m_RoomID, answer.m_Header.m_Context);
        // The IsJoined test keeps a repeated answer from quitting a room the user is already in.
        if (answer.m_Result == _RESULT_CREATED && !IsJoined(answer.m_RoomID))
            SendQuit(sender, answer.m_RoomID);
        return;
    }
    PendingCreate* pending = m_PendingCreates[index];
    // Another create may have become the current one meanwhile, so the handle is cleared only if
    // it still names this operation.
    if (pending->m_Handle == m_CurrentCreate)
        m_CurrentCreate = 0;
    // This takes only the pointer out of the list. The object lives on until the delete below, and
    // room refers into it.
    m_PendingCreates.Remove(index);
    RoomInfo& room = pending->m_Room;
    if (answer.m_Result == _RESULT_CREATED)
    {
        room.m_RoomID = answer.m_RoomID;
        room.m_ChatServerID = answer.m_ChatServerID;
        room.m_Owner = m_pFramework->GetLocalID();
        // The room is listed before the callback, so the UI can already use it by ID from inside
        // OnCreateRoomResult.
        m_Rooms.Append(room);
    }
    LogRecv(answer.m_Result, sender, L"Create Room, RoomID: %d, Chat Server: %d", answer.m_RoomID,
            answer.m_ChatServerID);
    if (m_pUI != _null)
        m_pUI->OnCreateRoomResult(pending->m_Context, answer.m_Result, &room);
    // Deleted last because the callback received a pointer into this object. The UI has to copy
    // what it wants to keep.
    delete pending;
}

void ChatClient::HandleJoinAnswer(const QLFC::QLUID* sender, const _byte* data)
{
    CPJoinRoomAnswer answer = ReadAt<CPJoinRoomAnswer>(data, 0);
    // Ends the name inside the local copy, so a field filled to its last character still has a
    // terminator.
    answer.m_Room.m_Name[ROOM_NAME_CHARACTERS - 1] = 0;
    PendingJoin* pending = _null;
    _dword context = answer.m_Header.m_Context;
    // A room of the server type may arrive without a request of this client. It skips the pending
    // list, keeps the context of the header and has no password.
    if (answer.m_Room.m_RoomType != _SERVER_ROOM_TYPE)
    {
        const _dword index = IndexOfJoin(answer.m_Header.m_Context);
        if (index == (_dword) -1)
        {
            LogError(L"OnJoinRoomResult, The operation already was cancelled, or invalid response. Callback Error %d, "
                     L"RoomID:%d, Roomtype: %d",
                     answer.m_Header.m_Context, answer.m_Room.m_RoomID, answer.m_Room.m_RoomType);
            if (answer.m_Result == _RESULT_JOINED && !IsJoined(answer.m_RoomID))
                SendQuit(sender, answer.m_RoomID);
            return;
        }
        pending = m_PendingJoins[index];
        if (pending->m_Handle == m_CurrentJoin)
            m_CurrentJoin = 0;
        m_PendingJoins.Remove(index);
        // The header's context served to find the request; the UI gets back the one stored with
        // it.
        context = pending->m_Context;
    }
    RoomInfo room;
    room.m_RoomID = answer.m_RoomID;
    room.m_AreaID = answer.m_Room.m_AreaID;
    room.m_Name = FieldText(answer.m_Room.m_Name, ROOM_NAME_CHARACTERS);
    // The answer's password is not used here; the one typed for the request is kept, and
    // InviteUserToRoom later passes it on.
    if (pending != _null)
        room.m_Password = pending->m_Password;
    room.m_RoomType = answer.m_Room.m_RoomType;
    room.m_Status = answer.m_Room.m_Status;
    room.m_Owner = answer.m_Room.m_Owner;
    room.m_MaxUsers = answer.m_Room.m_MaxUsers;
    room.m_ChatServerID = answer.m_ChatServerID;
    if (answer.m_Result == _RESULT_JOINED)
    {
        if (IsJoined(room.m_RoomID))
            LogError(L"Room Has Joined, RoomID: %d", room.m_RoomID);
        m_Rooms.Append(room);
    }
    LogRecv(answer.m_Result, sender, L"Join Room Return : %d,Room: (%s)%d,Type: %d, ChatServer: %d,  AreaID: %d",
            answer.m_Result, room.m_Name.Text(), answer.m_Room.m_RoomID, room.m_RoomType, room.m_ChatServerID,
            room.m_AreaID);
    if (m_pUI != _null)
        m_pUI->OnJoinRoomResult(context, answer.m_Result, &room);
    // For a server room pending is null, and delete on null does nothing.
    delete pending;
}

// Takes the room off the list whatever the result says. An answer for a room that is not listed,
// as after the quits sent for cancelled creates and joins, is logged but not passed to the UI.
void ChatClient::HandleQuitAnswer(const QLFC::QLUID* sender, const _byte* data)
{
    const CPQuitRoomAnswer answer = ReadAt<CPQuitRoomAnswer>(data, 0);
    const RoomInfo* joined = FindRoom(answer.m_RoomID);
    const _bool wasJoined = joined != _null;
    RoomInfo copy;
    // FindRoom points into m_Rooms, so the room is copied before the removal makes that pointer
    // useless.
    if (wasJoined)
        copy = *joined;
    RemoveJoinedRoom(answer.m_RoomID);
    LogRecv(answer.m_Result, sender, L"On Quit Room, RoomID: %d, RoomType: %d", answer.m_RoomID,
            wasJoined ? copy.m_RoomType : 0);
    if (wasJoined && m_pUI != _null)
        m_pUI->OnQuitRoom(answer.m_Header.m_Context, answer.m_Result, answer.m_RoomID, &copy);
}

void ChatClient::HandleUserList(const QLFC::QLUID* sender, const _byte* data, _dword)
{
    const CPUserListHeader header = ReadAt<CPUserListHeader>(data, 0);
    LogRecvNoResult(sender, L"SyncUserList Req, Room:%d, Type: %d, UserNumber:%d", header.m_RoomID, header.m_SyncType,
                    header.m_UsersNumber);
    RoomInfo* room = FindRoom(header.m_RoomID);
    if (room == _null)
    {
        LogError(L"OnUserListRecv No Room: %d", header.m_RoomID);
        return;
    }
    Tessik::Array<ChatUser> users;
    // The offset counts from the m_UsersNumber field, not from the start of the packet: with the
    // field at byte 16 and an offset of 8, the first entry would start at byte 24.
    _dword position = offsetof(CPUserListHeader, m_UsersNumber) + header.m_UsersOffset;
    for (_dword i = 0; i < header.m_UsersNumber; i++)
    {
        const CPUserEntry entry = ReadAt<CPUserEntry>(data, position);
        const _byte* nick = data + position + sizeof(CPUserEntry);
        ChatUser user;
        user.m_UserID = entry.m_UserID;
        user.m_NickName = TextOfBytes(nick, entry.m_NickBytes);
        user.m_UserName = TextOfBytes(nick + entry.m_NickBytes, entry.m_NameBytes);
        user.m_Status = entry.m_Status;
        user.m_Value1 = entry.m_Value1;
        user.m_HallLevel = entry.m_HallLevel;
        user.m_GameRoomID = entry.m_GameRoomID;
        user.m_Value2 = entry.m_Value2;
        const _byte* buffer = nick + entry.m_NickBytes + entry.m_NameBytes;
        for (_dword b = 0; b < entry.m_BufferLength; b++)
            user.m_Buffer.Append(buffer[b]);
        // Entries have no fixed size. The lengths are in bytes, so a nick of 10, a name of 8 and a
        // buffer of 4 move the position by the fixed entry plus 22.
        position += sizeof(CPUserEntry) + entry.m_NickBytes + entry.m_NameBytes + entry.m_BufferLength;
        LogInfo(L"Add User: %s, NickName: %s, AccID %d, BufferLen: %d ", user.m_UserName.Text(),
                user.m_NickName.Text(), user.m_UserID, entry.m_BufferLength);
        users.Append(user);
        // A user that ApplyMember ignores still stays in users, so the UI sees the whole list as
        // it was sent.
        ApplyMember(*room, header.m_SyncType, user);
    }
    if (m_pUI != _null)
        m_pUI->OnUserListRecv(header.m_RoomID, 0, header.m_SyncType, &users);
}

// Sync type 1 adds the user and any other type removes it. Adding a known user ID keeps the old
// entry and its values.
void ChatClient::ApplyMember(RoomInfo& room, _byte syncType, const ChatUser& user)
{
    if (syncType == 1)
    {
        for (_dword i = 0; i < room.m_Members.Number(); i++)
        {
            if (room.m_Members[i].m_UserID == user.m_UserID)
            {
                LogError(L"OnUserListRecv Remove User ,Already have User: %d", user.m_UserID);
                return;
            }
        }
        room.m_Members.Append(user);
        return;
    }
    for (_dword i = room.m_Members.Number(); i > 0; i--)
    {
        if (room.m_Members[i - 1].m_UserID == user.m_UserID)
            room.m_Members.Remove(i - 1);
    }
}

// Acts only on kind 0 for a chat server, and drops the rooms hosted there as if each had been
// quit.
void ChatClient::OnServerStatusChanged(_dword kind, const ServerRecord* record)
{
    if (kind != 0 || record == _null || record->m_ServerType != _CHAT_SERVER_TYPE)
        return;
    const _dword lost = record->m_QLUID.m_Field2;
    // The index moves on only past a room that stays. After a removal the next room slides into
    // the same place: if rooms 0 and 1 are both lost, both are removed at index 0.
    for (_dword i = 0; i < m_Rooms.Number();)
    {
        if (m_Rooms[i].m_ChatServerID != lost)
        {
            i++;
            continue;
        }
        // The copy outlives the removal, so the UI can read the room although it is no longer
        // listed. The context is 0 because no request led to this quit.
        const RoomInfo copy = m_Rooms[i];
        m_Rooms.Remove(i);
        if (m_pUI != _null)
            m_pUI->OnQuitRoom(0, _RESULT_SERVER_LOST, copy.m_RoomID, &copy);
    }
}

}
