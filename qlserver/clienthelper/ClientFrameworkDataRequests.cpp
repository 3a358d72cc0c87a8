// ClientFramework: the requests of the news, master-lobby, game-data, guild
// and directory services, forwarded to their clients with the framework's
// values added where they take one.
#include "ClientFramework.h"

#include "MLP/MLPClient.h"
#include "NP/NewsClient.h"

namespace QLClientHelper1
{

_dword ClientFramework::QueryNews(_dword context, _dword)
{
    if (!Ready(L"QueryNews"))
        return 0;
    return m_pNewsClient->QueryNews(context, (_word) m_LanguageID);
}

_dword ClientFramework::ReportGameServerStatus(_dword value1, _dword value2, _dword value3, _dword value4,
                                               _dword value5, const void* gameServerAddress)
{
    if (!Ready(L"ReportGameServerStatus"))
        return 0;
    return m_pMLPClient->ReportGameServerStatus(value1, value2, value3, value4, value5,
                                                static_cast<const Tessik::Address*>(gameServerAddress));
}

}
