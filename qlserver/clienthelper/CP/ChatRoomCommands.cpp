// ChatClient: the room commands that the chat servers send: room settings,
// member settings (with the start of a game room passed on to its other
// members), the start of a game, a match result, the removal of the user,
// a room's move to another chat server and the leader board. Each command's
// data is checked against what the command needs before it is read.
#include "qlserver/clienthelper/CP/ChatClient.h"

#include "Source/Common/Memory/Memory.h"
#include "Source/Network/Sockets/AddressText.h"
#include "Utils/LSArray.h"

#include "qlserver/clienthelper/CP/ChatRoomMessages.h"
#include "qlserver/clienthelper/Service/ServiceWire.h"

namespace QLClientHelper1
{

namespace
{


// Applies commands from the chat servers to the client's joined rooms and tells the user's
// callback object about them. HandleCommand splits the message into header and body, checks that
// the body is long enough, and passes it to the method for that command. Those methods do not
// check the body's size again, so they must only be called after that check. They look the room up
// by ID, change its record and then call m_pUI, which may be null. The callbacks get pointers into
// the message or to local copies, so these are good only during the call.
const _char* TrueFalse(_bool value)
{
    return value ? L"True" : L"False";
}

// The member settings' own spelling of false.
const _char* TrueFlase(_bool value)
{
    return value ? L"True" : L"Flase";
}

// A leader entry's fixed part is six dwords: kind, value, account ID, character ID, buffer length
// and name length. The other sizes are the least data a command must bring.
enum
{
    _MATCH_RESULT_DATA = 12,
    _KILL_USER_DATA = 4,
    _LEADER_ENTRY_FIXED = 24,
    _LEADER_KIND_HALL_RANKS = 1,
};

// The bytes of the settings' buffer, when the mask names one; 0 when the
// data is shorter than the fixed part.
_qword SettingsLength(const _byte* data, _dword length, _dword fixed, _dword data_size, _dword bufferBit,
                      _dword maskOffset, _dword lengthOffset)
{
    // The mask and the length field are inside the fixed part and cannot be read before it has
    // arrived.
    if (length < fixed)
        return data_size;
    const _dword mask = ReadAt<_dword>(data, maskOffset);
    // The length field counts only when the mask has the buffer bit; otherwise it is ignored,
    // whatever it holds. The 64-bit sum keeps a length near 4 GB from wrapping to a small total.
    return (_qword) data_size + ((mask & bufferBit) != 0 ? ReadAt<_dword>(data, lengthOffset) : 0);
}

int LeaderEntryLength(const _byte* entry, _dword remaining)
{
    if (remaining < _LEADER_ENTRY_FIXED)
        return -1;
    // A buffer of 16 bytes and a name of 12 give 24 + 16 + 12 = 52. TakeLeaderBoard steps by the
    // same sum, so the two must change together.
    const _qword size = (_qword) _LEADER_ENTRY_FIXED + ReadAt<_dword>(entry, 16) + ReadAt<_dword>(entry, 20);
    return size > remaining ? -1 : (int) size;
}

}

void ChatClient::HandleCommand(const QLFC::QLUID* sender, const _byte* data, _dword)
{
    const CPRoomCommand header = ReadAt<CPRoomCommand>(data, 0);
    const _byte* body = data + sizeof(CPRoomCommand);
    // The body's size comes from the command header; the length parameter is not used. The caller
    // must already have made sure that this many bytes follow the header.
    const _dword length = header.m_Length;
    LogRecvNoResult(sender, L"RECV Cmd %s(%d), RoomID: %d, FromUser: %d", ChatCommandName(header.m_Command),
                    header.m_Command, header.m_RoomID, header.m_From);
    // A command without a case here is logged above and otherwise ignored.
    switch (header.m_Command)
    {
    case CP_CMD_SET_ROOM_INFO:
    {
        const _qword expected =
            SettingsLength(body, length, CP_ROOM_SETTINGS_FIXED, CP_ROOM_SETTINGS_DATA, CP_ROOM_SET_BUFFER,
                           offsetof(RoomSettings, m_Mask), offsetof(RoomSettings, m_Length));
        // ~length never equals length, so it marks data that is too short. Longer data is
        // accepted: with 124 expected and 130 received both arguments are 130, while 130 expected
        // and 124 received gives ~124 against 124.
        if (CheckLength(expected > length ? ~length : length, length, L"OnRecvCmd", L"Cmd_SetRoomInfo"))
            TakeRoomSettings(header.m_RoomID, body, length);
        return;
    }
    case CP_CMD_SET_USER_INFO:
    {
        const _qword expected =
            SettingsLength(body, length, CP_USER_SETTINGS_FIXED, CP_USER_SETTINGS_DATA, CP_USER_SET_BUFFER,
                           offsetof(UserSettings, m_Mask), offsetof(UserSettings, m_Length));
        // TakeMemberSettings gets no length, so this check is what covers the buffer bytes it
        // later reads from body.
        if (CheckLength(expected > length ? ~length : length, length, L"OnRecvCmd", L"Cmd_SetUserInfo"))
            TakeMemberSettings(header.m_RoomID, header.m_From, body);
        return;
    }
    case CP_CMD_START_GAME:
        if (m_pUI != _null)
            m_pUI->OnRecvStartGame(header.m_RoomID, 0, body);
        return;
    case CP_CMD_MATCH_RESULT:
        // The result is read at 0 and the address at 4; both are only logged.
        if (CheckLength(length < _MATCH_RESULT_DATA ? ~length : length, length, L"OnRecvCmd", L"Cmd_MatchResult"))
        {
            const Tessik::Address address = ReadAt<Tessik::Address>(body, 4);
            LogInfo(L"CP_Cmd_MatchResult, Result: %d, IP: %s://%s", ReadAt<_dword>(body, 0),
                    Tessik::AddressText::SchemeOf(address), Tessik::AddressText(address).Get());
        }
        return;
    case CP_CMD_KILL_USER:
        // The body must be there but is not read: the room ID in the header is all that is needed.
        if (CheckLength(length < _KILL_USER_DATA ? ~length : length, length, L"OnRecvCmd", L"CP_Cmd_KillUser"))
            LeaveKickedRoom(header.m_RoomID);
        return;
    case CP_CMD_CHANGE_SERVER:
        if (CheckLength(length < sizeof(QLFC::QLUID) ? ~length : length, length, L"OnRecvCmd", L"Unknown"))
            ChangeChatServer(header.m_RoomID, body);
        return;
    case CP_CMD_LEADER_BOARD:
    {
        // The array header must be complete before it is examined, hence the order of the tests.
        // ValidateEach then measures every entry with LeaderEntryLength, and a negative result is
        // turned into a failed length check below.
        const int bytes = length < sizeof(QLFC::Utils::LSArray<_byte>) || !QLFC::Utils::HasArrayOffset(body)
                              ? -1
                              : reinterpret_cast<const QLFC::Utils::LSArray<_byte>*>(body)->ValidateEach(
                                    body + length, LeaderEntryLength);
        if (CheckLength(bytes < 0 ? ~length : length, length, L"OnRecvCmd", L"Unknown"))
            TakeLeaderBoard(header.m_RoomID, body, length);
        return;
    }
    }
}

// The room takes the settings that the mask names; the notice reaches the
// user whether the room is joined or not. A password is logged masked.
void ChatClient::TakeRoomSettings(_dword roomID, const _byte* data, _dword length)
{
    // Starts out zeroed, so fields that a short body does not reach stay 0. The copy stops at the
    // struct's 124 bytes, as the buffer may go on far beyond them.
    RoomSettings settings = RoomSettings();
    Tessik::Memory::MemCpy(&settings, data, length < sizeof(settings) ? length : sizeof(settings));
    // The fields carry no terminator when they are full, so the last character is given up for one
    // before they are used as strings.
    settings.m_Name[ROOM_NAME_CHARACTERS - 1] = 0;
    settings.m_Password[ROOM_PASSWORD_CHARACTERS - 1] = 0;
    RoomInfo* room = FindRoom(roomID);
    const _dword mask = settings.m_Mask;
    // A missing room does not end the method: the log line and the callback at the end still
    // follow.
    if (room == _null)
    {
        LogError(L"%s No Room: %d", L"QLClientHelper1::ChatClient::OnRecvCmd", roomID);
    }
    else
    {
        if ((mask & CP_ROOM_SET_NAME) != 0)
        {
            room->m_Name = settings.m_Name;
            LogInfo(L"RoomInfoChange, RoomID: %d, SetRoomName: %s", roomID, settings.m_Name);
        }
        if ((mask & CP_ROOM_SET_PASSWORD) != 0)
        {
            room->m_Password = settings.m_Password;
            LogInfo(L"RoomInfoChange, RoomID: %d, SetRoomPassword: %s", roomID, L"******");
        }
        if ((mask & CP_ROOM_SET_MAX_USERS) != 0)
        {
            room->m_MaxUsers = settings.m_MaxUsers;
            LogInfo(L"RoomInfoChange, RoomID: %d, SetMaxUserNumber: %d", roomID, settings.m_MaxUsers);
        }
        if ((mask & CP_ROOM_SET_OWNER) != 0)
        {
            room->m_Owner = settings.m_Owner;
            LogInfo(L"RoomInfoChange, RoomID: %d, SetRoomOwner: %d", roomID, settings.m_Owner);
        }
        // Each row ties a mask bit, which says that a flag is being set, to the status flag that
        // holds its new value and to its log line.
        const struct
        {
            _dword m_Bit;
            _dword m_Flag;
            const _char* m_Line;
        } flags[] = {
            { CP_ROOM_SET_HIDDEN, _ROOM_HIDDEN, L"RoomInfoChange, RoomID: %d, SetRoomHide: %s" },
            { CP_ROOM_SET_USER_PASSWORD, _ROOM_USER_PASSWORD, L"RoomInfoChange, RoomID: %d, SetRoomUserPassword: %s" },
            { CP_ROOM_SET_GAMING, _ROOM_GAMING, L"RoomInfoChange, RoomID: %d, SetRoomGaming: %s" },
            { CP_ROOM_SET_PERSISTENT, _ROOM_PERSISTENT, L"RoomInfoChange, RoomID: %d, SetRoomPersistent: %s" },
        };
        for (const auto& flag : flags)
        {
            if ((mask & flag.m_Bit) == 0)
                continue;
            const _bool on = (settings.m_Status & flag.m_Flag) != 0;
            // Only this flag changes: a status of 0x5 with _ROOM_GAMING (0x4) switched off becomes
            // 0x1.
            room->m_Status = on ? (room->m_Status | flag.m_Flag) : (room->m_Status & ~flag.m_Flag);
            LogInfo(flag.m_Line, roomID, TrueFalse(on));
        }
        if ((mask & CP_ROOM_SET_SERVER) != 0)
        {
            room->m_ChatServerID = settings.m_ChatServerID;
            LogInfo(L"RoomInfoChange, RoomID: %d, SetRoomServer: %d", roomID, settings.m_ChatServerID);
        }
        if ((mask & CP_ROOM_SET_BUFFER) != 0)
        {
            // Two hex digits for each of at most four bytes, plus the terminator that the zero
            // fill leaves in place.
            _char shown[9] = {};
            const _byte* buffer = data + CP_ROOM_SETTINGS_FIXED;
            // Stops early for a buffer shorter than four bytes, so nothing behind it is read. The
            // buffer is only shown in the log; the room's record does not keep it.
            for (_dword i = 0; i < 4 && i < settings.m_Length; i++)
            {
                static const _char hex[] = L"0123456789ABCDEF";
                // The high half comes first: 0x3F is shown as 3F.
                shown[i * 2] = hex[buffer[i] >> 4];
                shown[i * 2 + 1] = hex[buffer[i] & 0xF];
            }
            LogInfo(L"RoomInfoChange, RoomID: %d, SetRoomBuffer: %s, Length: %d", roomID, shown, settings.m_Length);
        }
    }
    LogInfo(L"Recv Cmd status: %d, flag: %d ", settings.m_Status, mask);
    if (m_pUI != _null)
        m_pUI->OnRecvSetRoomInfo(roomID, 0, data);
}

void ChatClient::TakeMemberSettings(_dword roomID, _dword from, const _byte* data)
{
    UserSettings settings = UserSettings();
    // Copies the fixed fields only; the buffer is read from data further down.
    Tessik::Memory::MemCpy(&settings, data, CP_USER_SETTINGS_FIXED);
    const _dword mask = settings.m_Mask;
    // Without the buffer bit the length field has no meaning, so it is treated as 0 from here on.
    const _dword bufferLength = (mask & CP_USER_SET_BUFFER) != 0 ? settings.m_Length : 0;
    LogInfo(L"Recv UserInfo Change, User: %d, Flag: 0x%x, Status: 0x%x, Buffer Size: %d", from, mask,
            settings.m_Status, bufferLength);
    RoomInfo* room = FindRoom(roomID);
    // Unlike room settings, a change for an unknown room or member ends here and the user is not
    // told.
    if (room == _null)
    {
        LogError(L"OnRecvGameUserInfoCmd No Room: %d", roomID);
        return;
    }
    ChatUser* member = _null;
    // Stops at the first member with this ID.
    for (_dword i = 0; i < room->m_Members.Number() && member == _null; i++)
    {
        if (room->m_Members[i].m_UserID == from)
            member = &room->m_Members[i];
    }
    if (member == _null)
    {
        LogError(L"OnRecvGameUserInfoCmd, No User: %d", from);
        return;
    }
    const struct
    {
        _dword m_Bit;
        _dword m_Flag;
        const _char* m_Line;
    } flags[] = {
        { CP_USER_SET_HIDDEN, _USER_HIDDEN, L"UserInfoChange, RoomID: %d, UserID: %d, SetHide: %s" },
        { CP_USER_SET_READY, _USER_READY, L"UserInfoChange, RoomID: %d, UserID: %d, SetReady: %s" },
        { CP_USER_SET_GAME_STARTED, _USER_GAME_STARTED, L"UserInfoChange, RoomID: %d, UserID: %d, SetGameRoomStart: %s" },
        { CP_USER_SET_GAME_HOST, _USER_GAME_HOST, L"UserInfoChange, RoomID: %d, UserID: %d, SetGameRoomHost: %s" },
    };
    // Changes the member's flags without logging; the log lines are written by the second loop
    // over the same table, after the other fields are stored.
    for (const auto& flag : flags)
    {
        if ((mask & flag.m_Bit) == 0)
            continue;
        const _bool on = (settings.m_Status & flag.m_Flag) != 0;
        member->m_Status = on ? (member->m_Status | flag.m_Flag) : (member->m_Status & ~flag.m_Flag);
    }
    // A buffer that is empty, or that has CP_MEMBER_BUFFER_LIMIT bytes or more, leaves the
    // member's old buffer as it is. The other settings still apply and the user is still told.
    if (bufferLength > 0 && bufferLength < CP_MEMBER_BUFFER_LIMIT)
    {
        // The new buffer replaces the old one; without this the bytes would be added to it.
        member->m_Buffer.RemoveAll();
        for (_dword i = 0; i < bufferLength; i++)
            member->m_Buffer.Append(data[CP_USER_SETTINGS_FIXED + i]);
    }
    if ((mask & CP_USER_SET_GAME_ROOM) != 0)
    {
        member->m_GameRoomID = settings.m_GameRoomID;
        LogInfo(L"UserInfoChange, RoomID: %d, UserID: %d, GameRoomID: %d", roomID, from, settings.m_GameRoomID);
    }
    if ((mask & CP_USER_SET_HALL_LEVEL) != 0)
    {
        member->m_HallLevel = settings.m_HallLevel;
        LogInfo(L"UserInfoChange, RoomID: %d, UserID: %d, HallLevel: %d", roomID, from, settings.m_HallLevel);
    }
    for (const auto& flag : flags)
    {
        if ((mask & flag.m_Bit) != 0)
            LogInfo(flag.m_Line, roomID, from, TrueFlase((settings.m_Status & flag.m_Flag) != 0));
    }
    if (bufferLength > 0 && bufferLength < CP_MEMBER_BUFFER_LIMIT)
        LogInfo(L"UserInfoChange, RoomID: %d, UserID: %d, SetBuffer, Length: %d", roomID, from, bufferLength);
    // Read after the new game room has been stored, so a message that sets both the room and the
    // start flag reaches the members of the new room. It is kept in a local because member is not
    // used after the callback.
    const _dword gameRoom = member->m_GameRoomID;
    if (m_pUI != _null)
        m_pUI->OnUserInfoChanged(roomID, 0, from, data);
    if ((mask & CP_USER_SET_GAME_STARTED) == 0)
        return;
    // The other members get a notice that names only the start flag. The remaining fields still
    // hold the sender's values, but the mask does not claim them, and length 0 says that no buffer
    // follows.
    UserSettings reduced = settings;
    reduced.m_Mask = CP_USER_SET_GAME_STARTED;
    reduced.m_Length = 0;
    const _bool started = (settings.m_Status & _USER_GAME_STARTED) != 0;
    // The callback ran the user's code, which may have changed the joined rooms, so the earlier
    // pointer is not relied on. If the room is gone, the loop does not run.
    room = FindRoom(roomID);
    for (_dword i = 0; room != _null && i < room->m_Members.Number(); i++)
    {
        ChatUser& other = room->m_Members[i];
        // The sender has already been updated and reported. If it is in game room 7, another
        // member in 7 is changed and one in 9 is left alone.
        if (other.m_UserID == from || other.m_GameRoomID != gameRoom)
            continue;
        // Follows the sender's flag both ways: a start sets it in the others, and a reset clears
        // it.
        other.m_Status = started ? (other.m_Status | _USER_GAME_STARTED) : (other.m_Status & ~(_dword) _USER_GAME_STARTED);
        if (m_pUI != _null)
            m_pUI->OnUserInfoChanged(roomID, 0, other.m_UserID, &reduced);
    }
}

void ChatClient::LeaveKickedRoom(_dword roomID)
{
    const RoomInfo* joined = FindRoom(roomID);
    if (joined == _null)
    {
        LogError(L"Cant Find Joined Room: %d", roomID);
        return;
    }
    // The callback needs the room's data after the room has been removed, so it is copied first.
    // Removing before calling means the user's code already finds the room gone.
    const RoomInfo copy = *joined;
    RemoveJoinedRoom(roomID);
    if (m_pUI != _null)
        m_pUI->OnRecvKillUser(roomID, 0, 0, &copy);
}

void ChatClient::ChangeChatServer(_dword roomID, const _byte* data)
{
    const QLFC::QLUID server = ReadAt<QLFC::QLUID>(data, 0);
    _char text[QLFC::QLUID_TEXT_SIZE];
    // Formatted before the room is looked up, since both the notice and the error line show it.
    QLFC::FormatQLUIDShort(server, text);
    LogInfo(L"Recv Cmd Change CS, RoomID:%d, CS: %s ", roomID, text);
    RoomInfo* room = FindRoom(roomID);
    if (room == _null)
    {
        LogError(L"Change CS Error: cs: %s, No room: %d", text, roomID);
        return;
    }
    // Only this field of the ID is kept as the room's server. The method changes the record and
    // sends nothing itself.
    room->m_ChatServerID = server.m_Field2;
}

// The length is not used: the walk relies on the check of every entry that HandleCommand made
// before the call.
void ChatClient::TakeLeaderBoard(_dword roomID, const _byte* data, _dword)
{
    const QLFC::Utils::LSArray<_byte> array = ReadAt<QLFC::Utils::LSArray<_byte>>(data, 0);
    LogInfo(L"Recv Cmd Leader Board, RoomID: %d, Number: %d", roomID, array.mNumber);
    RoomInfo* room = FindRoom(roomID);
    // Declared outside the branches because the callback gets it either way; for an unknown room
    // it is empty.
    Tessik::Array<LeaderBoardEntry> entries;
    if (room == _null)
    {
        LogError(L"OnLeaderBoardRecv, No Room: %d", roomID);
    }
    else
    {
        // The offset counts from the array header, which is at the start of data.
        _dword position = array.mOffset;
        for (_dword i = 0; i < array.mNumber; i++)
        {
            LeaderBoardEntry entry;
            entry.m_Kind = ReadAt<_dword>(data, position);
            entry.m_Value = ReadAt<_dword>(data, position + 4);
            entry.m_AccountID = ReadAt<_dword>(data, position + 8);
            entry.m_CharacterID = ReadAt<_dword>(data, position + 12);
            entry.m_BufferLength = ReadAt<_dword>(data, position + 16);
            entry.m_NameLength = ReadAt<_dword>(data, position + 20);
            const _byte* buffer = data + position + _LEADER_ENTRY_FIXED;
            for (_dword b = 0; b < entry.m_BufferLength; b++)
                entry.m_Buffer.Append(buffer[b]);
            Tessik::Array<_char> name;
            // The name length is in bytes: 12 bytes give 6 characters, and an odd last byte is
            // dropped. The name starts right after the buffer, at any address, so each character
            // goes through ReadAt.
            for (_dword c = 0; c < entry.m_NameLength / sizeof(_char); c++)
                name.Append(ReadAt<_char>(buffer + entry.m_BufferLength, c * sizeof(_char)));
            // Ends the string and also makes name[0] exist when the name is empty.
            name.Append(0);
            entry.m_Name = Tessik::String(&name[0]);
            LogInfo(L"LeaderBoard - RoomID: %d, AccID: %d, BuffLen: %d, KessID: %d", roomID, entry.m_AccountID,
                    entry.m_BufferLength, entry.m_CharacterID);
            // The buffer of this kind holds an array of its own, so it must at least have room for
            // the array header before that is examined.
            if (entry.m_Kind == _LEADER_KIND_HALL_RANKS && entry.m_BufferLength >= sizeof(QLFC::Utils::LSArray<_byte>))
            {
                const QLFC::Utils::LSArray<_qword>* ranks = reinterpret_cast<const QLFC::Utils::LSArray<_qword>*>(buffer);
                // The inner array must end within this entry's buffer. If it fails the check or
                // has no bytes, the entry is still kept, with its raw buffer and no ranks.
                if (QLFC::Utils::HasArrayOffset(buffer) && ranks->Validate(buffer + entry.m_BufferLength) > 0)
                {
                    for (_dword r = 0; r < ranks->mNumber; r++)
                    {
                        // Each rank is a pair of dwords, 8 bytes: the pair for r = 2 begins 16
                        // bytes after the first one. The offset counts from the start of the
                        // buffer.
                        const _byte* pair = buffer + ranks->mOffset + r * 8;
                        const _dword first = ReadAt<_dword>(pair, 0);
                        const _dword second = ReadAt<_dword>(pair, 4);
                        // Pairs are stored flat, so pair r is found at indexes 2r and 2r + 1.
                        entry.m_HallRanks.Append(first);
                        entry.m_HallRanks.Append(second);
                        LogInfo(L"HallRank - RoomID: %d, HallRank: %d, %d", roomID, first, second);
                    }
                }
            }
            // Uses the full name length, including an odd byte the name left out; otherwise the
            // next entry would be read from the wrong place. From position 8, a buffer of 16 and a
            // name of 12 lead to 60.
            position += _LEADER_ENTRY_FIXED + entry.m_BufferLength + entry.m_NameLength;
            entries.Append(entry);
        }
        // Replaces the whole former board; entries are not merged, and a message without entries
        // empties it.
        room->m_LeaderBoard = entries;
    }
    if (m_pUI != _null)
        m_pUI->OnRecvRoomCmd10(roomID, &entries);
}

}
