// The chat service's records as the framework keeps them and its user reads
// them: the area tree with the rooms listed in each area, a joined room with
// its members, and a member.
#pragma once

#include "Common/Array.h"
#include "Common/List.h"
#include "Common/TessikTypes.h"
#include "Source/Common/Text/String.h"

#include "qlserver/clienthelper/CP/ChatRecords.h"

namespace QLClientHelper1
{

// One room of an area's list.
struct RoomListEntry
{
    _dword m_RoomID;
    _char m_Name[ROOM_NAME_CHARACTERS];
    _char m_Text[ROOM_PASSWORD_CHARACTERS];
    _dword m_MaxUsers;
    _dword m_Value;
    _dword m_Status;
    _dword m_AreaID;
    _dword m_RoomType;
    _dword m_Owner;
    _dword m_ChatServerID;
};

// One area of the tree, which owns its children and its room entries. The
// root has id 1 and no parent.
struct AreaNode
{
    AreaNode();
    ~AreaNode();
    AreaNode(const AreaNode&) = delete;
    AreaNode& operator=(const AreaNode&) = delete;

    // Destroys the children with their subtrees and the room entries.
    void Clear();

    _dword m_AreaID;
    AreaNode* m_Parent;
    _dword m_AreaValue;
    _dword m_SubRoomCount;
    _dword m_SubLobbyCount;
    _word m_HighValue;
    _word m_LowValue;
    _char m_Name[ROOM_NAME_CHARACTERS];
    Tessik::Array<AreaNode*> m_Children;
    Tessik::List<RoomListEntry*> m_Rooms;
    Tessik::Array<void*> m_Owned;
};

// A member of a joined room.
struct ChatUser
{
    ChatUser() : m_UserID(0), m_Status(0), m_Value1(0), m_HallLevel(0), m_GameRoomID(0), m_Value2(0), m_Buffer() {}

    _dword m_UserID;
    Tessik::String m_UserName;
    Tessik::String m_NickName;
    _dword m_Status;
    _dword m_Value1;
    _dword m_HallLevel;
    _dword m_GameRoomID;
    _dword m_Value2;
    Tessik::Array<_byte> m_Buffer;
};

// Member status flags.
enum
{
    _USER_READY = 0x1,
    _USER_HIDDEN = 0x2,
    _USER_GAME_STARTED = 0x4,
    _USER_GAME_HOST = 0x8,
};

// One entry of a room's leader board.
struct LeaderBoardEntry
{
    _dword m_Kind;
    _dword m_Value;
    _dword m_AccountID;
    _dword m_CharacterID;
    _dword m_BufferLength;
    _dword m_NameLength;
    Tessik::Array<_byte> m_Buffer;
    Tessik::String m_Name;
    Tessik::Array<_dword> m_HallRanks;
};

// A joined room (also a room being created, and what the user is handed).
struct RoomInfo
{
    RoomInfo()
        : m_RoomID(0), m_AreaID(0), m_RoomType(0), m_Status(0), m_Owner(0), m_MaxUsers(0), m_ChatServerID(0),
          m_MatchServerID(0), m_Buffer(20, 10), m_Members(20, 10), m_LeaderBoard(20, 10)
    {
    }

    _dword m_RoomID;
    _dword m_AreaID;
    Tessik::String m_Name;
    Tessik::String m_Password;
    _dword m_RoomType;
    _dword m_Status;
    _dword m_Owner;
    _dword m_MaxUsers;
    _dword m_ChatServerID;
    _dword m_MatchServerID;
    Tessik::Array<_byte> m_Buffer;
    Tessik::Array<ChatUser> m_Members;
    Tessik::Array<LeaderBoardEntry> m_LeaderBoard;
};

}
