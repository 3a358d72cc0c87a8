// Two frameworks as the launcher gets them, logged in to the lobby stand-in
// in this process: they list its areas, meet in its room, and a line of chat
// that one says reaches the other, while the room's host answers it.
#include "tests/qlserver/Support/ChatTestSupport.h"
#include "tests/qlserver/Support/TwoPlayerLobby.h"

#include "qlserver/clienthelper/CP/ChatTypes.h"

using namespace QLClientHelper1;
using LobbyStandIn::ChatServerStandIn;

namespace
{

class ChatEndToEndTest : public TwoPlayerLobbyTest<ChatUI>
{
protected:
    std::vector<ServerRecord> ServiceServers() const override { return ChatServerStandIn::ServerRecords(); }
};

}

TEST_F(ChatEndToEndTest, TwoPlayersListTheAreasMeetInTheRoomAndHearEachOther)
{
    LogIn(mOne, 5, L"one");
    LogIn(mTwo, 6, L"two");
    IUIProcessor& one = *mOne.mFramework->GetUIProcessor();
    IUIProcessor& two = *mTwo.mFramework->GetUIProcessor();

    EXPECT_EQ(1u, one.QueryAllAreaList(0));
    ASSERT_TRUE(Pump(mOne, L"AllAreas ctx=0 children=1"));
    // The area can be found only now, because the tree is built from the answer just awaited.
    const AreaNode* area = one.FindArea(ChatServerStandIn::_AREA);
    ASSERT_NE(_null, area);
    EXPECT_STREQ(L"Velkor", area->m_Name);
    EXPECT_EQ(2u, one.GetAreaDepth(ChatServerStandIn::_SUB_AREA));
    // The mask asks for rooms of all types and comes back in the event as the decimal 4294967295.
    EXPECT_EQ(1u, one.QueryRoomList(0, ChatServerStandIn::_AREA, 0xFFFFFFFF));
    ASSERT_TRUE(Pump(mOne, L"RoomList area=2 count=1 rooms=1 type=4294967295"));

    EXPECT_EQ(1u, one.JoinRoomByName(ChatServerStandIn::_AREA, L"Lobby", L"", 7, 1));
    ASSERT_TRUE(Pump(mOne, L"JoinRoom ctx=7 result=106010 room=100 name=Lobby server=458754"));
    // One joined by area and name; Two gives the server and room ids, and both answers must name
    // the same room.
    EXPECT_EQ(1u, two.JoinRoom(8, 458754, ChatServerStandIn::_ROOM, 0, _null, 0));
    ASSERT_TRUE(Pump(mTwo, L"JoinRoom ctx=8 result=106010 room=100 name=Lobby server=458754"));
    // One's own join is long answered, so the member count is what shows that Two's arrival has
    // reached One. The room exists in One's list by then, so the lookup cannot be null.
    ASSERT_TRUE(PumpUntil(*mOne.mFramework, [&] { return one.FindRoom(100)->m_Members.Number() == 2; }));

    EXPECT_EQ(1u, one.Chat(1, 100, 0, L"hello there"));
    _dword oneID = mOne.mFramework->GetLocalID();
    ASSERT_TRUE(Pump(mTwo, L"Chat type=1 room=100 to=0 from=" + std::to_wstring(oneID) + L" text=hello there"));
    ASSERT_TRUE(Pump(mOne, L"Chat type=1 room=100 to=" + std::to_wstring(oneID) + L" from=1 text=Host heard: hello there"))
        << ::testing::PrintToString(mOne.mUI.mEvents);
    // The host's answer is not among the recorded lines, only what One said.
    EXPECT_EQ(std::vector<std::wstring>{ L"100 " + std::to_wstring(oneID) + L": hello there" }, mStandIn->ChatLines());

    EXPECT_EQ(1u, two.QuitRoom(9, 100));
    ASSERT_TRUE(Pump(mTwo, L"QuitRoom ctx=9 result=106030 id=100 room=100 name=Lobby server=458754"));
    // One learns of the departure apart from Two's own quit answer, so it is awaited by itself.
    ASSERT_TRUE(PumpUntil(*mOne.mFramework, [&] { return one.FindRoom(100)->m_Members.Number() == 1; }));
}
