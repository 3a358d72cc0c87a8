// Tessik::IClientInfoLog: the tracker's binary log of its clients' periodic
// reports. A file starts with the bytes "GLLQ" and the uint32 version 1 and
// holds 56-byte records (ClientInfoLogRecord). Off until enabled. A file
// that has grown beyond the roll-over size is closed at the next record and
// a new file takes over (never one that exists already); at most one record
// per client address is written in 30 s, and once the folder holds the file
// limit of this program's log files no further file is opened. Not
// thread-safe: the owning session's lock guards it.
#pragma once

#include "Common/TessikTypes.h"
#include "Source/Common/Text/String.h"
#include "Source/Network/BT/Messages/BTMessage.h"
#include "Source/Network/Sockets/Address.h"

#include <stddef.h>

namespace Tessik
{

// One record of the log file (little-endian, packed).
#pragma pack(push, 1)
struct ClientInfoLogRecord
{
    enum
    {
        // The report's counts and speeds, as in its message from the first
        // count up to its id.
        _COUNTS_SIZE = offsetof(BTClientInfoMessage, mId) - offsetof(BTClientInfoMessage, mDLPeerNumber),
    };

    _dword mTime;  // calendar seconds when written (low 32 bits)
    Address mId;   // the client's public address as in the report
    _byte mCounts[_COUNTS_SIZE];
    Address mLink;  // the client's link as the tracker sees it
};
#pragma pack(pop)

static_assert(sizeof(ClientInfoLogRecord) == 56, "a log record is 56 bytes");

class IClientInfoLog
{
public:
    enum
    {
        _ROLL_OVER_SIZE = 104857599,  // bytes beyond which a file is replaced by a new one
        _FILE_LIMIT = 100,            // log files of this program a folder may hold
        _CLIENT_INTERVAL = 30000,     // ms between two records of one client address
    };

    virtual ~IClientInfoLog() {}

    // On (non-zero): the log is enabled and a file opened unless one is open.
    // Off: the open file is closed and the log disabled. Returns on.
    virtual _bool Enable(_bool on) = 0;
    virtual _bool IsEnabled() = 0;
    // Appends the record of report from the client link at address, when
    // enabled and the client has no record in the last 30 s; opens or rolls
    // over the file first as needed. Without an open file the record is
    // dropped.
    virtual void Write(const BTClientInfoMessage& report, const Address& link) = 0;
    // The folder of the files (default: "Log" beside the executable); takes
    // effect at the next opening.
    virtual void SetFolder(StringPtr folder) = 0;
    // The name of the open file; empty when none is open.
    virtual StringPtr GetFileName() = 0;

    // Test seams: the roll-over size and the file limit.
    virtual void SetRollOverSize(_dword bytes) = 0;
    virtual void SetFileLimit(_dword files) = 0;
};

// A disabled log, owned by the caller (delete it).
IClientInfoLog* CreateClientInfoLog();

}
