// The chat service's room traffic on the wire: the fixed parts of room data,
// room commands and their answers, the queries, and the invitation record.
#pragma once

#include "Common/TessikTypes.h"

#include "qlserver/clienthelper/CP/ChatRecords.h"
#include "qlserver/clienthelper/Service/ServiceHeader.h"

#include <stddef.h>

namespace QLClientHelper1
{

enum
{
    // Room data types.
    CP_DATA_CHAT = 1,
    CP_DATA_CHAT_2 = 2,
    CP_DATA_INVITATION = 3,
    CP_DATA_INVITATION_ANSWER = 4,
    CP_DATA_CHAT_5 = 5,

    // Room commands.
    CP_CMD_SET_ROOM_INFO = 1,
    CP_CMD_START_GAME = 3,
    CP_CMD_SEND_GAME_CMD = 5,
    CP_CMD_MATCH_RESULT = 6,
    CP_CMD_KILL_USER = 7,
    CP_CMD_CHANGE_SERVER = 8,
    CP_CMD_LEADER_BOARD = 10,
    CP_CMD_SET_USER_INFO = 11,

    // The room settings' mask.
    CP_ROOM_SET_NAME = 0x1,
    CP_ROOM_SET_PASSWORD = 0x2,
    CP_ROOM_SET_SERVER = 0x10,
    CP_ROOM_SET_OWNER = 0x20,
    CP_ROOM_SET_BUFFER = 0x40,
    CP_ROOM_SET_MAX_USERS = 0x80,
    CP_ROOM_SET_PERSISTENT = 0x100,
    CP_ROOM_SET_USER_PASSWORD = 0x200,
    CP_ROOM_SET_GAMING = 0x400,
    CP_ROOM_SET_HIDDEN = 0x800,

    // The member settings' mask.
    CP_USER_SET_BUFFER = 0x4,
    CP_USER_SET_READY = 0x10,
    CP_USER_SET_HIDDEN = 0x20,
    CP_USER_SET_GAME_STARTED = 0x40,
    CP_USER_SET_GAME_HOST = 0x80,
    CP_USER_SET_GAME_ROOM = 0x100,
    CP_USER_SET_HALL_LEVEL = 0x200,

    // The fixed parts of the settings records as commands carry them: the
    // record's fields and three bytes more, then the buffer.
    CP_ROOM_SETTINGS_FIXED = 120,
    CP_ROOM_SETTINGS_DATA = 123,
    CP_USER_SETTINGS_FIXED = 20,
    CP_USER_SETTINGS_DATA = 23,
    CP_MEMBER_BUFFER_LIMIT = 1024000,
    CP_RELOAD_BUFFER_LIMIT = 1024,
};

// The name of a room command as the log lines show it ("Unknown" for one
// without a name).
const _char* ChatCommandName(_byte command);

#pragma pack(push, 1)

// Op 12, followed by m_Length bytes.
struct CPRoomData
{
    ServiceHeader m_Header;
    _dword m_To;
    _dword m_From;
    _dword m_DataType;
    _dword m_RoomID;
    _word m_Length;
};

struct CPRoomDataAnswer
{
    ServiceHeader m_Header;
    _dword m_Result;
    _dword m_DataType;
    _dword m_RoomID;
    _dword m_To;
};

// Op 20, followed by m_Length bytes.
struct CPRoomCommand
{
    ServiceHeader m_Header;
    _dword m_From;
    _byte m_Command;
    _dword m_RoomID;
    _dword m_Length;
};

struct CPRoomCommandAnswer
{
    ServiceHeader m_Header;
    _dword m_Result;
    _byte m_Command;
    _dword m_RoomID;
};

struct CPQueryUserInfo
{
    ServiceHeader m_Header;
    _dword m_RoomID;
    _dword m_UserID;
};

// What op 26 tells of a member.
struct CPUserInformation
{
    _dword m_UserID;
    _char m_Name[16];
    _dword m_Status;
};

// Op 26, followed by m_Length bytes of the member's buffer.
struct CPUserInfoAnswer
{
    ServiceHeader m_Header;
    _dword m_Result;
    _dword m_RoomID;
    _dword m_AskedUserID;
    CPUserInformation m_User;
    _dword m_Length;
};

struct CPQueryRoomInfo
{
    ServiceHeader m_Header;
    _dword m_RoomID;
};

// Op 28, followed by m_Length bytes of the room's buffer.
struct CPRoomInfoAnswer
{
    ServiceHeader m_Header;
    _dword m_Result;
    _dword m_RoomID;
    RoomRecord m_Room;
    _dword m_Length;
};

struct CPInterest
{
    ServiceHeader m_Header;
    _dword m_Interest;
    _dword m_RoomID;
};

struct CPQueryProfanity
{
    ServiceHeader m_Header;
    _dword m_Time;
};

struct CPReloadUserInfo
{
    ServiceHeader m_Header;
    _dword m_RoomID;
    _dword m_Mask;
    _dword m_UserID;
};

// The data of an invitation (room data of type 3).
struct CPInvitation
{
    _dword m_RoomID;
    _dword m_ChatServerID;
    _char m_Name[ROOM_NAME_CHARACTERS];
    _char m_Password[ROOM_PASSWORD_CHARACTERS];
    _dword m_HasPassword;
    _dword m_RoomType;
    _dword m_Length;
    _byte m_Data[512];
};

// The data of an invitation's answer (type 4), followed by m_Length bytes.
struct CPInvitationAnswer
{
    _dword m_RoomID;
    _dword m_Answer;
    _dword m_Length;
};

#pragma pack(pop)

static_assert(sizeof(CPRoomData) == 26 && sizeof(CPRoomDataAnswer) == 24, "room data");
static_assert(sizeof(CPRoomCommand) == 21 && sizeof(CPRoomCommandAnswer) == 17, "room commands");
static_assert(sizeof(CPQueryUserInfo) == 16 && sizeof(CPUserInfoAnswer) == 64, "user information");
static_assert(sizeof(CPQueryRoomInfo) == 12 && sizeof(CPRoomInfoAnswer) == 116, "room information");
static_assert(sizeof(CPInterest) == 16 && sizeof(CPQueryProfanity) == 12 && sizeof(CPReloadUserInfo) == 20,
              "queries");
static_assert(sizeof(CPInvitation) == 628 && offsetof(CPInvitation, m_Password) == 72 &&
                  offsetof(CPInvitation, m_Data) == 116,
              "invitation");
static_assert(sizeof(CPInvitationAnswer) == 12, "invitation answer");

}
