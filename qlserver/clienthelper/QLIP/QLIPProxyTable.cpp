/*
 * Keeps, for each server QLUID, the list of proxies through which it can be reached. Add creates a
 * server's entry with its first proxy, and RemoveAt, shared by both removal methods, deletes the
 * entry with its last. Their results mark just these two changes, which callers use to report a
 * server as reachable or lost. Lookups are linear scans.
 */
#include "qlserver/clienthelper/QLIP/QLIPProxyTable.h"

namespace QLFC
{
namespace QLIP
{

namespace
{

enum
{
    QLIP_PROXY_LIST_SIZE = 5,
    QLIP_PROXY_LIST_GROW = 5,
};

}

QLIPProxyTable::~QLIPProxyTable()
{
    Clear();
}

_dword QLIPProxyTable::IndexIn(const Tessik::Array<QLUID>& list, const QLUID& qluid)
{
    for (_dword i = 0; i < list.Number(); i++)
        if (IsSameQLUID(list[i], qluid))
            return i;
    return Tessik::Array<QLUID>::_INDEX_NONE;
}

_dword QLIPProxyTable::IndexOf(const QLUID& server) const
{
    for (_dword i = 0; i < m_Entries.Number(); i++)
        if (IsSameQLUID(m_Entries[i].m_Server, server))
            return i;
    return Tessik::Array<Entry>::_INDEX_NONE;
}

// True only when the server had no proxy before; a duplicate or a second proxy gives false.
_bool QLIPProxyTable::Add(const QLUID& server, const QLUID& proxy)
{
    _dword index = IndexOf(server);
    if (index == Tessik::Array<Entry>::_INDEX_NONE)
    {
        // The entry holds a raw pointer to its list, which RemoveAt or Clear must delete.
        const Entry entry = { server, new Tessik::Array<QLUID>(QLIP_PROXY_LIST_SIZE, QLIP_PROXY_LIST_GROW) };
        m_Entries.Append(entry);
        index = m_Entries.Number() - 1;
    }
    Tessik::Array<QLUID>& proxies = *m_Entries[index].m_Proxies;
    if (IndexIn(proxies, proxy) != Tessik::Array<QLUID>::_INDEX_NONE)
        return _false;
    proxies.Append(proxy);
    return proxies.Number() == 1;
}

// True means the entry is gone and index no longer refers to it.
_bool QLIPProxyTable::RemoveAt(_dword index, const QLUID& proxy)
{
    Tessik::Array<QLUID>& proxies = *m_Entries[index].m_Proxies;
    const _dword position = IndexIn(proxies, proxy);
    if (position == Tessik::Array<QLUID>::_INDEX_NONE)
        return _false;
    proxies.Remove(position);
    if (proxies.Number() > 0)
        return _false;
    delete m_Entries[index].m_Proxies;
    m_Entries.Remove(index);
    return _true;
}

_bool QLIPProxyTable::Remove(const QLUID& server, const QLUID& proxy)
{
    const _dword index = IndexOf(server);
    return index != Tessik::Array<Entry>::_INDEX_NONE && RemoveAt(index, proxy);
}

void QLIPProxyTable::RemoveEverywhere(const QLUID& proxy, Tessik::Array<QLUID>& emptied)
{
    // Walking backwards keeps the indexes still to visit valid: removing entry 2 of 0 to 2 leaves
    // 1 and 0 in place.
    for (_dword i = m_Entries.Number(); i > 0; i--)
    {
        // Copied first, because RemoveAt may drop the entry that holds it.
        const QLUID server = m_Entries[i - 1].m_Server;
        if (RemoveAt(i - 1, proxy))
            emptied.Append(server);
    }
}

_bool QLIPProxyTable::FirstProxy(const QLUID& server, QLUID& proxy) const
{
    const _dword index = IndexOf(server);
    if (index == Tessik::Array<Entry>::_INDEX_NONE || m_Entries[index].m_Proxies->Number() == 0)
        return _false;
    proxy = (*m_Entries[index].m_Proxies)[0];
    return _true;
}

_bool QLIPProxyTable::HasProxy(const QLUID& server) const
{
    QLUID proxy;
    return FirstProxy(server, proxy);
}

void QLIPProxyTable::Clear()
{
    for (_dword i = 0; i < m_Entries.Number(); i++)
        delete m_Entries[i].m_Proxies;
    m_Entries.Clear();
}

}
}
