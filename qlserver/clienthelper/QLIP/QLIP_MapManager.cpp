/*
 * Owns one heap record per connection and indexes it in hash tables that share the pointer. A
 * record stays in m_ByKey for its whole life; beside that it is in m_ByHandle until SetQLUID moves
 * it to m_ByQLUID. The public calls that use the tables take m_Lock, and the private helpers rely
 * on the caller holding it. Lookups copy the record out, so no caller keeps a pointer that a later
 * Remove would free.
 */
#include "qlserver/clienthelper/QLIP/QLIP_MapManager.h"

#include <new>

namespace QLFC
{
namespace QLIP
{

IQLIP_MapManager* CreateQLIPMapManager(_dword maxConnections, _dword growNodes)
{
    // Gives null when there is no memory for the manager; otherwise the caller ends its life
    // through Release.
    return new (std::nothrow) QLIP_MapManager(maxConnections, growNodes);
}

// The first record, in the order added, for which match is true.
template <typename Match>
ConnectionRecord* QLIP_MapManager::FindFirst(const Match& match) const
{
    // Walks m_ByKey because it alone holds every record; the cost grows with the number of
    // connections.
    for (Table::Iterator byKey = m_ByKey.GetHead(); byKey.Valid(); ++byKey)
    {
        if (match(**byKey))
            return *byKey;
    }
    return _null;
}

QLIP_MapManager::QLIP_MapManager(_dword maxConnections, _dword growNodes)
    : m_ByQLUID(maxConnections, maxConnections, growNodes), m_ByKey(maxConnections, maxConnections, growNodes),
      m_ByHandle(maxConnections, maxConnections, growNodes), m_Lock(_true), m_LastHandle(0)
{
}

QLIP_MapManager::~QLIP_MapManager()
{
    FreeRecords();
}

void QLIP_MapManager::Release()
{
    // The object must have come from new, and nothing may use it after this call.
    delete this;
}

void QLIP_MapManager::Clear()
{
    Tessik::ScopedLock lock(m_Lock);
    FreeRecords();
}

_dword QLIP_MapManager::Add(_dword sessionID, _dword connectionID, const Tessik::Address& announced,
                            const Tessik::Address& remote, const Tessik::Address& local, _dword framing)
{
    Tessik::ScopedLock lock(m_Lock);
    // A pair that is already present is refused rather than replaced. The result 0 is unambiguous
    // because NextHandle skips 0.
    if (FindRecord(sessionID, connectionID) != _null)
        return 0;
    ConnectionRecord* record = new (std::nothrow) ConnectionRecord();
    if (record == _null)
        return 0;
    record->m_SessionID = sessionID;
    record->m_ConnectionID = connectionID;
    record->m_Handle = NextHandle();
    record->m_AnnouncedAddress = announced;
    record->m_RemoteAddress = remote;
    record->m_LocalAddress = local;
    record->m_Framing = framing;
    Table::Iterator byKey = m_ByKey.Insert(KeyOf(sessionID, connectionID), record);
    // A record counts as added only when both tables took it; otherwise it is taken out again
    // before the delete, so that no table keeps a dangling pointer.
    if (byKey.Valid() && m_ByHandle.Insert(record->m_Handle, record).Valid())
        return record->m_Handle;
    m_ByKey.Remove(byKey);
    delete record;
    return 0;
}

_bool QLIP_MapManager::SetQLUID(_dword handle, const QLUID& id)
{
    Tessik::ScopedLock lock(m_Lock);
    Table::Iterator byHandle = m_ByHandle.Find(handle);
    // Besides an unknown handle, this refuses a record that already has a QLUID, since it has left
    // the handle table, and a QLUID that another record holds.
    if (!byHandle.Valid() || FindQLUIDNode(id).Valid())
        return _false;
    ConnectionRecord* record = *byHandle;
    // Inserting comes before any change to the record, so a failure leaves it without a QLUID and
    // still in the handle table.
    if (!m_ByQLUID.Insert(id.m_Field2, record).Valid())
        return _false;
    record->m_QLUID = id;
    record->m_QLUIDSet = 1;
    m_ByHandle.Remove(byHandle);
    return _true;
}

_bool QLIP_MapManager::Remove(_dword sessionID, _dword connectionID, ConnectionRecord& record)
{
    Tessik::ScopedLock lock(m_Lock);
    Table::Iterator byKey = m_ByKey.Find(KeyOf(sessionID, connectionID));
    if (!byKey.Valid())
        return _false;
    ConnectionRecord* found = *byKey;
    m_ByKey.Remove(byKey);
    // Unlink reads the record to choose its table and key, and Copy reads it for the caller, so
    // both must come before the delete.
    Unlink(found);
    Copy(found, record);
    delete found;
    return _true;
}

_dword QLIP_MapManager::GetCount()
{
    Tessik::ScopedLock lock(m_Lock);
    return m_ByKey.Number();
}

_bool QLIP_MapManager::Get(_dword sessionID, _dword connectionID, ConnectionRecord& record)
{
    Tessik::ScopedLock lock(m_Lock);
    return Copy(FindRecord(sessionID, connectionID), record);
}

_bool QLIP_MapManager::FindByQLUID(const QLUID& id, ConnectionRecord& record)
{
    Tessik::ScopedLock lock(m_Lock);
    Table::Iterator byQLUID = FindQLUIDNode(id);
    return Copy(byQLUID.Valid() ? *byQLUID : _null, record);
}

_bool QLIP_MapManager::FindByAddress(const Tessik::Address& remote, ConnectionRecord& record)
{
    Tessik::ScopedLock lock(m_Lock);
    // When several connections share a remote address, the one added first is returned.
    return Copy(FindFirst([&remote](const ConnectionRecord& r) { return r.m_RemoteAddress == remote; }), record);
}

_bool QLIP_MapManager::FindByLocalIP(_dword ip, ConnectionRecord& record)
{
    Tessik::ScopedLock lock(m_Lock);
    return Copy(FindFirst([ip](const ConnectionRecord& r) { return r.m_LocalAddress.mIP == ip; }), record);
}

_bool QLIP_MapManager::FindByHandle(_dword handle, ConnectionRecord& record)
{
    Tessik::ScopedLock lock(m_Lock);
    // Scans all records instead of using m_ByHandle, so a handle still finds its record after
    // SetQLUID has taken it out of that table.
    return Copy(FindFirst([handle](const ConnectionRecord& r) { return r.m_Handle == handle; }), record);
}

void QLIP_MapManager::Sync()
{
    // Taking and dropping the lock makes the caller wait until another thread that is inside the
    // map has left it.
    Tessik::ScopedLock lock(m_Lock);
}

_dword QLIP_MapManager::KeyOf(_dword sessionID, _dword connectionID)
{
    // Session 2 and connection 5 give 0x20005. Keys are distinct only while connection numbers
    // stay below 0x10000: session 1 with connection 0x10000 gives the same key as session 2 with
    // connection 0.
    return (sessionID << 16) + connectionID;
}

ConnectionRecord* QLIP_MapManager::FindRecord(_dword sessionID, _dword connectionID) const
{
    Table::Iterator byKey = m_ByKey.Find(KeyOf(sessionID, connectionID));
    return byKey.Valid() ? *byKey : _null;
}

QLIP_MapManager::Table::Iterator QLIP_MapManager::FindQLUIDNode(const QLUID& id) const
{
    // The hash key is only one field, which different QLUIDs may share, so the predicate compares
    // the whole identity.
    return m_ByQLUID.Find(id.m_Field2, [&id](ConnectionRecord* const& r) { return IsSameQLUID(r->m_QLUID, id); });
}

// The next handle after the last one given that is not 0 and not in use.
_dword QLIP_MapManager::NextHandle()
{
    // After 0xFFFFFFFF the counter wraps to 0, which is skipped, and goes on from 1 past handles
    // still in use. The record being added is not in m_ByKey yet, so it cannot clash with itself.
    do
        m_LastHandle++;
    while (m_LastHandle == 0 || FindFirst([this](const ConnectionRecord& r) { return r.m_Handle == m_LastHandle; }));
    return m_LastHandle;
}

// Takes record out of the QLUID table or, without a QLUID, the handle table.
void QLIP_MapManager::Unlink(ConnectionRecord* record)
{
    Table& table = record->m_QLUIDSet ? m_ByQLUID : m_ByHandle;
    const _dword key = record->m_QLUIDSet ? record->m_QLUID.m_Field2 : record->m_Handle;
    // Matches the pointer, because another record may have the same key in the QLUID table.
    Table::Iterator node = table.Find(key, [record](ConnectionRecord* const& r) { return r == record; });
    table.Remove(node);
}

void QLIP_MapManager::FreeRecords()
{
    // Deletes through m_ByKey alone, where each record appears once; deleting through a second
    // table would free records twice. The tables are cleared afterwards, as they still hold the
    // freed pointers.
    for (Table::Iterator byKey = m_ByKey.GetHead(); byKey.Valid(); ++byKey)
        delete *byKey;
    m_ByKey.Clear();
    m_ByQLUID.Clear();
    m_ByHandle.Clear();
}

_bool QLIP_MapManager::Copy(const ConnectionRecord* found, ConnectionRecord& record)
{
    if (found == _null)
        return _false;
    record = *found;
    return _true;
}

}
}
