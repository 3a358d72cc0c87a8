/*
 * Keeps the records of connect requests in a hash table under counter cookies and hands them out
 * as copies. A request enters through Add, SetConnection then writes in the connection it opened,
 * and Find or Take succeeds only when cookie, session and connection all match. Until
 * SetConnection runs, the record keeps whatever IDs the caller put in it.
 */
#include "qlserver/clienthelper/QLIP/QLIPPendingConnects.h"

namespace QLFC
{
namespace QLIP
{

namespace
{

enum
{
    QLIP_PENDING_BUCKETS = 100,
    QLIP_PENDING_NODES = 100,
};

}

QLIPPendingConnects::QLIPPendingConnects()
    : m_Records(QLIP_PENDING_NODES, QLIP_PENDING_BUCKETS, QLIP_PENDING_NODES), m_LastCookie(0)
{
}

_dword QLIPPendingConnects::NextCookie()
{
    // Zero is skipped when the counter wraps because Add returns 0 for failure. If the last cookie
    // was 5 and 6 is still live, the result is 7.
    do
        m_LastCookie++;
    while (m_LastCookie == 0 || m_Records.Find(m_LastCookie).Valid());
    return m_LastCookie;
}

_dword QLIPPendingConnects::Add(const PendingConnect& record)
{
    const _dword cookie = NextCookie();
    return m_Records.Insert(cookie, record).Valid() ? cookie : 0;
}

void QLIPPendingConnects::SetConnection(_dword cookie, _dword sessionID, _dword connectionID)
{
    Table::Iterator record = m_Records.Find(cookie);
    if (!record.Valid())
        return;
    record->m_SessionID = sessionID;
    record->m_ConnectionID = connectionID;
}

QLIPPendingConnects::Table::Iterator QLIPPendingConnects::FindOf(_dword cookie, _dword sessionID,
                                                                 _dword connectionID) const
{
    return m_Records.Find(cookie, [&](const PendingConnect& record) {
        return record.m_SessionID == sessionID && record.m_ConnectionID == connectionID;
    });
}

_bool QLIPPendingConnects::Find(_dword cookie, _dword sessionID, _dword connectionID, PendingConnect& record) const
{
    Table::Iterator found = FindOf(cookie, sessionID, connectionID);
    if (!found.Valid())
        return _false;
    record = *found;
    return _true;
}

_bool QLIPPendingConnects::Take(_dword cookie, _dword sessionID, _dword connectionID, PendingConnect& record)
{
    Table::Iterator found = FindOf(cookie, sessionID, connectionID);
    if (!found.Valid())
        return _false;
    record = *found;
    m_Records.Remove(found);
    return _true;
}

void QLIPPendingConnects::Drop(_dword cookie)
{
    Table::Iterator found = m_Records.Find(cookie);
    m_Records.Remove(found);
}

_bool QLIPPendingConnects::TakeByConnection(_dword sessionID, _dword connectionID, PendingConnect& record)
{
    // The table is keyed by cookie, so a search by connection has to walk it. The loop returns
    // straight after Take, so an iterator whose record was removed is not advanced.
    for (Table::Iterator found = m_Records.GetHead(); found.Valid(); ++found)
    {
        if (found->m_SessionID == sessionID && found->m_ConnectionID == connectionID)
            return Take(found.Key(), sessionID, connectionID, record);
    }
    return _false;
}

}
}
