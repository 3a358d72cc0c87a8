// The messages of the index-server protocol as they travel: packed,
// little-endian, each behind the 8-byte header of the lobby services. Sent
// messages are filled in place; received ones are read only after their
// length has been checked against the fixed part below.
#pragma once

#include "Common/TessikTypes.h"
#include "Protocol/QLUID.h"

#include "qlserver/clienthelper/IS/IPCRecords.h"
#include "qlserver/clienthelper/Service/ServiceHeader.h"

#include <stddef.h>

namespace QLClientHelper1
{

// Operations of the index-server protocol.
enum
{
    IPC_OP_CONNECT_IS = 1,
    IPC_OP_CONNECT_IS_ANSWER = 2,
    IPC_OP_SYNC_SERVERS = 3,
    IPC_OP_REDIRECT_ANSWER = 5,
    IPC_OP_CLIENT_COMMAND = 6,
    IPC_OP_QUERY_IS_LIST = 7,
    IPC_OP_IS_LIST = 8,
    IPC_OP_QUERY_FS_LIST = 9,
    IPC_OP_FS_LIST = 10,
    IPC_OP_BROADCAST = 11,
    IPC_OP_QUERY_SYS_INFO = 12,
    IPC_OP_SYS_INFO = 13,
    IPC_OP_RELAY_TO_SERVER = 14,
    IPC_OP_RELAY_BY_TYPE = 15,
    IPC_OP_SERVER_DATA = 16,
    IPC_OP_REPORT_TEXT = 20,
    IPC_OP_CLIENT_INFO = 21,
    IPC_OP_QUERY_VERSIONS = 22,
    IPC_OP_VERSIONS = 23,
};

// Message versions of the sent messages.
enum
{
    IPC_VERSION_ONE = 1,
    IPC_VERSION_CLIENT_INFO = 2,
};

// Values inside messages.
enum
{
    IPC_CHANGE_CONNECTED = 1,
    IPC_CHANGE_DISCONNECTED = 2,
    IPC_CHANGE_STATE = 3,
    IPC_COMMAND_DOWN = 1,
    IPC_DATA_COMPRESSED = 5,
    IPC_IS_LIST_MAX_ENTRIES = 10,
    IPC_REPORT_MAX_CHARACTERS = 511,
    IPC_IS_ENTRY_WIRE_HEAD = 9,
    IPC_FS_ENTRY_WIRE_HEAD = 5,
    IPC_ADDRESS_WIRE_SIZE = 8,
};

// Kinds of index-server lists: the one asked for instead of logging in, and
// the one that replaces the kept list.
enum
{
    IPC_IS_LIST_LOGIN_CHOICE = 2,
    IPC_IS_LIST_REPLACE = 4,
};

#pragma pack(push, 1)

// Ops 1 and 21: the client's application, sub and language ids.
struct IPCClientInfoMessage
{
    ServiceHeader m_Header;
    _word m_AppA;
    _word m_AppB;
    _word m_SubA;
    _word m_SubB;
    _dword m_Language;
};

// Ops 7 and 9.
struct IPCListQueryMessage
{
    ServiceHeader m_Header;
    _byte m_One;
    _word m_Zero;
};

// Op 14, followed by m_Length data bytes.
struct IPCRelayToServerMessage
{
    ServiceHeader m_Header;
    QLFC::QLUID m_Target;
    _byte m_ProtoType;
    _dword m_ProtoVersion;
    _byte m_Route;
    _dword m_Length;
};

// Op 15, followed by m_Length data bytes.
struct IPCRelayByTypeMessage
{
    ServiceHeader m_Header;
    _dword m_ServerType;
    _byte m_ProtoType;
    _dword m_ProtoVersion;
    _byte m_Route;
    _dword m_Length;
};

// Op 2, followed by the NUL-terminated description.
struct IPCConnectAnswer
{
    ServiceHeader m_Header;
    _dword m_Result;
    _byte m_Unread[6];
};

// Op 3, followed by m_Count server records.
struct IPCServerSync
{
    ServiceHeader m_Header;
    _byte m_ChangeType;
    _word m_Count;
};

// Op 5.
struct IPCRedirectAnswer
{
    ServiceHeader m_Header;
    _dword m_Result;
    QLFC::QLUID m_Target;
    _byte m_ProtoType;
    _dword m_Value;
};

// Op 6.
struct IPCClientCommand
{
    ServiceHeader m_Header;
    _byte m_Command;
    _dword m_Reason;
};

// Ops 8 and 10, followed by m_Count entries in their wire form.
struct IPCListAnswer
{
    ServiceHeader m_Header;
    _byte m_Unread;
    _word m_Total;
    _word m_Count;
};

// Op 11, followed by the NUL-terminated text.
struct IPCBroadcast
{
    ServiceHeader m_Header;
    _dword m_Unread;
};

// Op 13.
struct IPCSysInfoAnswer
{
    ServiceHeader m_Header;
    SysInfoRecord m_Record;
};

// Op 16, followed by m_Length data bytes (when compressed: the uint32
// unpacked size and the zlib stream).
struct IPCServerData
{
    ServiceHeader m_Header;
    QLFC::QLUID m_Sender;
    _byte m_ProtoType;
    _dword m_ProtoVersion;
    _byte m_Flag;
    _dword m_Length;
};

#pragma pack(pop)

static_assert(sizeof(IPCClientInfoMessage) == 20 && offsetof(IPCClientInfoMessage, m_Language) == 16,
              "IPCClientInfoMessage layout");
static_assert(sizeof(IPCListQueryMessage) == 11, "IPCListQueryMessage layout");
static_assert(sizeof(IPCRelayToServerMessage) == 37 && offsetof(IPCRelayToServerMessage, m_ProtoType) == 27 &&
                  offsetof(IPCRelayToServerMessage, m_Route) == 32,
              "IPCRelayToServerMessage layout");
static_assert(sizeof(IPCRelayByTypeMessage) == 22 && offsetof(IPCRelayByTypeMessage, m_ProtoType) == 12 &&
                  offsetof(IPCRelayByTypeMessage, m_Route) == 17,
              "IPCRelayByTypeMessage layout");
static_assert(sizeof(IPCConnectAnswer) == 18, "IPCConnectAnswer layout");
static_assert(sizeof(IPCServerSync) == 11 && offsetof(IPCServerSync, m_Count) == 9, "IPCServerSync layout");
static_assert(sizeof(IPCRedirectAnswer) == 36 && offsetof(IPCRedirectAnswer, m_ProtoType) == 31,
              "IPCRedirectAnswer layout");
static_assert(sizeof(IPCClientCommand) == 13, "IPCClientCommand layout");
static_assert(sizeof(IPCListAnswer) == 13 && offsetof(IPCListAnswer, m_Total) == 9, "IPCListAnswer layout");
static_assert(sizeof(IPCBroadcast) == 12, "IPCBroadcast layout");
static_assert(sizeof(IPCSysInfoAnswer) == 40, "IPCSysInfoAnswer layout");
static_assert(sizeof(IPCServerData) == 37 && offsetof(IPCServerData, m_ProtoType) == 27 &&
                  offsetof(IPCServerData, m_Flag) == 32,
              "IPCServerData layout");

}
