// ChatClient: what arrives in joined rooms: room data by its type, the
// answers of room data and commands, member and room information, interest
// notices, the profanity list and reloaded member settings. Texts are copied
// into strings of the client's own, never terminated inside the packet.
#include "qlserver/clienthelper/CP/ChatClient.h"

#include "Source/Common/Memory/Memory.h"
#include "Source/Common/Text/StringFormatter.h"
#include "Utils/LSArray.h"

#include "qlserver/clienthelper/CP/ChatRoomMessages.h"
#include "qlserver/clienthelper/Client/IClientHost.h"
#include "qlserver/clienthelper/Service/ServiceWire.h"

namespace QLClientHelper1
{

namespace
{



}

// The first byte of the packet is its operation code and picks the handler. The caller must pass
// at least that byte, and a code that is not listed is dropped without a log entry.
void ChatClient::HandleRoomTraffic(const QLFC::QLUID* sender, const _byte* data, _dword length)
{
    switch (data[0])
    {
    case CP_OP_ROOM_DATA: HandleRoomData(sender, data, length); break;
    case CP_OP_ROOM_DATA_ANSWER: HandleRoomDataAnswer(sender, data); break;
    case CP_OP_ROOM_COMMAND: HandleCommand(sender, data, length); break;
    case CP_OP_ROOM_COMMAND_ANSWER: HandleCommandAnswer(sender, data); break;
    case CP_OP_USER_INFO_ANSWER: HandleUserInfo(sender, data, length); break;
    case CP_OP_ROOM_INFO_ANSWER: HandleRoomInfo(sender, data, length); break;
    case CP_OP_INTEREST_USER: HandleInterest(sender, data); break;
    case CP_OP_PROFANITY_ANSWER: HandleProfanity(sender, data, length); break;
    case CP_OP_RELOAD_USER_INFO_ANSWER: HandleReload(sender, data, length); break;
    }
}

// Chat, invitations and invitation answers return from inside the switch. Every other data type
// falls out of it and reaches the UI as raw bytes through OnRecvData.
void ChatClient::HandleRoomData(const QLFC::QLUID* sender, const _byte* data, _dword)
{
    const CPRoomData header = ReadAt<CPRoomData>(data, 0);
    const _byte* body = data + sizeof(CPRoomData);
    // This is the payload length announced in the header, not the length of the packet.
    const _dword length = header.m_Length;
    // This field of the sender is the chat server's ID, the same value that OnServerStatusChanged
    // compares with m_ChatServerID.
    const _dword server = sender->m_Field2;
    switch (header.m_DataType)
    {
    case CP_DATA_CHAT:
    case CP_DATA_CHAT_2:
    case CP_DATA_CHAT_5:
    {
        // The string belongs to this block, so the pointer given to OnChat ends with the call.
        const Tessik::String text = TextOfBytes(body, length);
        LogRecvNoResult(sender, L"Recv Chat Data From: %d To %d, RoomID:%d, Content: %s", header.m_From, header.m_To,
                        header.m_RoomID, text.Text());
        if (m_pUI != _null)
            m_pUI->OnChat(header.m_DataType, header.m_RoomID, 0, header.m_To, header.m_From, text.Text());
        return;
    }
    case CP_DATA_INVITATION:
    {
        // Measured up to m_Data and not with sizeof, so an invitation that carries less than the
        // full data area is accepted too.
        const _dword fixed = offsetof(CPInvitation, m_Data);
        // The inner length is read only when the fixed part is complete; a shorter payload gives 0
        // and is refused below.
        const _dword dataLength = length >= fixed ? ReadAt<_dword>(body, offsetof(CPInvitation, m_Length)) : 0;
        // The order of the tests matters: length - fixed would wrap if length were the smaller
        // one. With a fixed part of 100 and a length of 120, an announced data length of 30 is
        // refused because only 20 bytes are left.
        if (length < fixed || dataLength > length - fixed || dataLength > _INVITATION_DATA)
        {
            // Capped so that fixed + most cannot overflow when the announced data length is huge.
            const _dword most = dataLength > _INVITATION_DATA ? (_dword) _INVITATION_DATA : dataLength;
            CheckLength(fixed + most, length, L"OnRecvData", L"Invitation");
            return;
        }
        CPInvitation invitation = CPInvitation();
        // Copies only the fixed part. The data itself is not copied, and the UI gets a pointer to
        // it inside the packet.
        Tessik::Memory::MemCpy(&invitation, body, fixed);
        // The count stops one short of the field size, so the field needs no terminator of its
        // own.
        const Tessik::String name(invitation.m_Name, ROOM_NAME_CHARACTERS - 1);
        const Tessik::String password(invitation.m_Password, ROOM_PASSWORD_CHARACTERS - 1);
        LogRecvNoResult(sender, L"be Invited To Room, From User: (%d-%d) To Room: %s(%d), RoomType: %d", header.m_From,
                        header.m_From, name.Text(), invitation.m_RoomID, invitation.m_RoomType);
        if (m_pUI != _null)
            m_pUI->OnInvitedToRoom(header.m_RoomID, server, header.m_From, name.Text(), invitation.m_RoomID,
                                   invitation.m_ChatServerID, invitation.m_HasPassword, password.Text(),
                                   invitation.m_RoomType, body + fixed, dataLength);
        return;
    }
    case CP_DATA_INVITATION_ANSWER:
    {
        const _dword fixed = sizeof(CPInvitationAnswer);
        // A payload that is too short gives an empty answer instead of a read past its end.
        const CPInvitationAnswer answer = length >= fixed ? ReadAt<CPInvitationAnswer>(body, 0) : CPInvitationAnswer();
        if (length < fixed || answer.m_Length > length - fixed)
        {
            // Adding the announced length to the fixed size could wrap, so the complement stands
            // for a size that cannot be met: a length of 20 gives 0xFFFFFFEB, far above any value
            // of a 16-bit length.
            CheckLength(length < fixed ? fixed : ~length, length, L"OnRecvData", L"InvitationAnswer");
            return;
        }
        LogRecvNoResult(sender, L"OnInviteUserReturn From: %d", header.m_From);
        if (m_pUI != _null)
            m_pUI->OnInviteUserReturn(header.m_RoomID, server, header.m_From, answer.m_Answer, answer.m_RoomID, 0,
                                      body + fixed, answer.m_Length);
        return;
    }
    }
    // Only data types without a case of their own get here. The body points into the packet, so
    // the UI has to copy it to keep it.
    LogRecvNoResult(sender, L"OnRecvChatData, From User:%d, To User:%d, DataType:%d, RoomID:%d, data length:%d",
                    header.m_From, header.m_To, header.m_DataType, header.m_RoomID, length);
    if (m_pUI != _null)
        m_pUI->OnRecvData(header.m_DataType, header.m_RoomID, server, header.m_To, header.m_From, body, length);
}

// Success and data type 0 end after the log line. Of the failures, only those of the chat types
// tested below and of invitations are passed to the UI.
void ChatClient::HandleRoomDataAnswer(const QLFC::QLUID* sender, const _byte* data)
{
    const CPRoomDataAnswer answer = ReadAt<CPRoomDataAnswer>(data, 0);
    LogRecv(answer.m_Result, sender, L"SendDataRes, DataType: %d,RoomID: %d, ToUser: %d", answer.m_DataType,
            answer.m_RoomID, answer.m_To);
    if (answer.m_Result == _RESULT_DATA_SENT || answer.m_DataType == 0)
        return;
    if (answer.m_DataType == CP_DATA_CHAT || answer.m_DataType == CP_DATA_CHAT_2)
    {
        const Tessik::String text = ResultText(answer.m_Result);
        LogError(L"OnRecvMsgRes Send Data To %d, in Room: %d, Error:%s(%d)", answer.m_To, answer.m_RoomID, text.Text(),
                 answer.m_Result);
        if (m_pUI != _null)
            m_pUI->OnRecvMsgRes(answer.m_Result, answer.m_DataType, answer.m_RoomID, answer.m_To);
    }
    else if (answer.m_DataType == CP_DATA_INVITATION && m_pUI != _null)
    {
        // A failed invitation uses the same callback as the invitee's own reply. The invited user
        // takes the place of the sender, the server's result the place of the answer, and the one
        // room ID known here fills both room parameters.
        m_pUI->OnInviteUserReturn(answer.m_RoomID, sender->m_Field2, answer.m_To, answer.m_Result, answer.m_RoomID, 0,
                                  _null, 0);
    }
}

// Returns the context of the header to the UI, so that it can match the result with its request.
// Commands without a case below are only logged.
void ChatClient::HandleCommandAnswer(const QLFC::QLUID* sender, const _byte* data)
{
    const CPRoomCommandAnswer answer = ReadAt<CPRoomCommandAnswer>(data, 0);
    LogRecv(answer.m_Result, sender, L"OnSendCmdResult, RoomID: %d, CS: %d, type: %s(%d)", answer.m_RoomID,
            sender->m_Field2, ChatCommandName(answer.m_Command), answer.m_Command);
    if (m_pUI == _null)
        return;
    const _dword context = answer.m_Header.m_Context;
    switch (answer.m_Command)
    {
    case CP_CMD_SET_ROOM_INFO: m_pUI->OnSetRoomInfoResult(context, answer.m_Result, answer.m_RoomID, 0); break;
    case CP_CMD_START_GAME: m_pUI->OnStartGameCmdResult(context, answer.m_Result, answer.m_RoomID, 0); break;
    case CP_CMD_SET_USER_INFO: m_pUI->OnSetUserInfoResult(context, answer.m_Result, answer.m_RoomID, 0); break;
    case CP_CMD_KILL_USER: m_pUI->OnKillUserResult(context, answer.m_Result, answer.m_RoomID, 0); break;
    }
}

namespace
{

// Replaces the old contents, so a length of 0 leaves the buffer empty.
void CopyBuffer(Tessik::Array<_byte>& buffer, const _byte* bytes, _dword length)
{
    buffer.RemoveAll();
    for (_dword i = 0; i < length; i++)
        buffer.Append(bytes[i]);
}

// The pointer leads into the room's member array and must not be kept once members are added or
// removed.
ChatUser* FindMember(RoomInfo& room, _dword userID)
{
    for (_dword i = 0; i < room.m_Members.Number(); i++)
    {
        if (room.m_Members[i].m_UserID == userID)
            return &room.m_Members[i];
    }
    return _null;
}

}

// Refreshes the stored member if the room and the user are known. The UI is told in any case,
// since a query may also concern somebody who is not in the stored list.
void ChatClient::HandleUserInfo(const QLFC::QLUID* sender, const _byte* data, _dword)
{
    const CPUserInfoAnswer answer = ReadAt<CPUserInfoAnswer>(data, 0);
    const _byte* buffer = data + sizeof(CPUserInfoAnswer);
    LogRecv(answer.m_Result, sender, L"OnUserInfo Recv, User: %d, RoomID: %d, BufferLen: %d ", answer.m_AskedUserID,
            answer.m_RoomID, answer.m_Length);
    RoomInfo* room = FindRoom(answer.m_RoomID);
    // An unknown room gives a null member as well, so the branches below log a missing user only
    // when the room itself exists.
    ChatUser* member = room != _null ? FindMember(*room, answer.m_AskedUserID) : _null;
    if (member != _null)
    {
        member->m_Status = answer.m_User.m_Status;
        member->m_UserID = answer.m_User.m_UserID;
        member->m_UserName = FieldText(answer.m_User.m_Name, 16);
        CopyBuffer(member->m_Buffer, buffer, answer.m_Length);
    }
    else if (room != _null)
    {
        LogError(L"OnUserInfoRecv, No User: %d", answer.m_AskedUserID);
    }
    if (m_pUI != _null)
        m_pUI->OnUserInfoRecv(answer.m_Header.m_Context, answer.m_Result, answer.m_RoomID, 0, &answer.m_User, buffer,
                              answer.m_Length);
}

// Overwrites the stored description of a joined room with the server's. The password and the
// member list are not part of it and stay as they were. An answer about a room that is not joined
// goes only to the UI.
void ChatClient::HandleRoomInfo(const QLFC::QLUID* sender, const _byte* data, _dword)
{
    CPRoomInfoAnswer answer = ReadAt<CPRoomInfoAnswer>(data, 0);
    const _byte* buffer = data + sizeof(CPRoomInfoAnswer);
    LogRecv(answer.m_Result, sender, L"OnRoomInfo Recv, RoomID: %d,BufferLen: %d ", answer.m_Room.m_RoomID,
            answer.m_Length);
    RoomInfo* room = FindRoom(answer.m_RoomID);
    if (room != _null)
    {
        room->m_MaxUsers = answer.m_Room.m_MaxUsers;
        room->m_Owner = answer.m_Room.m_Owner;
        room->m_Name = FieldText(answer.m_Room.m_Name, ROOM_NAME_CHARACTERS);
        room->m_AreaID = answer.m_Room.m_AreaID;
        // Later sends for this room go to the server named here, and OnServerStatusChanged uses
        // the same field to find the rooms of a lost server.
        room->m_ChatServerID = answer.m_Room.m_ChatServerID;
        room->m_Status = answer.m_Room.m_Status;
        room->m_RoomType = answer.m_Room.m_RoomType;
        CopyBuffer(room->m_Buffer, buffer, answer.m_Length);
    }
    if (m_pUI != _null)
        m_pUI->OnRoomInfoRecv(answer.m_Header.m_Context, answer.m_Result, answer.m_RoomID, sender->m_Field2,
                              &answer.m_Room, buffer, answer.m_Length);
}

// Keeps nothing of the notice; the room list is not consulted, so it reaches the UI for a room
// that is not joined too.
void ChatClient::HandleInterest(const QLFC::QLUID* sender, const _byte* data)
{
    const CPInterest notice = ReadAt<CPInterest>(data, 0);
    LogRecvNoResult(sender, L"OnInterestUser, RoomID: %d", notice.m_RoomID);
    if (m_pUI != _null)
        m_pUI->OnInterestUser(sender->m_Field2, notice.m_RoomID, notice.m_Interest);
}

namespace
{

// The _PROFANITY_ values are byte positions in the answer: the time at 8, the flag of the first
// list at 12, and the two array headers at 16 and 24. The _LIST_ values tell the UI what kind of
// list it receives.
enum
{
    _PROFANITY_TIME = 8,
    _PROFANITY_FIRST_FLAG = 12,
    _PROFANITY_FIRST = 16,
    _PROFANITY_SECOND = 24,
    _LIST_CURRENT = 0,
    _LIST_FIRST = 1,
    _LIST_SECOND = 2,
    _LIST_FIRST_REPLACING = 3,
};

// The words of the text in the byte array at offset (length checked).
Tessik::Array<Tessik::String> WordsAt(const _byte* data, _dword offset)
{
    const QLFC::Utils::LSArray<_byte> array = ReadAt<QLFC::Utils::LSArray<_byte>>(data, offset);
    const _dword bytes = array.mNumber != 0 ? array.mNumber : 0;
    // The text lies relative to the array header, not to the packet: a header at 16 with an
    // mOffset of 40 puts it at byte 56. An empty array reads no text at all.
    const Tessik::String text = bytes != 0 ? TextOfBytes(data + offset + array.mOffset, bytes) : Tessik::String();
    Tessik::Array<Tessik::String> words;
    Tessik::StringFormatter::SplitString(text, words, L"\n", L" \t");
    return words;
}

}

// Can call the UI up to twice, once for each list that contains words. If both are empty and the
// time is new, it makes no call.
void ChatClient::HandleProfanity(const QLFC::QLUID* sender, const _byte* data, _dword)
{
    const _dword time = ReadAt<_dword>(data, _PROFANITY_TIME);
    // These two sizes serve the log line only; WordsAt reads the array headers again for itself.
    const _dword first = ReadAt<_dword>(data, _PROFANITY_FIRST);
    const _dword second = ReadAt<_dword>(data, _PROFANITY_SECOND);
    LogRecvNoResult(sender, L"OnQueryProfanity , time: %d, Size: %d-%d ", time, first, second);
    if (m_pUI == _null)
        return;
    // The same time as in the last QueryProfanity means that the UI's list is still current. It
    // gets an empty list marked _LIST_CURRENT, which must not be taken as an order to clear its
    // words.
    if (time == m_ProfanityTime)
    {
        const Tessik::Array<Tessik::String> none;
        m_pUI->OnQueryBanWordRes(_LIST_CURRENT, time, 0, &none);
        return;
    }
    const Tessik::Array<Tessik::String> firstWords = WordsAt(data, _PROFANITY_FIRST);
    // The flag in the packet decides whether the first list is announced as replacing.
    if (firstWords.Number() != 0)
        m_pUI->OnQueryBanWordRes(ReadAt<_dword>(data, _PROFANITY_FIRST_FLAG) != 0 ? _LIST_FIRST_REPLACING : _LIST_FIRST,
                                 time, 0, &firstWords);
    const Tessik::Array<Tessik::String> secondWords = WordsAt(data, _PROFANITY_SECOND);
    if (secondWords.Number() != 0)
        m_pUI->OnQueryBanWordRes(_LIST_SECOND, time, (_dword) -1, &secondWords);
}

// Updates the known members of a joined room, and hands the UI one settings record for each of
// them that holds the fields chosen by the mask.
void ChatClient::HandleReload(const QLFC::QLUID* sender, const _byte* data, _dword)
{
    const CPReloadUserInfo header = ReadAt<CPReloadUserInfo>(data, 0);
    const QLFC::Utils::LSArray<_byte> entries = ReadAt<QLFC::Utils::LSArray<_byte>>(data, 16);
    LogRecvNoResult(sender, L"OnReloadUserInfoRecv, roomID:%d, user count:%d", header.m_RoomID, entries.mNumber);
    RoomInfo* room = FindRoom(header.m_RoomID);
    if (room == _null)
        return;
    // The entries lie relative to their array header at byte 16, as the users in HandleUserList do
    // to their number field.
    _dword position = 16 + entries.mOffset;
    for (_dword i = 0; i < entries.mNumber; i++)
    {
        // An entry has the user ID at 0, the game room at 4, the hall level at 8 and the header of
        // its buffer at 16, which makes 24 fixed bytes.
        const _dword userID = ReadAt<_dword>(data, position);
        const _dword gameRoomID = ReadAt<_dword>(data, position + 4);
        const _dword hallLevel = ReadAt<_dword>(data, position + 8);
        const QLFC::Utils::LSArray<_byte> buffer = ReadAt<QLFC::Utils::LSArray<_byte>>(data, position + 16);
        const _byte* bytes = data + position + 16 + buffer.mOffset;
        const _dword bufferLength = buffer.mNumber;
        // Moves on before the member is looked up, so that the continue below still leads to the
        // next entry. An entry at 100 with a buffer of 10 bytes is followed by one at 134.
        position += 24 + bufferLength;
        ChatUser* member = FindMember(*room, userID);
        if (member == _null)
            continue;
        // The record has the layout that SetGameUserInfo reads: the fixed settings first, then the
        // buffer directly behind them. It lives for this one pass, so the UI has to copy it.
        _byte record[CP_USER_SETTINGS_FIXED + CP_RELOAD_BUFFER_LIMIT] = {};
        UserSettings settings = UserSettings();
        // Both ends are excluded. An empty buffer leaves the member's old one in place, and the
        // longest one taken is one byte below the limit, so at least one zero follows it in the
        // record.
        if ((header.m_Mask & CP_USER_SET_BUFFER) != 0 && bufferLength > 0 && bufferLength < CP_RELOAD_BUFFER_LIMIT)
        {
            CopyBuffer(member->m_Buffer, bytes, bufferLength);
            Tessik::Memory::MemCpy(record + CP_USER_SETTINGS_FIXED, bytes, bufferLength);
            // The mask of the record is built from what was really applied. When a buffer is left
            // out, its bit is missing although the header's mask has it.
            settings.m_Mask |= CP_USER_SET_BUFFER;
            settings.m_Length = bufferLength;
        }
        if ((header.m_Mask & CP_USER_SET_GAME_ROOM) != 0)
        {
            member->m_GameRoomID = gameRoomID;
            settings.m_GameRoomID = gameRoomID;
            settings.m_Mask |= CP_USER_SET_GAME_ROOM;
        }
        if ((header.m_Mask & CP_USER_SET_HALL_LEVEL) != 0)
        {
            member->m_HallLevel = hallLevel;
            settings.m_HallLevel = hallLevel;
            settings.m_Mask |= CP_USER_SET_HALL_LEVEL;
        }
        // Copied last, when the mask and the length are final. Only the fixed part is written, so
        // the buffer bytes placed behind it remain.
        Tessik::Memory::MemCpy(record, &settings, CP_USER_SETTINGS_FIXED);
        if (m_pUI != _null)
            m_pUI->OnUserInfoChanged(header.m_RoomID, 0, userID, record);
    }
}

}
