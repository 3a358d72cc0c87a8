// ClientFramework: the requests of the news, master-lobby, game-data, guild
// and directory services, forwarded to their clients with the framework's
// values added where they take one.
#include "qlserver/clienthelper/Framework/ClientFramework.h"

#include "qlserver/clienthelper/DP/CVKDClient.h"
#include "qlserver/clienthelper/DP/DSPClient.h"
#include "qlserver/clienthelper/DP/GameDataRequest.h"
#include "qlserver/clienthelper/DP/GuildClient.h"
#include "qlserver/clienthelper/MLP/MLPClient.h"
#include "qlserver/clienthelper/NP/NewsClient.h"

namespace QLClientHelper1
{

namespace
{

// The service values that name the game-data and the guild clients.
enum : _dword
{
    _SERVICE_GAME_DATA = CVKDClient::_PROTO_TYPE,
    _SERVICE_GUILD = GuildClient::_SERVER_TYPE,
};

}

_dword ClientFramework::QueryNews(_dword context, _dword)
{
    if (!Ready(L"QueryNews"))
        return 0;
    return m_Clients.News()->QueryNews(context, (_word) m_LanguageID);
}

_dword ClientFramework::ReportGameServerStatus(_dword value1, _dword value2, _dword value3, _dword value4,
                                               _dword value5, const void* gameServerAddress)
{
    if (!Ready(L"ReportGameServerStatus"))
        return 0;
    return m_Clients.MLP()->ReportGameServerStatus(value1, value2, value3, value4, value5,
                                                static_cast<const Tessik::Address*>(gameServerAddress));
}

// A guild or game-data request for another service is not one of these and
// is dropped without a word.
_dword ClientFramework::SendGuildDataRequest(_dword service, _dword value1, _dword value2, _dword value3,
                                             _dword value4, _dword length, const void* payload)
{
    if (!Ready(L"SendGuildDataRequest") || service != _SERVICE_GUILD)
        return 0;
    return m_Clients.Guild()->SendGuildDataRequest(value1, value2, value3, value4, length, payload);
}

_dword ClientFramework::SendVKDataRequest(_dword service, _dword value1, _dword value2, _dword value3, _dword value4,
                                          _dword length, const void* payload)
{
    if (!Ready(L"SendVKDataRequest") || service != _SERVICE_GAME_DATA)
        return 0;
    return m_Clients.CVKD()->SendVKDataRequest(value1, value2, value3, value4, length, payload);
}

_dword ClientFramework::SendGuildData(_dword value1, _dword value2, _dword value3, _dword value4, _dword length,
                                      const void* payload)
{
    if (!Ready(L"SendGuildData"))
        return 0;
    return m_Clients.Guild()->SendGuildData(value1, value2, value3, value4, length, payload);
}

// The caller's bytes travel as a whole game-data request of zero values
// inside the directory's data request.
_dword ClientFramework::SendDSPData(_dword value, const void* data, _dword length)
{
    if (!Ready(L"SendDSPData"))
        return 0;
    const _dword zeros[4] = {};
    GameDataRequest request(zeros, length, data);
    if (!request.IsBuilt())
    {
        Log().Log(L"[FRMWK] ERROR SendDSPData, Length: %u, Not Built", length);
        return 0;
    }
    return m_Clients.DSP()->SendDSPData(value, request.Bytes(), request.Size());
}

_dword ClientFramework::GetVKDS()
{
    return Ready(L"GetVKDS") ? m_Clients.DSP()->GetVKDS() : 0;
}

_dword ClientFramework::GetGLS(_dword value)
{
    return Ready(L"GetGLS") ? m_Clients.DSP()->GetGLS(value) : 0;
}

}
