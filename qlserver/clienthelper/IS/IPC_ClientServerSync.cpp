// The index server's server-table updates: servers that came up, went down
// or changed their state.
#include "qlserver/clienthelper/IS/IPC_Client.h"

#include "Source/Common/Memory/Memory.h"
#include "qlserver/clienthelper/Service/ServiceNames.h"

namespace QLClientHelper1
{

// Applies the index server's reports about other servers to the server table and then tells
// m_pReceiver. OnSyncServers reads the change type and record count, and AddServers, RemoveServer
// or ChangeServerState edits the per-type arrays. The table is changed before the receiver is
// called, so a query made from inside the callback sees the new state. A state change is announced
// differently from the other two: the receiver gets the best usable server of that type, which
// need not be the one that changed.
void IPC_Client::OnSyncServers(const _byte* data, _dword length)
{
    if (!HasFixedPart(data, length, sizeof(IPCServerSync)))
        return;
    IPCServerSync sync;
    Tessik::Memory::MemCpy(&sync, data, sizeof(sync));
    _dword count = sync.m_Count;
    const _dword required = sizeof(IPCServerSync) + count * sizeof(ServerRecord);
    const _bool sized = length >= required;
    if (!sized)
    {
        LogLine(L"[IP] ERROR parse packet,recv lobby server, size error: %d, should be: %d, abort", length, required);
        count = 0;
    }
    LogRecv(L"ip3", 0, L"ChangeType: %d, ServerNum: %d", sync.m_ChangeType, count);
    const ServerRecord* records = reinterpret_cast<const ServerRecord*>(data + sizeof(IPCServerSync));
    switch (sync.m_ChangeType)
    {
    case IPC_CHANGE_CONNECTED:
        // With a count of 0 the table stays as it is, but the receiver is still called.
        AddServers(records, count);
        if (m_pReceiver != _null)
            m_pReceiver->OnServerListChanged(1, count, records);
        break;
    case IPC_CHANGE_DISCONNECTED:
        // The receiver is later given the message's own records, which remain readable after the
        // table has dropped its copies.
        for (_dword i = 0; i < count; i++)
            RemoveServer(records[i]);
        // Tells a list that is really empty, which is reported with 0 records, from one found too
        // short, which is not reported.
        if (sized && m_pReceiver != _null)
            m_pReceiver->OnServerListChanged(0, count, records);
        break;
    case IPC_CHANGE_STATE:
        // Only the first record of a state message is used, whatever the count says.
        if (count > 0)
            ChangeServerState(records[0]);
        break;
    default: LogLine(L"[IP] ERROR Get Unknown ServerList"); break;
    }
}

void IPC_Client::AddServers(const ServerRecord* records, _dword count)
{
    _char text[QLFC::QLUID_TEXT_SIZE];
    for (_dword i = 0; i < count; i++)
    {
        const ServerRecord& record = records[i];
        LogLine(L"[IP] Recv Server %s %s, QLUID: %s, Version: %d,Status: %d", GetServerTypeName(record.m_ServerType),
                L"Connected", FormatLinkQLUID(record.m_QLUID, text), record.m_Version, record.m_Status);
        ServerArray& servers = CreateServersOfType(record.m_ServerType);
        // Repeats are looked for within the record's own type. A repeated server keeps its stored
        // record, version and status included; ChangeServerState is what replaces a stored record.
        if (IndexOfServer(servers, record.m_QLUID) != ServerArray::_INDEX_NONE)
            LogLine(L"[IP] ERROR Repeat Server: %s", FormatLinkQLUID(record.m_QLUID, text));
        else
            servers.Append(record);
    }
}

// The record is matched by type and QLUID alone, so its version and status need not agree with the
// stored ones. A server that is not in the table is logged and otherwise ignored.
void IPC_Client::RemoveServer(const ServerRecord& record)
{
    _char text[QLFC::QLUID_TEXT_SIZE];
    LogLine(L"[IP] Recv Server %s %s, QLUID: %s, Version: %d", GetServerTypeName(record.m_ServerType), L"Disconnect",
            FormatLinkQLUID(record.m_QLUID, text), record.m_Version);
    ServerArray* servers = ServersOfType(record.m_ServerType);
    // An unknown type gives _INDEX_NONE as well, so servers is never null where Remove is called.
    const _dword index = servers != _null ? IndexOfServer(*servers, record.m_QLUID) : ServerArray::_INDEX_NONE;
    if (index != ServerArray::_INDEX_NONE)
        servers->Remove(index);
}

// The stored record takes the new state; the type's best server is then
// announced as up.
void IPC_Client::ChangeServerState(const ServerRecord& record)
{
    _char text[QLFC::QLUID_TEXT_SIZE];
    const _char* typeName = GetServerTypeName(record.m_ServerType);
    LogLine(L"[IP] RECV Server %s %s, QLUID: %d, Version: %d, Status: %d", typeName, L"StateChange",
            record.m_QLUID.m_Field2, record.m_Version, record.m_Status);
    ServerArray* servers = ServersOfType(record.m_ServerType);
    const _dword index = servers != _null ? IndexOfServer(*servers, record.m_QLUID) : ServerArray::_INDEX_NONE;
    // A state report for an unknown server does not add it; that happens only through a connected
    // message.
    if (index == ServerArray::_INDEX_NONE)
    {
        LogLine(L"[IP] ERROR No Server: %s", FormatLinkQLUID(record.m_QLUID, text));
        return;
    }
    (*servers)[index] = record;
    // Chosen after the overwrite so that the new status counts. If versions 5 and 7 were usable
    // and 7 has just become unusable, 5 is announced.
    ServerRecord* best = BestOf(*servers);
    // When no server of the type is left usable, this is only logged and the receiver is not
    // called.
    if (best == _null)
    {
        LogLine(L"[IP] ERROR No Valid %s", typeName);
        return;
    }
    LogLine(L"[IP] Find New %s, QLUID: %s", typeName, FormatLinkQLUID(best->m_QLUID, text));
    // The first 1 means up and the second is the record count. The pointer leads into the table
    // itself, not to a copy.
    if (m_pReceiver != _null)
        m_pReceiver->OnServerListChanged(1, 1, best);
}

}
