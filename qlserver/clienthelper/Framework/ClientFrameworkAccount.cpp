// ClientFramework: the session that the session client sets up.
#include "qlserver/clienthelper/Framework/ClientFramework.h"

namespace QLClientHelper1
{

void ClientFramework::SetSession(_dword userID, const QLFC::QLUID& user)
{
    m_SessionUserID = userID;
    m_pQLIP->ConfigLocalQLUID(user);
}

}
