// The byte-exact records of the chat service that travel on the wire and that
// the user hands to or gets from the framework: a room as the servers
// describe it, a room's settings and a member's settings.
#pragma once

#include "Common/TessikTypes.h"

#include <stddef.h>

namespace QLClientHelper1
{

enum
{
    ROOM_NAME_CHARACTERS = 32,
    ROOM_PASSWORD_CHARACTERS = 16,
};

// Room status flags.
enum
{
    _ROOM_PERSISTENT = 0x1,
    _ROOM_USER_PASSWORD = 0x2,
    _ROOM_GAMING = 0x4,
    _ROOM_HIDDEN = 0x8,
};

#pragma pack(push, 1)

// A room as a server lists it (96 bytes). The name is UTF-16, NUL-terminated
// when shorter than its field; the value at m_Value passes through unchanged.
struct RoomRecord
{
    _dword m_RoomID;
    _char m_Name[ROOM_NAME_CHARACTERS];
    _dword m_AreaID;
    _dword m_RoomType;
    _dword m_Status;
    _dword m_Value;
    _dword m_Owner;
    _dword m_MaxUsers;
    _dword m_ChatServerID;
};

// What SetRoomInfo changes in a room, and what a room's change notice
// carries: the fields whose m_Mask bit is set; the buffer's m_Length bytes
// follow m_Buffer in the same block when the mask has the buffer bit.
struct RoomSettings
{
    _char m_Name[ROOM_NAME_CHARACTERS];
    _char m_Password[ROOM_PASSWORD_CHARACTERS];
    _dword m_Mask;
    _dword m_Status;
    _dword m_ChatServerID;
    _dword m_MaxUsers;
    _dword m_Owner;
    _dword m_Length;
    _byte m_Buffer[4];
};

// What SetGameUserInfo changes in the user's membership of a room, and what a
// member's change notice carries; the buffer as in RoomSettings.
struct UserSettings
{
    _dword m_Mask;
    _dword m_GameRoomID;
    _dword m_HallLevel;
    _dword m_Status;
    _dword m_Length;
    _byte m_Buffer[4];
};

#pragma pack(pop)

static_assert(sizeof(RoomRecord) == 96, "RoomRecord size");
static_assert(offsetof(RoomRecord, m_AreaID) == 68 && offsetof(RoomRecord, m_RoomType) == 72 &&
                  offsetof(RoomRecord, m_Status) == 76 && offsetof(RoomRecord, m_Value) == 80 &&
                  offsetof(RoomRecord, m_Owner) == 84 && offsetof(RoomRecord, m_MaxUsers) == 88 &&
                  offsetof(RoomRecord, m_ChatServerID) == 92,
              "RoomRecord layout");
static_assert(offsetof(RoomSettings, m_Password) == 64 && offsetof(RoomSettings, m_Mask) == 96 &&
                  offsetof(RoomSettings, m_Status) == 100 && offsetof(RoomSettings, m_ChatServerID) == 104 &&
                  offsetof(RoomSettings, m_MaxUsers) == 108 && offsetof(RoomSettings, m_Owner) == 112 &&
                  offsetof(RoomSettings, m_Length) == 116 && offsetof(RoomSettings, m_Buffer) == 120,
              "RoomSettings layout");
static_assert(offsetof(UserSettings, m_GameRoomID) == 4 && offsetof(UserSettings, m_HallLevel) == 8 &&
                  offsetof(UserSettings, m_Status) == 12 && offsetof(UserSettings, m_Length) == 16 &&
                  offsetof(UserSettings, m_Buffer) == 20,
              "UserSettings layout");

}
