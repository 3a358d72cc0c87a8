// The server table: one array of records per server type, and its queries.
#include "qlserver/clienthelper/IS/IPC_Client.h"

namespace QLClientHelper1
{

namespace
{

// Keeps the known servers in m_Servers, a hash from server type to an array of records, and
// answers questions about them by type, id, version or account. ServersOfType and IndexOfServer
// are the lookups on which the other queries and the table updates rest. Apart from GetAllServers,
// which copies, the record queries return pointers into the stored arrays, so callers should not
// hold them across a table change. The constants below serve TypeIndexOf, whose numbers
// FindAccountServer needs to recognise an account's server by its QLUID.
enum
{
    // Server-type bits whose number is not simply their bit number.
    _TYPE_BIT_LAST_COUNTED = 8,    // 0x1 ... 0x100 are numbered 1 ... 9
    _TYPE_BIT_UNNUMBERED = 9,      // 0x200
    _TYPE_BIT_FS = 10,             // 0x400
    _TYPE_BIT_MFS = 11,            // 0x800
    _TYPE_BIT_LAST = 25,           // 0x2000000
    // These two are crossed against their bits: bit 10 gets number 11 and bit 11 gets number 10.
    _TYPE_NUMBER_FS = 11,
    _TYPE_NUMBER_MFS = 10,
};

}

// Null means that no record of the type was ever stored. An array emptied by RemoveServer stays in
// the hash, so callers must also expect one without records.
IPC_Client::ServerArray* IPC_Client::ServersOfType(_dword serverType) const
{
    Tessik::Hash<_dword, ServerArray>::Iterator found = m_Servers.Find(serverType);
    return found.Valid() ? &*found : _null;
}

// The reference is to the array inside the table, so appending to it stores the record.
IPC_Client::ServerArray& IPC_Client::CreateServersOfType(_dword serverType)
{
    ServerArray* servers = ServersOfType(serverType);
    return servers != _null ? *servers : *m_Servers.Insert(serverType, ServerArray());
}

_dword IPC_Client::IndexOfServer(const ServerArray& servers, const QLFC::QLUID& qluid)
{
    for (_dword i = 0; i < servers.Number(); i++)
    {
        if (QLFC::IsSameQLUID(servers[i].m_QLUID, qluid))
            return i;
    }
    return ServerArray::_INDEX_NONE;
}

// Among the usable records the one with the greatest version; the first
// stored on equal versions.
ServerRecord* IPC_Client::BestOf(ServerArray& servers)
{
    ServerRecord* best = _null;
    for (_dword i = 0; i < servers.Number(); i++)
    {
        ServerRecord& record = servers[i];
        // The strict comparison keeps the earlier record on a tie: of usable versions 4, 7 and 7
        // the second record wins. A record that is not usable is passed over however high its
        // version.
        if (record.m_Status == IPC_SERVER_USABLE && (best == _null || record.m_Version > best->m_Version))
            best = &record;
    }
    return best;
}

_dword IPC_Client::TypeIndexOf(_dword serverType)
{
    // Only a single set bit has a number: 0x400 & 0x3FF is 0 and passes, 0x600 & 0x5FF is 0x400
    // and gives 0. Zero must be excluded as well, because __builtin_ctz is undefined for it.
    if (serverType == 0 || (serverType & (serverType - 1)) != 0)
        return 0;
    const _dword bit = (_dword) __builtin_ctz(serverType);
    if (bit <= _TYPE_BIT_LAST_COUNTED)
        return bit + 1;
    if (bit == _TYPE_BIT_UNNUMBERED || bit > _TYPE_BIT_LAST)
        return 0;
    if (bit == _TYPE_BIT_FS)
        return _TYPE_NUMBER_FS;
    if (bit == _TYPE_BIT_MFS)
        return _TYPE_NUMBER_MFS;
    // Bits 12 to 25 are their own number, so 0x1000 gives 12.
    return bit;
}

void IPC_Client::GetAllServers(Tessik::Array<ServerRecord>* servers)
{
    servers->RemoveAll();
    for (Tessik::Hash<_dword, ServerArray>::Iterator type = m_Servers.GetHead(); type.Valid(); ++type)
    {
        for (_dword i = 0; i < type->Number(); i++)
            servers->Append((*type)[i]);
    }
}

_dword IPC_Client::GetServerType(const QLFC::QLUID* server)
{
    // The index server is recognised by the link's own id before the table is searched; an id
    // found in neither place gives type 0.
    if (QLFC::IsSameQLUID(*server, m_ISQLUID))
        return IPC_SERVER_TYPE_IS;
    const ServerRecord* record = FindServer(server);
    return record != _null ? record->m_ServerType : 0;
}

ServerRecord* IPC_Client::FindServer(const QLFC::QLUID* server)
{
    for (Tessik::Hash<_dword, ServerArray>::Iterator type = m_Servers.GetHead(); type.Valid(); ++type)
    {
        const _dword index = IndexOfServer(*type, *server);
        if (index != ServerArray::_INDEX_NONE)
            return &(*type)[index];
    }
    return _null;
}

// The result is the member m_UsableServers, refilled by each call, so a second call replaces the
// first one's list even for another type. It is never null: an unknown type gives an empty list.
Tessik::Array<ServerRecord*>* IPC_Client::GetServersByType(_dword serverType)
{
    m_UsableServers.RemoveAll();
    ServerArray* servers = ServersOfType(serverType);
    for (_dword i = 0; servers != _null && i < servers->Number(); i++)
    {
        if ((*servers)[i].m_Status == IPC_SERVER_USABLE)
            m_UsableServers.Append(&(*servers)[i]);
    }
    return &m_UsableServers;
}

// Null covers both a type without an array and one without a usable record.
ServerRecord* IPC_Client::GetServerByType(_dword serverType)
{
    ServerArray* servers = ServersOfType(serverType);
    return servers != _null ? BestOf(*servers) : _null;
}

// The record whose QLUID carries its type's number and the account's id.
ServerRecord* IPC_Client::FindAccountServer(ServerArray& servers, _dword id)
{
    for (_dword i = 0; i < servers.Number(); i++)
    {
        // The number sits in the upper half and the id in the lower: type 0x400 has number 11, so
        // id 5 matches 0xB0005.
        if (servers[i].m_QLUID.m_Field2 == ((TypeIndexOf(servers[i].m_ServerType) << 16) | id))
            return &servers[i];
    }
    return _null;
}

ServerRecord* IPC_Client::GetLobbyServerByAccountID(_dword id, _dword serverType)
{
    // Type 0 searches all types and returns the first match in the hash's order.
    if (serverType == 0)
    {
        for (Tessik::Hash<_dword, ServerArray>::Iterator type = m_Servers.GetHead(); type.Valid(); ++type)
        {
            if (ServerRecord* record = FindAccountServer(*type, id))
                return record;
        }
        return _null;
    }
    ServerArray* servers = ServersOfType(serverType);
    // Only a type without servers is logged as an error; a type whose servers do not match the id
    // returns null silently.
    if (servers == _null || servers->Number() == 0)
    {
        LogLine(L"[IP] ERROR GetLobbyServerByAccountID, No ServerType: %d", serverType);
        return _null;
    }
    return FindAccountServer(*servers, id);
}

}
