#include "tests/qlserver/Support/GameTestSupport.h"

#include <cstring>

using namespace QLClientHelper1;

void GameUI::OnStartMatch(_dword roomID, _dword chatServerID, _dword senderServerID)
{
    mEvents.push_back(FormatLine(L"StartMatch room=%u chat=%u sender=%u", roomID, chatServerID, senderServerID));
}

void GameUI::OnReportGameResult(_dword low, _dword high, _dword result)
{
    mEvents.push_back(FormatLine(L"Reported game=%u:%u result=%u", high, low, result));
}

void GameUI::OnCancelMatchResult(_dword result, _dword roomID, _dword senderServerID)
{
    mEvents.push_back(FormatLine(L"Cancelled result=%u room=%u sender=%u", result, roomID, senderServerID));
}

void GameUI::OnStartGame(_dword result, _dword roomID, _dword chatServerID, _dword senderServerID, _dword low,
                         _dword high, _dword token, const void* endpoint)
{
    _word session = 0;
    std::memcpy(&mGameServer, endpoint, sizeof(mGameServer));
    std::memcpy(&session, static_cast<const _byte*>(endpoint) + sizeof(mGameServer), sizeof(session));
    mEvents.push_back(FormatLine(L"StartGame result=%u room=%u chat=%u sender=%u game=%u:%u token=%u session=%u", result,
                           roomID, chatServerID, senderServerID, high, low, token, session));
}

void GameUI::OnUpdateMatchStatus(_dword waiting, _dword roomID, _dword chatServerID, _dword senderServerID)
{
    mEvents.push_back(
        FormatLine(L"MatchStatus waiting=%u room=%u chat=%u sender=%u", waiting, roomID, chatServerID, senderServerID));
}

void GameUI::OnGameServerLoginRes(_dword result, _dword senderServerID)
{
    mEvents.push_back(FormatLine(L"Login result=%u sender=%u", result, senderServerID));
}

void GameUI::OnDispatchGame(const void* gameID, _dword senderServerID, _dword ownerID, const void* data, _dword length,
                            const void* users)
{
    _qword id = 0;
    std::memcpy(&id, gameID, 8);
    std::wstring line = FormatLine(L"Dispatch game=%u sender=%u owner=%u extra=%u", (_dword) id, senderServerID, ownerID,
                             data != _null ? length : 0);
    const Tessik::Array<DispatchedUser>& list = *static_cast<const Tessik::Array<DispatchedUser>*>(users);
    for (_dword i = 0; i < list.Number(); i++)
        line += FormatLine(L" %u/%u/%u", list[i].m_ValueB, list[i].m_ValueA, list[i].m_Length);
    mEvents.push_back(line);
}

void GameUI::OnPreassignGame(_dword gameNumber, _dword senderServerID, _dword value)
{
    mEvents.push_back(FormatLine(L"Preassign number=%u sender=%u value=%u", gameNumber, senderServerID, value));
}
