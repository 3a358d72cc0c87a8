// ClientFramework: what the account and session clients keep in the
// framework: request serials, the session and the account-name cache.
#include "qlserver/clienthelper/Framework/ClientFramework.h"

#include "Source/Common/System/Math.h"

namespace QLClientHelper1
{

_dword ClientFramework::NextRequestSerial()
{
    ++m_RequestSerial;
    _dword serial = 0;
    while (serial < _LEAST_REQUEST_SERIAL)
    {
        if (!Tessik::Math::SecureRandom(&serial, sizeof(serial)))
            return m_RequestSerial;
    }
    return serial;
}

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
