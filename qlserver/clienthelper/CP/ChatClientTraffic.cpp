// ChatClient: the requests of room traffic: room data (chat text,
// invitations and their answers), room commands, the queries of a member's
// or a room's information, and the profanity list.
#include "qlserver/clienthelper/CP/ChatClient.h"

#include "Source/Common/Memory/Memory.h"
#include "Source/Common/Text/StringFormatter.h"

#include "qlserver/clienthelper/CP/ChatRoomMessages.h"
#include "qlserver/clienthelper/Client/IClientHost.h"
#include "qlserver/clienthelper/Service/ServiceWire.h"

#include <stdarg.h>

namespace QLClientHelper1
{

namespace
{

// The version values go into the header of their message through FillHeader. _MAX_ROOM_DATA is the
// largest length the _word field of CPRoomData can carry, and _SET_ROOM_INFO_LINE is only printed
// in a log text.
enum
{
    _VERSION_ROOM_DATA = 1,
    _VERSION_ROOM_COMMAND = 2,
    _VERSION_QUERY_USER = 2,
    _VERSION_QUERY_ROOM = 1,
    _VERSION_PROFANITY = 1,
    _VERSION_RELOAD = 1,
    _MAX_ROOM_DATA = 0xFFFF,
    _SET_ROOM_INFO_LINE = 535,
};

_dword Smaller(_dword a, _dword b)
{
    return a < b ? a : b;
}

}

// Builds one packet from the fixed header and the payload behind it, and sends it to the chat
// server that hosts the room. Chat, InviteUserToRoom and AnswerInvitation all end here, so their
// room must be a joined one.
_bool ChatClient::SendDataTo(_dword roomID, _dword to, _dword dataType, const void* data, _dword length)
{
    const RoomInfo* room = FindRoom(roomID);
    if (room == _null)
    {
        LogError(L"'SendDataTo' Cant Find Room: %d", roomID);
        return _false;
    }
    // Null data is accepted only with length 0, which sends a bare header.
    if (length > _MAX_ROOM_DATA || (length != 0 && data == _null))
    {
        LogError(L"'SendDataTo' Data Length: %d", length);
        return _false;
    }
    const _dword size = sizeof(CPRoomData) + length;
    _byte* buffer = GetSendBuffer(size);
    if (buffer == _null)
        return _false;
    // Value initialization zeroes the fields that are not set below, so no stray stack contents go
    // out with them.
    CPRoomData header = CPRoomData();
    FillHeader(header.m_Header, CP_OP_ROOM_DATA, _VERSION_ROOM_DATA, 0);
    header.m_To = to;
    header.m_From = m_pFramework->GetLocalID();
    header.m_DataType = dataType;
    header.m_RoomID = roomID;
    // The limit checked above makes this cast lossless; a length of 65536 would otherwise be
    // announced as 0.
    header.m_Length = (_word) length;
    Tessik::Memory::MemCpy(buffer, &header, sizeof(header));
    if (length != 0)
        Tessik::Memory::MemCpy(buffer + sizeof(header), data, length);
    return SendDataToServerByID(room->m_ChatServerID, buffer, size, L"RoomSendData, To: %d", to);
}

// An unknown room is only logged here, and the refusal comes from SendDataTo. Text beyond
// _MAX_CHAT_CHARACTERS is cut without notice to the caller.
_dword ChatClient::Chat(_dword dataType, _dword roomID, _dword to, const _char* text)
{
    if (FindRoom(roomID) == _null)
        LogError(L"%s No Room: %d", L"QLClientHelper1::ChatClient::Chat", roomID);
    // Null text is treated as empty, so a lone terminator is still sent.
    const _char* line = text != _null ? text : L"";
    const _dword characters = Tessik::StringQuery::LengthWithin(line, _MAX_CHAT_CHARACTERS);
    // The copy puts a terminator right behind the cut, which the caller's longer text does not
    // have at that place.
    const Tessik::String copy(line, characters);
    LogInfo(L"Send Chat To %d, RoomID: %d, Type: %d", to, roomID, dataType);
    // The terminator is part of the payload: the text "hi" is sent as three characters, so the
    // length is 3 * sizeof(_char) bytes.
    return SendDataTo(roomID, to, dataType, copy.Text(), (characters + 1) * sizeof(_char));
}

// Two rooms are involved: roomID is the joined room that carries the message to the invitee, and
// invitedRoomID is the one offered. If the offered room is not joined here, only its ID is filled
// in and its other details stay zero.
_dword ChatClient::InviteUserToRoom(_dword roomID, _dword invitee, _dword invitedRoomID, const void* data,
                                    _dword length)
{
    if (FindRoom(roomID) == _null)
    {
        LogError(L"Invite User To Room, No room: %d", roomID);
        return 0;
    }
    CPInvitation invitation = CPInvitation();
    invitation.m_RoomID = invitedRoomID;
    const RoomInfo* invited = FindRoom(invitedRoomID);
    if (invited != _null)
    {
        invitation.m_ChatServerID = invited->m_ChatServerID;
        // The structure starts as zeros, so a name of 5 characters is ended by the zeros behind
        // it. Longer names and passwords are cut to the size of their fields.
        Tessik::Memory::MemCpy(invitation.m_Name, invited->m_Name.Text(),
                               Smaller(invited->m_Name.Length(), ROOM_NAME_CHARACTERS) * sizeof(_char));
        Tessik::Memory::MemCpy(invitation.m_Password, invited->m_Password.Text(),
                               Smaller(invited->m_Password.Length(), ROOM_PASSWORD_CHARACTERS) * sizeof(_char));
        invitation.m_HasPassword = (invited->m_Status & _ROOM_USER_PASSWORD) != 0 ? 1 : 0;
        invitation.m_RoomType = invited->m_RoomType;
    }
    // Data beyond _INVITATION_DATA is dropped, and null data counts as length 0 whatever the
    // caller passed.
    invitation.m_Length = data != _null ? Smaller(length, _INVITATION_DATA) : 0;
    if (invitation.m_Length != 0)
        Tessik::Memory::MemCpy(invitation.m_Data, data, invitation.m_Length);
    // The full structure is sent even when m_Data is partly used; HandleRoomData goes by m_Length
    // to find the real end of the data.
    return SendDataTo(roomID, invitee, CP_DATA_INVITATION, &invitation, sizeof(invitation));
}

// Unlike an invitation, the answer is sent only as long as its data needs: 20 bytes of data give
// the fixed part plus 20. The room ID is used both to route the packet and as a field of the
// answer.
_dword ChatClient::AnswerInvitation(_dword roomID, _dword inviter, _dword answer, const void* data, _dword length)
{
    // Sized for the longest data that the cut below lets through.
    _byte buffer[sizeof(CPInvitationAnswer) + _INVITATION_DATA] = {};
    CPInvitationAnswer fixed = CPInvitationAnswer();
    fixed.m_RoomID = roomID;
    fixed.m_Answer = answer;
    fixed.m_Length = data != _null ? Smaller(length, _INVITATION_DATA) : 0;
    Tessik::Memory::MemCpy(buffer, &fixed, sizeof(fixed));
    if (fixed.m_Length != 0)
        Tessik::Memory::MemCpy(buffer + sizeof(fixed), data, fixed.m_Length);
    return SendDataTo(roomID, inviter, CP_DATA_INVITATION_ANSWER, buffer, sizeof(fixed) + fixed.m_Length);
}

// Common end of the room commands. It takes a va_list so that SendRoomCommand can hand on its own
// variable arguments, which serve only to describe the command in the log.
_bool ChatClient::SendRoomCommandV(_dword context, _dword field, _byte command, const RoomInfo& room,
                                   const void* data, _dword length, const _char* format, va_list arguments)
{
    const _dword size = sizeof(CPRoomCommand) + length;
    _byte* buffer = GetSendBuffer(size);
    if (buffer == _null)
        return _false;
    // Because the buffer is zeroed first, null data with a length above 0 sends that many zero
    // bytes.
    Tessik::Memory::MemSet(buffer, 0, size);
    CPRoomCommand header = CPRoomCommand();
    FillHeader(header.m_Header, CP_OP_ROOM_COMMAND, _VERSION_ROOM_COMMAND, context);
    // The callers give this field different meanings: SetRoomInfo passes the local ID,
    // SetGameUserInfo passes 0 and SendCmdTo passes its caller's value.
    header.m_From = field;
    header.m_Command = command;
    header.m_RoomID = room.m_RoomID;
    header.m_Length = length;
    Tessik::Memory::MemCpy(buffer, &header, sizeof(header));
    if (length != 0 && data != _null)
        Tessik::Memory::MemCpy(buffer + sizeof(header), data, length);
    _char text[_TEXT_SIZE];
    Tessik::StringFormatter::FormatBufferV(text, _TEXT_SIZE, format, arguments);
    // The finished text goes in as an argument of "%s", so a percent sign inside it is not read as
    // a format again.
    return SendDataToServerByID(room.m_ChatServerID, buffer, size, L"%s", text);
}

_bool ChatClient::SendRoomCommand(_dword context, _dword field, _byte command, const RoomInfo& room, const void* data,
                                  _dword length, const _char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    // The result is held in a variable because va_end has to run before this function returns.
    const _bool sent = SendRoomCommandV(context, field, command, room, data, length, format, arguments);
    va_end(arguments);
    return sent;
}

// The settings' fields, their buffer when the mask names it, and three
// bytes of zero after them, as the servers read the command.
_dword ChatClient::SetRoomInfo(_dword context, _dword roomID, const RoomSettings* settings)
{
    const RoomInfo* room = FindRoom(roomID);
    if (room == _null || settings == _null)
    {
        LogError(L"( Line: %d) Set Room Info, No Room: %d", _SET_ROOM_INFO_LINE, roomID);
        return 0;
    }
    // The length counts only when the mask names the buffer; otherwise m_Length is ignored and
    // just the fixed fields are sent.
    const _dword buffer = (settings->m_Mask & CP_ROOM_SET_BUFFER) != 0 ? settings->m_Length : 0;
    Tessik::Array<_byte> data(CP_ROOM_SETTINGS_DATA + buffer, 10);
    // Appending zeros gives the array its full size before the copy, and leaves the bytes behind
    // the copied settings at zero.
    for (_dword i = 0; i < CP_ROOM_SETTINGS_DATA + buffer; i++)
        data.Append(0);
    // One copy takes the fixed fields and the buffer together. A caller that sets
    // CP_ROOM_SET_BUFFER must therefore place m_Length bytes directly behind the fixed part of the
    // settings in memory.
    Tessik::Memory::MemCpy(&data[0], settings, CP_ROOM_SETTINGS_FIXED + buffer);
    return SendRoomCommand(context, m_pFramework->GetLocalID(), CP_CMD_SET_ROOM_INFO, *room, &data[0], data.Number(),
                           L"Set Room Info, RoomID: %d, Flag: %d, Status: %d", roomID, settings->m_Mask,
                           settings->m_Status);
}

// Works like SetRoomInfo with the member's fields, and sends 0 where that method sends the local
// ID.
_dword ChatClient::SetGameUserInfo(_dword context, _dword roomID, const UserSettings* settings)
{
    const RoomInfo* room = FindRoom(roomID);
    if (room == _null || settings == _null)
    {
        LogError(L"%s No Room: %d", L"QLClientHelper1::ChatClient::SetGameUserInfo", roomID);
        return 0;
    }
    const _dword buffer = (settings->m_Mask & CP_USER_SET_BUFFER) != 0 ? settings->m_Length : 0;
    Tessik::Array<_byte> data(CP_USER_SETTINGS_DATA + buffer, 10);
    for (_dword i = 0; i < CP_USER_SETTINGS_DATA + buffer; i++)
        data.Append(0);
    // The same memory layout is expected as in SetRoomInfo. SetHidden passes a plain UserSettings,
    // which is enough because its mask does not name the buffer.
    Tessik::Memory::MemCpy(&data[0], settings, CP_USER_SETTINGS_FIXED + buffer);
    return SendRoomCommand(context, 0, CP_CMD_SET_USER_INFO, *room, &data[0], data.Number(),
                           L"SetUserInfo, RoomID: %d, Flag: 0x%x, Status: %d", roomID, settings->m_Mask,
                           settings->m_Status);
}

// Names a command for the logs of SendCmdTo and HandleCommandAnswer. The result is a string
// literal, so nobody frees it.
const _char* ChatCommandName(_byte command)
{
    switch (command)
    {
    case CP_CMD_SET_ROOM_INFO: return L"Cmd_SetRoomInfo";
    case CP_CMD_START_GAME: return L"Cmd_StartGame";
    case CP_CMD_SEND_GAME_CMD: return L"Cmd_SendGameCmd";
    case CP_CMD_MATCH_RESULT: return L"Cmd_MatchResult";
    case CP_CMD_KILL_USER: return L"CP_Cmd_KillUser";
    case CP_CMD_SET_USER_INFO: return L"Cmd_SetUserInfo";
    }
    return L"Unknown";
}

// Sends with context 0, so the caller gets no context of its own to tell several commands apart.
_bool ChatClient::SendCmdTo(_dword value, _dword roomID, _byte command, const void* data, _dword length)
{
    const RoomInfo* room = FindRoom(roomID);
    if (room == _null)
    {
        LogError(L"SendDataTo ERROR ,No Room: %d", roomID);
        return _false;
    }
    return SendRoomCommand(0, value, command, *room, data, length, L"SendCmdTo, RoomID: %d, type: %s(%d)", roomID,
                           ChatCommandName(command), command);
}

// Without a match server the game cannot start: the room stops gaming and
// the user hears so at once.
_dword ChatClient::StartGame(_dword value, _dword roomID)
{
    RoomInfo* room = FindRoom(roomID);
    if (room == _null)
    {
        LogError(L"Start Game Error, No room: %d", roomID);
        return 0;
    }
    const Tessik::Array<ServerRecord*>* matchServers = m_pLink->GetServersByType(_MATCH_SERVER_TYPE);
    // A missing list and an empty one mean the same here.
    if (matchServers == _null || matchServers->Number() == 0)
    {
        LogError(L"Match Server Is Invalid, RoomID: %d", roomID);
        // Clears just the gaming bit and leaves the other status bits alone. This changes the
        // local room only; no command is sent to the server.
        room->m_Status &= ~(_dword) _ROOM_GAMING;
        // The UI gets a block of zeros of the full endpoint size instead of a null pointer.
        const _byte endpoint[sizeof(Tessik::Address) + sizeof(_word)] = {};
        if (m_pUI != _null)
            m_pUI->OnStartGame(_RESULT_NO_MATCH_SERVER, roomID, room->m_ChatServerID, 0, 0, 0, 0, endpoint);
        return 0;
    }
    LogInfo(L"Send Start Game, RoomID: %d", roomID);
    const _byte start = 1;
    return SendCmdTo(value, roomID, CP_CMD_START_GAME, &start, sizeof(start));
}

// The kicked user travels as the payload, while value goes into the sender field of the command.
// The address of the parameter is enough, as the payload is copied into the send buffer during the
// call.
_dword ChatClient::KickRoomUser(_dword value, _dword roomID, _dword userID)
{
    if (FindRoom(roomID) == _null)
    {
        LogError(L"KickRoomUser, No Room: %d", roomID);
        return 0;
    }
    return SendCmdTo(value, roomID, CP_CMD_KILL_USER, &userID, sizeof(userID));
}

// A chatServerID of 0 selects the server of the room. The room must be joined even when the caller
// names a server.
_dword ChatClient::QueryUserInfo(_dword context, _dword roomID, _dword chatServerID, _dword userID)
{
    const RoomInfo* room = FindRoom(roomID);
    if (room == _null)
    {
        LogError(L"QueryUserInfo, No Room: %d", roomID);
        return 0;
    }
    CPQueryUserInfo query = CPQueryUserInfo();
    FillHeader(query.m_Header, CP_OP_QUERY_USER_INFO, _VERSION_QUERY_USER, context);
    query.m_RoomID = roomID;
    query.m_UserID = userID;
    return SendDataToServerByID(chatServerID != 0 ? chatServerID : room->m_ChatServerID, &query, sizeof(query),
                                L"Query UserInfo, RoomID: %d, User: %d", roomID, userID);
}

// Here the joined room's server takes precedence and chatServerID is the fallback, the reverse of
// QueryUserInfo. That is why a room that is not joined is logged but still asked about.
_dword ChatClient::QueryRoomInfo(_dword context, _dword roomID, _dword chatServerID)
{
    const RoomInfo* room = FindRoom(roomID);
    if (room == _null)
        LogError(L"Query Room Info, No Room: %d", roomID);
    CPQueryRoomInfo query = CPQueryRoomInfo();
    FillHeader(query.m_Header, CP_OP_QUERY_ROOM_INFO, _VERSION_QUERY_ROOM, context);
    query.m_RoomID = roomID;
    return SendDataToServerByID(room != _null ? room->m_ChatServerID : chatServerID, &query, sizeof(query),
                                L"Query RoomInfo %d", roomID);
}

// Chooses the server as QueryUserInfo does. HandleReload reads a mask of the same kind from the
// incoming message to decide which fields of the members it replaces.
_dword ChatClient::ReloadUserInfo(_dword context, _dword roomID, _dword settingMask, _dword chatServerID,
                                  _dword userID)
{
    const RoomInfo* room = FindRoom(roomID);
    if (room == _null)
    {
        LogError(L"ReloadUserInfo, No Room: %d", roomID);
        return 0;
    }
    CPReloadUserInfo query = CPReloadUserInfo();
    FillHeader(query.m_Header, CP_OP_RELOAD_USER_INFO, _VERSION_RELOAD, context);
    query.m_RoomID = roomID;
    query.m_Mask = settingMask;
    query.m_UserID = userID;
    return SendDataToServerByID(chatServerID != 0 ? chatServerID : room->m_ChatServerID, &query, sizeof(query),
                                L"Reload UserInfo, RoomID: %d, User: %d, Flag:%d", roomID, userID, settingMask);
}

_dword ChatClient::QueryProfanity(_dword time)
{
    // Remembered because HandleProfanity compares the time in the answer with it. It is set before
    // sending, so a failed send leaves the new value in place.
    m_ProfanityTime = time;
    CPQueryProfanity query = CPQueryProfanity();
    FillHeader(query.m_Header, CP_OP_QUERY_PROFANITY, _VERSION_PROFANITY, 0);
    query.m_Time = time;
    LogInfo(L"Send Query Profanity, time : %d", time);
    return SendDataByServerType(_CHAT_SERVER_TYPE, &query, sizeof(query));
}

// Sends one command for each joined room, with a mask that names only the hidden flag. The results
// of the single sends are not collected.
void ChatClient::SetHidden(_bool hidden)
{
    UserSettings settings = UserSettings();
    settings.m_Mask = CP_USER_SET_HIDDEN;
    settings.m_Status = hidden ? _USER_HIDDEN : 0;
    for (_dword i = 0; i < m_Rooms.Number(); i++)
        SetGameUserInfo(0, m_Rooms[i].m_RoomID, &settings);
}

}
