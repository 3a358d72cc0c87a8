// QLFC::QLIP::QLIPProxyTable: for each server QLUID, the QLUIDs of the proxies
// through which it is reachable; the first proxy of a list is the one used.
// An entry exists only while its list is not empty. Not thread-safe: the
// processor's thread owns it.
#pragma once

#include "Common/Array.h"
#include "Common/TessikTypes.h"
#include "Protocol/QLUID.h"

namespace QLFC
{
namespace QLIP
{

class QLIPProxyTable
{
public:
    ~QLIPProxyTable();

    // Adds proxy to the server's list when absent; 1 when the list now holds
    // exactly one proxy (the server just became reachable).
    _bool Add(const QLUID& server, const QLUID& proxy);
    // Takes proxy out of the server's list; 1 when the list became empty and
    // the entry was removed.
    _bool Remove(const QLUID& server, const QLUID& proxy);
    // Takes proxy out of every list; the servers whose list became empty (and
    // whose entries were removed) are appended to emptied.
    void RemoveEverywhere(const QLUID& proxy, Tessik::Array<QLUID>& emptied);
    // The first proxy of the server; 0 when it has none.
    _bool FirstProxy(const QLUID& server, QLUID& proxy) const;
    _bool HasProxy(const QLUID& server) const;
    void Clear();

private:
    struct Entry
    {
        QLUID m_Server;
        Tessik::Array<QLUID>* m_Proxies;
    };

    _dword IndexOf(const QLUID& server) const;
    static _dword IndexIn(const Tessik::Array<QLUID>& list, const QLUID& qluid);
    _bool RemoveAt(_dword index, const QLUID& proxy);

    Tessik::Array<Entry> m_Entries;
};

}
}
