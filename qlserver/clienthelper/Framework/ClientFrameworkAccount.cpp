// ClientFramework: the session that the session client sets up, the
// account's name that its answer gives, and the account client's look-ups
// that the other clients ask for.
#include "qlserver/clienthelper/Framework/ClientFramework.h"

#include "qlserver/clienthelper/AP/APClient.h"

namespace QLClientHelper1
{

void ClientFramework::SetSession(_dword userID, const QLFC::QLUID& user)
{
    m_SessionUserID = userID;
    m_pQLIP->ConfigLocalQLUID(user);
}

void ClientFramework::SetUserName(const Tessik::String& name)
{
    m_Clients.Account()->SetUserName(name);
}

_bool ClientFramework::LookUpAccountNames(_dword context, _dword count, const _dword* ids)
{
    return m_Clients.Account()->QueryAccountName(context, count, ids);
}

_bool ClientFramework::LookUpAccountID(_dword context, const _char* accountName)
{
    return m_Clients.Account()->QueryUserAccountID(context, accountName);
}

_bool ClientFramework::LookUpAccountIDWithCallback(const _char* accountName, _dword value,
                                                   AccountIDCallback callback)
{
    return m_Clients.Account()->QueryAccountIDWithCallback(accountName, value, callback);
}

}
