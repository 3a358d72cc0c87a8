// QLFC::QLIP::IQLIP_MapManager: the lobby protocol's table of live
// connections, one record per network connection, found by session and
// connection id, by QLUID, by handle or by address. The map owns its records
// and hands out copies only, so nothing a caller holds dangles once a record is
// removed. Thread-safe: every operation holds the map's own lock.
#pragma once

#include "Common/TessikTypes.h"
#include "Protocol/QLUID.h"
#include "Source/Network/Sockets/Address.h"
#include "Utils/LSHash.h"

namespace QLFC
{
namespace QLIP
{

// Framing of a connection: the two older ones and the current one.
enum
{
    QLIP_FRAMING_DT1 = 0,
    QLIP_FRAMING_DT2 = 1,
    QLIP_FRAMING_QLIP = 2,
};

struct ConnectionRecord
{
    QLUID m_QLUID;                        // unset until known
    _dword m_SessionID;
    _dword m_ConnectionID;
    _dword m_Handle;                      // non-zero, unique among live records
    Tessik::Address m_AnnouncedAddress;   // what the peer's connect frame carried
    Tessik::Address m_RemoteAddress;
    Tessik::Address m_LocalAddress;
    _dword m_QLUIDSet;                    // 1 once m_QLUID is set
    _dword m_Framing;                     // QLIP_FRAMING_*
};

class IQLIP_MapManager
{
public:
    // Frees every record, the tables and the lock, and the map itself.
    virtual void Release() = 0;
    // Frees every record.
    virtual void Clear() = 0;
    // Records a new connection (QLUID unset) and returns its handle; 0 when the
    // session and connection are already recorded or no room can be had.
    virtual _dword Add(_dword sessionID, _dword connectionID, const Tessik::Address& announced,
                       const Tessik::Address& remote, const Tessik::Address& local, _dword framing) = 0;
    // Gives the record of handle its QLUID, when that record has none yet and no
    // record has that QLUID; 1 when it did, else 0 with nothing changed.
    virtual _bool SetQLUID(_dword handle, const QLUID& id) = 0;
    // Takes the record out of the map and copies it to record; 0 when unknown.
    virtual _bool Remove(_dword sessionID, _dword connectionID, ConnectionRecord& record) = 0;
    // Records in the map.
    virtual _dword GetCount() = 0;
    // Copies of a record found by session and connection, by QLUID, by remote
    // address (IPv4, type and port; the first added), by local IPv4 address
    // (the first added) or by handle; 0 when none matches.
    virtual _bool Get(_dword sessionID, _dword connectionID, ConnectionRecord& record) = 0;
    virtual _bool FindByQLUID(const QLUID& id, ConnectionRecord& record) = 0;
    virtual _bool FindByAddress(const Tessik::Address& remote, ConnectionRecord& record) = 0;
    virtual _bool FindByLocalIP(_dword ip, ConnectionRecord& record) = 0;
    virtual _bool FindByHandle(_dword handle, ConnectionRecord& record) = 0;
    // Waits until an operation running on another thread has finished.
    virtual void Sync() = 0;

protected:
    ~IQLIP_MapManager() {}
};

// A map for up to maxConnections connections without growing (each table has
// that many buckets and preallocated nodes); beyond them each table grows by
// growNodes nodes at a time.
IQLIP_MapManager* CreateQLIPMapManager(_dword maxConnections, _dword growNodes = Utils::LSHASH_GROW_NODES);

}
}
