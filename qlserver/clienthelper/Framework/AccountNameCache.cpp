/*
 * Keeps the first name received for an account id by scanning the whole array before appending, so
 * entries are never overwritten.
 */
#include "qlserver/clienthelper/Framework/AccountNameCache.h"

namespace QLClientHelper1
{

void AccountNameCache::Add(const AccountNameEntry& entry)
{
    if (entry.m_AccountName.Length() == 0)
        return;
    for (_dword i = 0; i < m_Entries.Number(); i++)
    {
        if (m_Entries[i].m_AccountID == entry.m_AccountID)
            return;
    }
    m_Entries.Append(entry);
}

}
