// A framework as the launcher gets it, logged in to the lobby stand-in in
// this process, asks for the news in its language and gets the stand-in's
// news text in its parts.
#include "tests/qlserver/Support/TwoPlayerLobby.h"

using namespace QLClientHelper1;
using LobbyStandIn::NewsServerStandIn;

namespace
{

// The news callback as one line: "News CONTEXT RESULT LANGUAGE A|B|C|COUNT".
class NewsUI : public IClientUI
{
public:
    void OnQueryNewsRecv(_dword context, _dword result, _dword languageID, const _char* first, const _char* second,
                         const _char* third, const void*, _dword count, const void*) override
    {
        mEvents.push_back(L"News " + std::to_wstring(context) + L" " + std::to_wstring(result) + L" " +
                          std::to_wstring(languageID) + L" " + first + L"|" + second + L"|" + third + L"|" +
                          std::to_wstring(count));
    }

    std::vector<std::wstring> mEvents;
};

class NewsEndToEndTest : public TwoPlayerLobbyTest<NewsUI>
{
protected:
    std::vector<ServerRecord> ServiceServers() const override { return { NewsServerStandIn::ServerRecordOf() }; }
};

}

TEST_F(NewsEndToEndTest, TheLobbysNewsArriveInTheirParts)
{
    LogIn(mOne, 5, L"reader");
    mOne.mFramework->SetClientInfo(1, 2, 3, 4, 0x0409);

    EXPECT_EQ(1u, mOne.mFramework->GetUIProcessor()->QueryNews(31, 0));
    EXPECT_TRUE(Pump(mOne, L"News 31 102000 1033 Velkor news|The lobby is open|Have a good game|0"))
        << testing::PrintToString(mOne.mUI.mEvents);
}
