// A framework as the launcher gets it, logged in to the lobby stand-in in
// this process, asks the item exchange for its policy and its items and buys
// the one on offer, then an item that is not.
#include "tests/qlserver/Support/TwoPlayerLobby.h"

#include "qlserver/clienthelper/EP/ExchangeItem.h"
#include "qlserver/clienthelper/EP/ExchangeMessages.h"

using namespace QLClientHelper1;
using LobbyStandIn::ExchangeServerStandIn;

namespace
{

// Turns each callback into one line of text, so that the test can wait for an answer by its exact
// wording and print all lines when it does not come.
class ExchangeLobbyUI : public IClientUI
{
public:
    void OnQueryPolicyRes(_dword first, _dword second) override
    {
        mEvents.push_back(L"Policy " + std::to_wstring(first) + L"," + std::to_wstring(second));
    }
    void OnQueryItemRes(_dword number, _dword, const void* items, _dword context) override
    {
        // The interface passes the list as an untyped pointer, so this cast has to name the very
        // type the client hands over; the compiler cannot check it.
        const Tessik::Array<ExchangeItem>& list = *static_cast<const Tessik::Array<ExchangeItem>*>(items);
        std::wstring line = L"Items " + std::to_wstring(context) + L" " + std::to_wstring(number);
        for (_dword i = 0; i < list.Number(); i++)
            line += L" " + std::to_wstring(list[i].m_ItemID) + L":" + list[i].m_Text1.Text() + L":" +
                    std::to_wstring(list[i].m_Value1) + L":" + std::to_wstring(list[i].m_Units.Number());
        mEvents.push_back(line);
    }
    void OnBuyRes(_dword result, const Tessik::Array<_dword>* failed) override
    {
        std::wstring line = L"Buy " + std::to_wstring(result);
        for (_dword i = 0; i < failed->Number(); i++)
            line += L" " + std::to_wstring((*failed)[i]);
        mEvents.push_back(line);
    }

    std::vector<std::wstring> mEvents;
};

class ExchangeEndToEndTest : public TwoPlayerLobbyTest<ExchangeLobbyUI>
{
protected:
    std::vector<ServerRecord> ServiceServers() const override { return { ExchangeServerStandIn::ServerRecordOf() }; }
};

}

TEST_F(ExchangeEndToEndTest, TheLobbysItemIsListedAndBought)
{
    LogIn(mOne, 5, L"trader");
    IUIProcessor& requests = *mOne.mFramework->GetUIProcessor();

    EXPECT_EQ(1u, requests.QueryPolicy());
    EXPECT_TRUE(Pump(mOne, L"Policy 5,30")) << testing::PrintToString(mOne.mUI.mEvents);
    EXPECT_EQ(1u, requests.QueryItem(0, 10, _null, 0, 44));
    // The line reads context 44, one item, then its id, text 1, first value and number of units.
    EXPECT_TRUE(Pump(mOne, L"Items 44 1 7001:Velkor blade:250:1")) << testing::PrintToString(mOne.mUI.mEvents);

    // The first value of an entry is the item's id, which is also what comes back in the failed
    // list, as the 99 below does.
    const ExchangeEntry offered = { { ExchangeServerStandIn::_ITEM_ID, 1, 0 } };
    EXPECT_EQ(1u, requests.BuyItem(&offered, 1, 0, L"for me", L"blade"));
    EXPECT_TRUE(Pump(mOne, L"Buy 115000")) << testing::PrintToString(mOne.mUI.mEvents);
    const ExchangeEntry missing = { { 99, 1, 0 } };
    // A blank receiver makes this a purchase for the user, so the exchange itself answers, with
    // 115003 and the id it could not sell.
    EXPECT_EQ(1u, requests.GiftItem(&missing, 1, L" ", _null, _null));
    EXPECT_TRUE(Pump(mOne, L"Buy 115003 99")) << testing::PrintToString(mOne.mUI.mEvents);
}
