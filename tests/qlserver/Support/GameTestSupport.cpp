#include "tests/qlserver/Support/GameTestSupport.h"

#include <cstdarg>
#include <cstring>
#include <cwchar>

using namespace QLClientHelper1;

namespace
{

std::wstring Line(const wchar_t* format, ...)
{
    wchar_t line[1024];
    va_list arguments;
    va_start(arguments, format);
    std::vswprintf(line, 1024, format, arguments);
    va_end(arguments);
    return line;
}

}

void GameUI::OnStartMatch(_dword roomID, _dword chatServerID, _dword senderServerID)
{
    mEvents.push_back(Line(L"StartMatch room=%u chat=%u sender=%u", roomID, chatServerID, senderServerID));
}

void GameUI::OnReportGameResult(_dword low, _dword high, _dword result)
{
    mEvents.push_back(Line(L"Reported game=%u:%u result=%u", high, low, result));
}

void GameUI::OnCancelMatchResult(_dword result, _dword roomID, _dword senderServerID)
{
    mEvents.push_back(Line(L"Cancelled result=%u room=%u sender=%u", result, roomID, senderServerID));
}

void GameUI::OnStartGame(_dword result, _dword roomID, _dword chatServerID, _dword senderServerID, _dword low,
                         _dword high, _dword token, const void* endpoint)
{
    _word session = 0;
    std::memcpy(&mGameServer, endpoint, sizeof(mGameServer));
    std::memcpy(&session, static_cast<const _byte*>(endpoint) + sizeof(mGameServer), sizeof(session));
    mEvents.push_back(Line(L"StartGame result=%u room=%u chat=%u sender=%u game=%u:%u token=%u session=%u", result,
                           roomID, chatServerID, senderServerID, high, low, token, session));
}

void GameUI::OnUpdateMatchStatus(_dword waiting, _dword roomID, _dword chatServerID, _dword senderServerID)
{
    mEvents.push_back(
        Line(L"MatchStatus waiting=%u room=%u chat=%u sender=%u", waiting, roomID, chatServerID, senderServerID));
}

void GameUI::OnGameServerLoginRes(_dword result, _dword senderServerID)
{
    mEvents.push_back(Line(L"Login result=%u sender=%u", result, senderServerID));
}

void GameUI::OnDispatchGame(const void* gameID, _dword senderServerID, _dword ownerID, const void* data, _dword length,
                            const void* users)
{
    _qword id = 0;
    std::memcpy(&id, gameID, 8);
    std::wstring line = Line(L"Dispatch game=%u sender=%u owner=%u extra=%u", (_dword) id, senderServerID, ownerID,
                             data != _null ? length : 0);
    const Tessik::Array<DispatchedUser>& list = *static_cast<const Tessik::Array<DispatchedUser>*>(users);
    for (_dword i = 0; i < list.Number(); i++)
        line += Line(L" %u/%u/%u", list[i].m_ValueB, list[i].m_ValueA, list[i].m_Length);
    mEvents.push_back(line);
}

void GameUI::OnPreassignGame(_dword gameNumber, _dword senderServerID, _dword value)
{
    mEvents.push_back(Line(L"Preassign number=%u sender=%u value=%u", gameNumber, senderServerID, value));
}
