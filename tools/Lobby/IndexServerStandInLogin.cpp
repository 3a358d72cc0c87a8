// IndexServerStandIn: the login that a client relays to the account servers,
// answered as the account service (through the index server) and the
// session service (directly) would; each login after the first gets the
// next user id and lobby identity, so that clients can meet in a room.
#include "tools/Lobby/IndexServerStandIn.h"

#include "Source/Common/Threads/Lock.h"

namespace LobbyStandIn
{

namespace
{

const _dword _ACCOUNT_ID = 1;

}

QLFC::QLUID StandInUserQLUID()
{
    QLFC::QLUID qluid = {};
    qluid.m_Field1 = 1;
    qluid.m_Field2 = 100001;
    return qluid;
}

void IndexServerStandIn::SetValidateResult(_dword result)
{
    Tessik::ScopedLock lock(*mManager.GetLock());
    mValidateResult = result;
}

void IndexServerStandIn::SetSessionAnswer(_dword result, const QLFC::QLUID& user, _dword sessionUserID,
                                          const std::wstring& sessionName, const std::wstring& accountName)
{
    Tessik::ScopedLock lock(*mManager.GetLock());
    mSessionResult = result;
    mSessionUser = user;
    mSessionUserID = sessionUserID;
    mSessionName = sessionName;
    mAccountName = accountName;
}

std::vector<IndexServerStandIn::Login> IndexServerStandIn::Logins() const
{
    Tessik::ScopedLock lock(*mManager.GetLock());
    return mLogins;
}

QLFC::QLUID IndexServerStandIn::UserOfLogin(_dword nth) const
{
    QLFC::QLUID user = mSessionUser;
    user.m_Field2 += nth;
    return user;
}

std::vector<IndexServerStandIn::Answer> IndexServerStandIn::LoginAnswers(const Bytes& relay)
{
    const Relay carried = RelayOf(relay);
    if (carried.mServerType != _ACCOUNT_SERVER_TYPE || carried.mProtocol != _ACCOUNT_PROTOCOL ||
        OpOf(carried.mData) != _OP_LOGIN || carried.mData.size() != _LOGIN_SIZE)
        return {};
    const Login login = { LoginNameOf(carried.mData), LoginPasswordOf(carried.mData) };
    mLogins.push_back(login);
    const _dword context = ContextOf(carried.mData);
    const Bytes validate = ValidateAnswer(context, mValidateResult, _ACCOUNT_ID, L"");
    const std::wstring& accountName = mAccountName.empty() ? login.mUserName : mAccountName;
    const _dword nth = (_dword) mLogins.size() - 1;
    const Bytes session = CreateSessionAnswer(context, mSessionResult, UserOfLogin(nth), mSessionUserID + nth,
                                              mSessionName, accountName);
    return { ServerData(AccountServerRecord().m_QLUID, _ACCOUNT_PROTOCOL, validate),
             Answer(session, _SESSION_PROTOCOL, _SERVICE_VERSION) };
}

}
