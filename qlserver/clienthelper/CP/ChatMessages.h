// The chat service's wire messages that the client builds and reads whole:
// packed, each after the service header, texts UTF-16 in fixed fields.
// Messages of variable length are read by their offsets where they are
// handled.
#pragma once

#include "Common/TessikTypes.h"

#include "qlserver/clienthelper/CP/ChatRecords.h"
#include "qlserver/clienthelper/Service/ServiceHeader.h"

#include <stddef.h>

namespace QLClientHelper1
{

// Fixes the op numbers and the byte layout of the chat messages, so that a struct can be copied to
// or from the wire as it is. Packing removes the padding between fields, and the static_asserts at
// the end stop the build when a field changes a checked size or offset. Structs whose name ends in
// Header, and CPAreaEntry and CPUserEntry, describe only the fixed part; the variable bytes follow
// it and are measured by ChatMessageLength through sizeof and offsetof of these types.
enum
{
    CP_OP_QUERY_LIST = 2,
    CP_OP_AREA_LIST = 3,
    CP_OP_ROOM_LIST = 4,
    CP_OP_CREATE_ROOM = 8,
    CP_OP_CREATE_ROOM_ANSWER = 9,
    CP_OP_JOIN_ROOM = 10,
    CP_OP_JOIN_ROOM_ANSWER = 11,
    CP_OP_ROOM_DATA = 12,
    CP_OP_ROOM_DATA_ANSWER = 13,
    CP_OP_ROOM_COMMAND = 20,
    CP_OP_ROOM_COMMAND_ANSWER = 21,
    // Most answers are the request's op plus one, but quitting is asked with 14 and answered with
    // 22.
    CP_OP_QUIT_ROOM_ANSWER = 22,
    CP_OP_QUIT_ROOM = 14,
    CP_OP_QUERY_USER_INFO = 25,
    CP_OP_USER_INFO_ANSWER = 26,
    CP_OP_QUERY_ROOM_INFO = 27,
    CP_OP_ROOM_INFO_ANSWER = 28,
    CP_OP_USER_LIST = 32,
    CP_OP_ALL_AREAS = 37,
    CP_OP_INTEREST_USER = 38,
    CP_OP_JOIN_ROOM_BY_NAME = 39,
    CP_OP_QUERY_PROFANITY = 40,
    CP_OP_PROFANITY_ANSWER = 41,
    CP_OP_RELOAD_USER_INFO = 42,
    CP_OP_RELOAD_USER_INFO_ANSWER = 43,

    // The kinds of a list query.
    CP_LIST_USERS = 0,
    CP_LIST_ROOMS = 1,
    CP_LIST_SUB_AREAS = 2,
    CP_LIST_ALL_AREAS = 4,

    // Join modes.
    CP_JOIN_NORMAL = 0,
    CP_JOIN_ON_CURRENT_SERVER = 4,

