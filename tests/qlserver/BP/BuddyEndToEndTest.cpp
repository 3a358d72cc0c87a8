// Two frameworks as the launcher gets them, logged in to the lobby stand-in
// in this process: each logs in to the buddy master, finds the other online
// in its buddy list, hears of the other's status, and a buddy chat line that
// one sends reaches the other; data sent to a user reaches that user while
// logged in to the buddy service, and otherwise waits as a stored message
// that the user hears of at the login, fetches and deletes.
#include "tests/qlserver/Support/BuddyTestSupport.h"
#include "tests/qlserver/Support/TwoPlayerLobby.h"

using namespace QLClientHelper1;
using LobbyStandIn::BuddyServerStandIn;

namespace
{

class BuddyEndToEndTest : public TwoPlayerLobbyTest<BuddyUI>
{
protected:
    std::vector<ServerRecord> ServiceServers() const override { return BuddyServerStandIn::ServerRecords(); }
};

}

TEST_F(BuddyEndToEndTest, TwoPlayersFindEachOtherOnlineAndOnesChatReachesTheOther)
{
    LogIn(mOne, 5, L"one");
    LogIn(mTwo, 6, L"two");
    IUIProcessor& one = *mOne.mFramework->GetUIProcessor();
    IUIProcessor& two = *mTwo.mFramework->GetUIProcessor();
    const _dword oneID = mOne.mFramework->GetLocalID();
    const _dword twoID = mTwo.mFramework->GetLocalID();
    const std::wstring server = std::to_wstring(BuddyServerStandIn::ServerQLUID().m_Field2);

    EXPECT_EQ(1u, one.LoginBuddyServer(3, 0, 0));
    ASSERT_TRUE(Pump(mOne, L"Login ctx=3 result=0 server=" + server));
    EXPECT_EQ(1u, two.LoginBuddyServer(4, 0, 0));
    ASSERT_TRUE(Pump(mTwo, L"Login ctx=4 result=0 server=" + server));
    ASSERT_TRUE(Pump(mTwo, L"State buddy=" + std::to_wstring(oneID) + L" mask=0x8000 status=0 buffer=-"));
    ASSERT_TRUE(Pump(mOne, L"State buddy=" + std::to_wstring(twoID) + L" mask=0x8000 status=0 buffer=-"));
    const Tessik::Array<BuddyInfo>& buddies = *static_cast<const Tessik::Array<BuddyInfo>*>(two.GetBuddyList());
    ASSERT_EQ(1u, buddies.Number());
    EXPECT_EQ(oneID, buddies[0].m_BuddyID);
    EXPECT_EQ(0u, buddies[0].m_Status);

    two.SetHidden(1);
    ASSERT_TRUE(Pump(mOne, L"State buddy=" + std::to_wstring(twoID) + L" mask=0x1 status=1 buffer=-"));

    EXPECT_EQ(1u, two.SendBuddyChat(oneID, L"hello buddy"));
    ASSERT_TRUE(Pump(mOne, L"Chat from=" + std::to_wstring(twoID) + L" text=hello buddy"));
    EXPECT_EQ(std::vector<std::wstring>{ std::to_wstring(twoID) + L">" + std::to_wstring(oneID) + L": hello buddy" },
              mStandIn->BuddyChatLines());
}

TEST_F(BuddyEndToEndTest, DataReachesALoggedInUserAndWaitsAsAStoredMessageForOneWhoIsNot)
{
    LogIn(mOne, 5, L"one");
    LogIn(mTwo, 6, L"two");
    IUIProcessor& one = *mOne.mFramework->GetUIProcessor();
    IUIProcessor& two = *mTwo.mFramework->GetUIProcessor();
    const std::wstring oneID = std::to_wstring(mOne.mFramework->GetLocalID());
    const std::wstring twoID = std::to_wstring(mTwo.mFramework->GetLocalID());
    EXPECT_EQ(1u, one.LoginBuddyServer(3, 0, 0));
    ASSERT_TRUE(Pump(mOne, L"Login ctx=3 result=0 server=" + std::to_wstring(BuddyServerStandIn::ServerQLUID().m_Field2)));

    EXPECT_EQ(1u, two.SendDataToUser(mOne.mFramework->GetLocalID(), 9, "ping", 4));
    ASSERT_TRUE(Pump(mOne, L"Relay from=" + twoID + L" value=9 data=ping"));
    ASSERT_TRUE(Pump(mTwo, L"RelayRes result=108060 user=" + oneID));

    EXPECT_EQ(1u, one.SendDataToUser(mTwo.mFramework->GetLocalID(), 42, "later", 5));
    ASSERT_TRUE(Pump(mOne, L"RelayRes result=108060 user=" + twoID));
    ASSERT_EQ(1u, mStandIn->BuddyMessages().size());

    EXPECT_EQ(1u, two.LoginBuddyServer(4, 0, 0));
    ASSERT_TRUE(Pump(mTwo, L"Headers 1:Message from one:0:3"));
    EXPECT_EQ(1u, two.QueryAllMessages());
    ASSERT_TRUE(Pump(mTwo, L"Message id=1 type=3 values=0,0 sender=one second= title=Message from one fourth= value=42"))
        << ::testing::PrintToString(mTwo.mUI.mEvents);

    EXPECT_EQ(1u, two.DeleteMessage(0, 1, 0, 0));
    ASSERT_TRUE(Pump(mTwo, L"Deleted result=108070 id=1 one=1"));
    EXPECT_TRUE(mStandIn->BuddyMessages().empty());
    EXPECT_EQ(1u, two.DeleteMessage(0, 1, 0, 0));
    ASSERT_TRUE(Pump(mTwo, L"Deleted result=108071 id=1 one=1"));
}
