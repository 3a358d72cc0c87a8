// ClientFramework: what the account and session clients keep in the
// framework: the session and the account-name cache.
#include "qlserver/clienthelper/Framework/ClientFramework.h"

namespace QLClientHelper1
{

void ClientFramework::SetSession(_dword userID, const QLFC::QLUID& user)
{
    m_SessionUserID = userID;
    m_pQLIP->ConfigLocalQLUID(user);
}

void ClientFramework::AddAccountName(const AccountNameEntry& entry)
{
    if (entry.m_AccountName.Length() == 0)
        return;
    for (_dword i = 0; i < m_AccountNames.Number(); i++)
    {
        if (m_AccountNames[i].m_AccountID == entry.m_AccountID)
            return;
    }
    m_AccountNames.Append(entry);
}

}