    // Counts characters, not bytes: 16 of them take 32 bytes on the wire.
    CP_NAME_CHARACTERS = 16,
    CP_SECOND_TEXT_CHARACTERS = 32,
};

#pragma pack(push, 1)

struct CPListQuery
{
    ServiceHeader m_Header;
    _dword m_Kind;
    _dword m_AreaID;
    _dword m_RoomTypeMask;
    _dword m_RoomID;
};

struct CPCreateRoomRequest
{
    ServiceHeader m_Header;
    _dword m_AreaID;
    _dword m_RoomType;
    _dword m_MaxUsers;
    _dword m_RoomStatus;
    _char m_SessionName[CP_NAME_CHARACTERS];
    _char m_NickName[CP_NAME_CHARACTERS];
    // The room name and password use the sizes of ChatRecords.h, 32 and 16 characters, so changing
    // those constants changes this message too.
    _char m_RoomName[ROOM_NAME_CHARACTERS];
    _char m_Password[ROOM_PASSWORD_CHARACTERS];
    _dword m_UserStatus;
};

struct CPCreateRoomAnswer
{
    ServiceHeader m_Header;
    // The result comes before the room ID here and in CPQuitRoomAnswer, but after it in
    // CPJoinRoomAnswer.
    _dword m_Result;
    _dword m_RoomID;
    _dword m_ChatServerID;
};

struct CPJoinRoomRequest
{
    ServiceHeader m_Header;
    _dword m_RoomID;
    _dword m_AreaID;
    _dword m_UserStatus;
    _dword m_JoinMode;
    _dword m_JoinValue;
    _char m_SessionName[CP_NAME_CHARACTERS];
    _char m_AccountName[CP_NAME_CHARACTERS];
    _char m_Password[ROOM_PASSWORD_CHARACTERS];
};

struct CPJoinRoomByNameRequest
{
    ServiceHeader m_Header;
    _dword m_AreaID;
    _dword m_UserStatus;
    _dword m_JoinValue;
    // This field has 16 characters, while the room name in CPCreateRoomRequest has 32.
    _char m_RoomName[CP_NAME_CHARACTERS];
    _char m_SessionName[CP_NAME_CHARACTERS];
    _char m_AccountName[CP_NAME_CHARACTERS];
    _char m_SecondText[CP_SECOND_TEXT_CHARACTERS];
};

struct CPJoinRoomAnswer
{
    ServiceHeader m_Header;
    _dword m_RoomID;
    _dword m_Result;
    _dword m_ChatServerID;
    // The whole room record is embedded, so a change to RoomRecord changes the size of this
    // answer: 20 + 96 = 116.
    RoomRecord m_Room;
};

struct CPQuitRoomRequest
{
    ServiceHeader m_Header;
    _dword m_RoomID;
};

struct CPQuitRoomAnswer
{
    ServiceHeader m_Header;
    _dword m_Result;
    _dword m_RoomID;
};

// Op 3, followed by m_Count records of CPAreaCounts.
struct CPAreaListHeader
{
    ServiceHeader m_Header;
    _dword m_AreaID;
    _dword m_Count;
};

struct CPAreaCounts
{
    _dword m_AreaID;
    _dword m_SubRoomCount;
    _dword m_SubLobbyCount;
};

// Op 4, followed by the rooms of m_Rooms.
struct CPRoomListHeader
{
    ServiceHeader m_Header;
    _dword m_Unused;
    _dword m_AreaID;
    _dword m_RoomType;
    // The number and the offset together form the array header that ChatMessageLength checks in
    // place, so they must stay adjacent and in this order.
    _dword m_RoomsNumber;
    _dword m_RoomsOffset;
};

// Op 37, followed by m_Count entries of CPAreaEntry, each followed by its
// name of m_NameBytes bytes.
struct CPAllAreasHeader
{
    ServiceHeader m_Header;
    _dword m_Count;
};

struct CPAreaEntry
{
    _dword m_AreaID;
    _dword m_ParentID;
    _dword m_AreaValue;
    _dword m_PackedValues;
    // Bytes, not characters. The next entry begins right after the name, so entries have no fixed
    // stride and must be walked from the first.
    _word m_NameBytes;
};

// Op 32, followed by the user entries of the array at m_UsersNumber.
struct CPUserListHeader
{
    ServiceHeader m_Header;
    // This single byte puts the later fields at odd offsets: m_RoomID at 9, m_UsersNumber at 13
    // and m_UsersOffset at 17.
    _byte m_SyncType;
    _dword m_RoomID;
    _dword m_UsersNumber;
    _dword m_UsersOffset;
};

// One user of op 32, followed by the nick name, the user name and the
// buffer.
struct CPUserEntry
{
    _dword m_UserID;
    _dword m_Status;
    _dword m_Value1;
    _dword m_HallLevel;
    _dword m_GameRoomID;
    _dword m_Value2;
    // One byte each, so a nick or a user name can take at most 255 bytes.
    _byte m_NickBytes;
    _byte m_NameBytes;
    _dword m_BufferLength;
};

#pragma pack(pop)

static_assert(sizeof(CPListQuery) == 24, "CP_QueryList_Req size");
// The header takes 8 bytes, four values 16 and two names of 32 bytes each 64, which puts the room
// name at 88; its 64 bytes put the password at 152.
static_assert(sizeof(CPCreateRoomRequest) == 188 && offsetof(CPCreateRoomRequest, m_RoomName) == 88 &&
                  offsetof(CPCreateRoomRequest, m_Password) == 152,
              "CP_CreateRoom_Req layout");
static_assert(sizeof(CPCreateRoomAnswer) == 20, "CP_CreateRoom_Res size");
static_assert(sizeof(CPJoinRoomRequest) == 124 && offsetof(CPJoinRoomRequest, m_Password) == 92,
              "CP_JoinRoom_Req layout");
// 8 + 12 + 3 * 32 = 116 is where the second text starts, and its 64 bytes bring the total to 180.
static_assert(sizeof(CPJoinRoomByNameRequest) == 180 && offsetof(CPJoinRoomByNameRequest, m_SecondText) == 116,
              "CP_JoinRoomByName_Req layout");
static_assert(sizeof(CPJoinRoomAnswer) == 116 && offsetof(CPJoinRoomAnswer, m_Room) == 20, "CP_JoinRoom_Res layout");
static_assert(sizeof(CPQuitRoomRequest) == 12 && sizeof(CPQuitRoomAnswer) == 16, "quit messages");
static_assert(sizeof(CPAreaListHeader) == 16 && sizeof(CPAreaCounts) == 12, "CP_SynAreaList_Req_Header");
static_assert(sizeof(CPRoomListHeader) == 28, "CP_SyncRoomList_Req");
static_assert(sizeof(CPAllAreasHeader) == 12 && sizeof(CPAreaEntry) == 18, "CP_SynAllArea_Req");
static_assert(sizeof(CPUserListHeader) == 21 && sizeof(CPUserEntry) == 30, "CP_SyncUserList_Req");

}
