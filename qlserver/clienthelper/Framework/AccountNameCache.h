// QLClientHelper1::AccountNameCache: the account names that the account and
// session services have told the framework, one entry per account id, in the
// order they arrived. Runs on the thread that pumps the framework; no lock.
#pragma once

#include "Common/Array.h"

#include "qlserver/clienthelper/AP/AccountRecords.h"

namespace QLClientHelper1
{

class AccountNameCache
{
public:
    // Adds entry unless its name is empty or its account id is held already.
    void Add(const AccountNameEntry& entry);
    const Tessik::Array<AccountNameEntry>& Entries() const { return m_Entries; }

private:
    Tessik::Array<AccountNameEntry> m_Entries;
};

}
