// The records of the index-server protocol, packed and little-endian as they
// travel (ServerRecord) or as the framework hands them to its user (the
// others, whose address slots are fixed here and counted on the wire).
#pragma once

#include "Common/TessikTypes.h"
#include "Protocol/QLUID.h"
#include "Source/Network/Sockets/Address.h"

#include <stddef.h>

namespace QLClientHelper1
{

enum
{
    // Address slots of an index-server or file-server entry.
    IPC_ENTRY_ADDRESSES = 5,
    // Status of a usable server.
    IPC_SERVER_USABLE = 1,
};

#pragma pack(push, 1)

// One lobby server: its QLUID, its server type (one bit), version and status.
struct ServerRecord
{
    QLFC::QLUID m_QLUID;
    _dword m_ServerType;
    _dword m_Version;
    _dword m_Status;
};

// One index server; on the wire 9 + 8 × m_AddressCount bytes.
struct ISEntry
{
    _dword m_Value;
    _dword m_ServerID;
    _byte m_AddressCount;
    Tessik::Address m_Addresses[IPC_ENTRY_ADDRESSES];
};

// One file server (a tracker); on the wire 5 + 8 × m_AddressCount bytes.
struct FSEntry
{
    _dword m_Value;
    _byte m_AddressCount;
    Tessik::Address m_Addresses[IPC_ENTRY_ADDRESSES];
};

// The lobby's statistics: sessions, chat rooms, game rooms, registered
// accounts, three further values and the room JoinRoomOnServer joins.
struct SysInfoRecord
{
    _dword m_Values[8];
};

// One pinged index server and its round trip in milliseconds.
struct ISPingRecord
{
    _dword m_Reserved1;
    _dword m_Reserved2;
    Tessik::Address m_Address;
    _dword m_RoundTrip;
};

#pragma pack(pop)

static_assert(sizeof(ServerRecord) == 31 && offsetof(ServerRecord, m_ServerType) == 19 &&
                  offsetof(ServerRecord, m_Version) == 23 && offsetof(ServerRecord, m_Status) == 27,
              "ServerRecord layout");
static_assert(sizeof(ISEntry) == 49 && offsetof(ISEntry, m_Addresses) == 9, "ISEntry layout");
static_assert(sizeof(FSEntry) == 45 && offsetof(FSEntry, m_Addresses) == 5, "FSEntry layout");
static_assert(sizeof(SysInfoRecord) == 32, "SysInfoRecord layout");
static_assert(sizeof(ISPingRecord) == 20, "ISPingRecord layout");

}
