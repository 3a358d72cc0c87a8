// The chat client's lists, area tree, rooms and membership: the requests'
// bytes, the answers' effects, their length checks, and the lifecycles of
// creates and joins with late, withdrawn and timed-out answers.
#include "tests/qlserver/Support/ChatTestSupport.h"

#include "Source/Common/System/Clock.h"

#include "qlserver/clienthelper/Framework/ClientFramework.h"

using namespace QLClientHelper1;

namespace
{

// An all-areas entry: id, parent, value, packed pair, name.
Message& Area(Message& m, _dword id, _dword parent, const wchar_t* name)
{
    // The name's length is given in bytes, 8 for "East". The packed pair 0x00020001 is read back
    // as high value 2 and low value 1, and the value is ten times the id.
    return m.Dword(id).Dword(parent).Dword(id * 10).Dword(0x00020001).Word((_word) (wcslen(name) * 2)).Units(name);
}

}

TEST_F(ChatTest, ListQueriesGoToTheChatMasterOrTheRoomsServerWithTheirBytes)
{
    // The caller's context 9 is not sent; the context field stays 0. The dword after the header
    // tells the queries apart: 2 for areas, 1 for rooms, 4 for all areas, 0 for users. The user
    // list goes to the server given as the third argument, 8, the others to the chat master, 2.
    const struct
    {
        std::function<_dword(IUIProcessor&)> mCall;
        const wchar_t* mLinkCall;
        std::vector<_byte> mBytes;
    } cases[] = {
        { [](IUIProcessor& r) { return r.QueryAreaList(9, 5); }, L"ToServer id=2 proto=6 version=1 length=24 route=0",
          Message().Byte(2).Byte(3).Word(0).Dword(0).Dword(2).Dword(5).Dword(0).Dword(0).mBytes },
        { [](IUIProcessor& r) { return r.QueryRoomList(9, 5, 0x3); },
          L"ToServer id=2 proto=6 version=1 length=24 route=0",
          Message().Byte(2).Byte(3).Word(0).Dword(0).Dword(1).Dword(5).Dword(3).Dword(0).mBytes },
        { [](IUIProcessor& r) { return r.QueryAllAreaList(9); }, L"ToServer id=2 proto=6 version=1 length=24 route=0",
          Message().Byte(2).Byte(3).Word(0).Dword(0).Dword(4).Dword(0).Dword(0).Dword(0).mBytes },
        { [](IUIProcessor& r) { return r.QueryUserList(9, 900, 8); },
          L"ToServer id=8 proto=6 version=1 length=24 route=0",
          Message().Byte(2).Byte(3).Word(0).Dword(0).Dword(0).Dword(0).Dword(0).Dword(900).mBytes },
    };
    for (const auto& c : cases)
    {
        mLink->mCalls.clear();
        EXPECT_EQ(1u, c.mCall(Requests()));
        // The whole call list is compared, so a second message would fail the case too.
        EXPECT_EQ(std::vector<std::wstring>{ c.mLinkCall }, mLink->mCalls);
        EXPECT_EQ(c.mBytes, LastSent());
    }
}

TEST_F(ChatTest, EveryAnswerOneByteShortOrLongWritesOnlyTheLengthLine)
{
    Join(900, _SERVER_A);
    for (const Message& answer : ChatAnswerSamples())
    {
        SCOPED_TRACE((int) answer.mBytes[0]);
        ExpectLengthChecked(answer);
    }
    mLog.mLines.clear();
    // An operation the client does not know writes this one line and nothing else.
    Deliver(Message().Header(99, 0));
    EXPECT_EQ(std::vector<std::wstring>{ L"ERROR PT: CP(6), Unknown Oper: 99" }, mLog.mLines);
}

TEST_F(ChatTest, LengthsAreComputedWithoutWrapAndArraysMustLieInTheMessage)
{
    // Each message is wrong in its counts or offsets, not merely cut short. In the first, 12 x
    // 0x15555556 wraps to 8, and 16 + 8 is the message's true length of 24, so a 32-bit sum would
    // accept it and read entries far past the end.
    const Message broken[] = {
        // 16 + 12 x 0x15555556 wraps to 24 in 32 bits.
        Message().Header(3, 0).Dword(1).Dword(0x15555556).Dword(1).Dword(2),
        // A user list whose array promises two users and holds one.
        Message().Header(32, 0).Byte(1).Dword(900).Dword(2).Dword(8).Dword(42).Zeros(20).Byte(0).Byte(0).Dword(0),
        // A room list whose array starts past the end.
        Message().Header(4, 0).Dword(0).Dword(1).Dword(1).Dword(1).Dword(200),
        // An all-areas count beyond the entries.
        Message().Header(37, 0).Dword(5000),
        // An array whose elements would start inside its own header.
        Message().Header(32, 0).Byte(1).Dword(900).Dword(1).Dword(4).Dword(42).Zeros(26),
        Message().Header(4, 0).Dword(0).Dword(1).Dword(1).Dword(1).Dword(0).Zeros(96),
    };
    for (const Message& m : broken)
    {
        mLog.mLines.clear();
        mChatUI.mEvents.clear();
        AssertRecorder asserts;
        Deliver(m);
        // The array has its own assertion on its offset. It must not fire, because the length
        // check has to refuse the message before the array is touched.
        EXPECT_FALSE(asserts.Reported(L"mOffset >= sizeof( *this )"));
        EXPECT_TRUE(mChatUI.mEvents.empty());
        ASSERT_EQ(1u, mLog.mLines.size());
        EXPECT_EQ(0u, mLog.mLines[0].find(L"Length Should be ")) << mLog.mLines[0];
    }
}

TEST_F(ChatTest, TheAreaTreeIsRebuiltParentsFirstWithoutUnknownParentsDuplicatesOrCycles)
{
    // All nine entries count, also those the tree will not take.
    Message m = Message().Header(37, 44).Dword(9);
    Area(m, 21, 20, L"Child");       // before its parent
    Area(m, 20, 1, L"East");
    Area(m, 30, 99, L"Orphan");      // parent neither the root nor in the message
    Area(m, 20, 1, L"Again");        // a duplicate
    Area(m, 40, 40, L"Self");        // its own parent
    Area(m, 50, 51, L"Ring A");      // a cycle of two
    Area(m, 51, 50, L"Ring B");
    Area(m, 60, 1, L"");
    Area(m, 22, 21, L"Grandchild");
    Deliver(m);
    EXPECT_EQ(std::vector<std::wstring>{ L"AllAreas ctx=44 children=2" }, mChatUI.mEvents);
    const AreaNode& root = Client().GetRoot();
    ASSERT_EQ(2u, root.m_Children.Number());
    // The first entry for an id wins: 20 keeps the name East, not Again. An empty name is allowed,
    // as area 60 shows.
    EXPECT_EQ(20u, root.m_Children[0]->m_AreaID);
    EXPECT_STREQ(L"East", root.m_Children[0]->m_Name);
    EXPECT_EQ(2u, root.m_Children[0]->m_HighValue);
    EXPECT_EQ(1u, root.m_Children[0]->m_LowValue);
    EXPECT_EQ(60u, root.m_Children[1]->m_AreaID);
    EXPECT_STREQ(L"", root.m_Children[1]->m_Name);
    for (const _dword absent : { 30u, 40u, 50u, 51u })
        EXPECT_EQ(_null, Requests().FindArea(absent)) << absent;
    // Three entries lie on the two cycles, 40 on one, 50 and 51 on the other, and two lines are
    // written. The orphan 30 is left out as well.
    EXPECT_EQ(2u, LogCount(L"Is Its Own Ancestor"));
    EXPECT_EQ(1u, Requests().GetAreaDepth(20));
    // The depth counts the steps up to the root, area 1: from 22 by 21 and 20 that is 3. The root
    // and an unknown area both give 0, so 0 does not tell them apart.
    EXPECT_EQ(3u, Requests().GetAreaDepth(22));
    EXPECT_EQ(0u, Requests().GetAreaDepth(1));
    EXPECT_EQ(0u, Requests().GetAreaDepth(30));
    EXPECT_EQ(1u, Requests().GetParentAreaID(20));
    EXPECT_EQ(21u, Requests().GetParentAreaID(22));
    EXPECT_EQ(0u, Requests().GetParentAreaID(1));
    Tessik::Array<AreaNode*> children;
    // Destroyed by hand before the call, so GetSubAreas has to leave a live array in this storage:
    // it is read below and destroyed again at the end of the scope.
    children.~Array();
    Requests().GetSubAreas(&children, 20);
    ASSERT_EQ(1u, children.Number());
    EXPECT_EQ(21u, children[0]->m_AreaID);

    // The next list replaces the tree.
    Message again = Message().Header(37, 45).Dword(1);
    Area(again, 70, 1, L"West");
    Deliver(again);
    EXPECT_EQ(_null, Requests().FindArea(20));
    EXPECT_EQ(1u, Client().GetRoot().m_Children.Number());
}

TEST_F(ChatTest, AnAreaListStoresCountsUntilAnUnknownAreaAndThenTellsNobody)
{
    Message tree = Message().Header(37, 0).Dword(2);
    Area(tree, 20, 1, L"East");
    Area(tree, 21, 1, L"West");
    Deliver(tree);
    mChatUI.mEvents.clear();
    // After the listed area and the count come triples of area id, room count and lobby count.
    // Areas 20 and 21 are known; 77 is not and ends the list.
    Deliver(Message().Header(3, 0).Dword(1).Dword(3).Dword(20).Dword(4).Dword(5).Dword(21).Dword(6).Dword(7).Dword(77)
                .Dword(0).Dword(0));
    EXPECT_TRUE(mChatUI.mEvents.empty());
    // What was stored before the unknown area stays, although the interface hears nothing.
    EXPECT_EQ(4u, Requests().FindArea(20)->m_SubRoomCount);
    EXPECT_EQ(7u, Requests().FindArea(21)->m_SubLobbyCount);
    // The line names the listed area, 1, not the unknown 77.
    EXPECT_EQ(1u, LogCount(L"OnGetAreaList, Can Not Find Area 1"));
    Deliver(Message().Header(3, 0).Dword(1).Dword(1).Dword(20).Dword(8).Dword(9));
    EXPECT_EQ(std::vector<std::wstring>{ L"AreaList area=1" }, mChatUI.mEvents);
    EXPECT_EQ(8u, Requests().FindArea(20)->m_SubRoomCount);
}

TEST_F(ChatTest, ARoomListQueryRefreshesTheRoomsOfItsTypesOnly)
{
    Message tree = Message().Header(37, 0).Dword(1);
    Area(tree, 20, 1, L"East");
    Deliver(tree);
    mChatUI.mEvents.clear();
    // The second entry for room 1 is dropped from the area's rooms, yet the event still reports
    // the three rooms the message held.
    Deliver(Message().Header(4, 0).Dword(0).Dword(20).Dword(3).Dword(3).Dword(8).Room(1, L"One", 20, 0x101, 0, 7)
                .Room(2, L"Two", 20, 2, 0, 7).Room(1, L"Dup", 20, 1, 0, 7));
    EXPECT_EQ(std::vector<std::wstring>{ L"RoomList area=20 count=3 rooms=3 type=3" }, mChatUI.mEvents);
    Tessik::Array<RoomRecord> rooms;
    rooms.~Array();
    Requests().GetAreaRooms(&rooms, 20, 0xFFFFFFFF);
    ASSERT_EQ(2u, rooms.Number());
    EXPECT_EQ(1u, rooms[0].m_RoomType);   // the low byte only
    EXPECT_STREQ(L"One", rooms[0].m_Name);

    // Sending the query already drops the stored rooms of the asked types, before any answer: room
    // 1 of type 1 goes and room 2 of type 2 stays. Until the answer comes, the area shows fewer
    // rooms.
    EXPECT_EQ(1u, Requests().QueryRoomList(0, 20, 0x1));
    rooms.~Array();
    Requests().GetAreaRooms(&rooms, 20, 0xFFFFFFFF);
    ASSERT_EQ(1u, rooms.Number());
    EXPECT_EQ(2u, rooms[0].m_RoomID);
    Deliver(Message().Header(4, 0).Dword(0).Dword(20).Dword(1).Dword(1).Dword(8).Room(3, L"Three", 20, 1, 0, 8));
    rooms.~Array();
    Requests().GetAreaRooms(&rooms, 20, 0x1);
    ASSERT_EQ(1u, rooms.Number());
    EXPECT_EQ(3u, rooms[0].m_RoomID);
    RoomRecord record;
    Requests().GetRoomRecord(&record, 3);
    EXPECT_EQ(8u, record.m_ChatServerID);
    EXPECT_EQ(20u, record.m_AreaID);
    // The record still holds room 3 from the call before, so an unknown room must overwrite it; id
    // 0 means not found.
    Requests().GetRoomRecord(&record, 77);
    EXPECT_EQ(0u, record.m_RoomID);

    mChatUI.mEvents.clear();
    Deliver(Message().Header(4, 0).Dword(0).Dword(66).Dword(1).Dword(0).Dword(8));
    // A list for an unknown area is dropped, and the line gives the area's id, 66.
    EXPECT_TRUE(mChatUI.mEvents.empty());
    EXPECT_EQ(1u, LogCount(L"Cant Find Room: 66"));
}

TEST_F(ChatTest, ACreatedRoomIsJoinedAndReportedWithTheCallersContext)
{
    EXPECT_EQ(1u, Requests().CreateRoom(55, 20, L"nick", L"Hall", 0x2, L"secret", 8, 3, 1));
    const std::vector<_byte> sent = LastSent();
    ASSERT_EQ(188u, sent.size());
    EXPECT_EQ(8, sent[0]);
    EXPECT_EQ(4, sent[1]);
    // The message carries a serial in place of the caller's 55. The client keeps 55 with the
    // waiting create and gives it back in the event.
    const _dword serial = LastContext();
    EXPECT_GE(serial, (_dword) ClientFramework::_LEAST_REQUEST_SERIAL);
    EXPECT_EQ(1u, Client().PendingCreateCount());
    Deliver(Message().Header(9, serial).Dword(106000).Dword(900).Dword(_SERVER_A), 2);
    EXPECT_EQ(std::vector<std::wstring>{ L"CreateRoom ctx=55 result=106000 room=900 name=Hall server=7 password=secret" },
              mChatUI.mEvents);
    // The create's answer alone puts the room on the list; no join has to follow. Its name and
    // password come from the kept request, as the answer holds only the result and two ids.
    EXPECT_NE(_null, Requests().FindRoom(900));
    EXPECT_EQ(0u, Client().PendingCreateCount());
    // The password is handed to the interface but must not appear in a log line.
    EXPECT_EQ(0u, LogCount(L"secret"));

    // The same answer again finds no request: the room is left, nobody is told.
    mChatUI.mEvents.clear();
    mLink->mCalls.clear();
    Deliver(Message().Header(9, serial).Dword(106000).Dword(901).Dword(_SERVER_A), 2);
    EXPECT_TRUE(mChatUI.mEvents.empty());
    // Operation 14 is the quit. Without it the server would go on counting the user in a room that
    // the client does not list.
    EXPECT_EQ(Message().Header(14, 0).Dword(901).mBytes, LastSent());
}

TEST_F(ChatTest, ACreateThatTimesOutReportsTheCallersContextOnceAndItsLateAnswerLeavesTheRoom)
{
    Requests().CreateRoom(55, 20, L"nick", L"Hall", 0, _null, 8, 3, 0);
    const _dword serial = LastContext();
    // Moves the test clock on far enough for the create to time out; the next Update notices it
    // and reports result 30001. The entry is then gone, so another Update has nothing to report
    // again.
    Tessik::Clock::AdvanceTestClock(60000);
    mFramework->Update();
    EXPECT_EQ(std::vector<std::wstring>{ L"CreateRoom ctx=55 result=30001 room=0 name=Hall server=0 password=" },
              mChatUI.mEvents);
    EXPECT_EQ(0u, Client().PendingCreateCount());
    mChatUI.mEvents.clear();
    mFramework->Update();
    EXPECT_TRUE(mChatUI.mEvents.empty());

    // A success that comes after the time-out still made a room, and the caller was already told
    // of a failure, so the room is quit and not listed.
    Deliver(Message().Header(9, serial).Dword(106000).Dword(900).Dword(_SERVER_A), 2);
    EXPECT_TRUE(mChatUI.mEvents.empty());
    EXPECT_EQ(Message().Header(14, 0).Dword(900).mBytes, LastSent());
    EXPECT_EQ(_null, Requests().FindRoom(900));
    mLink->mSent.clear();
    // A late failure made no room, so there is nothing to quit and nothing is sent.
    Deliver(Message().Header(9, serial).Dword(106001).Dword(0).Dword(0), 2);
    EXPECT_TRUE(mLink->mSent.empty());
}

TEST_F(ChatTest, WithdrawnRequestsAreFreedAndTheirAnswersTellNobody)
{
    Requests().CreateRoom(55, 20, L"nick", L"Hall", 0, _null, 8, 3, 1);
    const _dword serial = LastContext();
    Requests().JoinRoom(66, _SERVER_A, 900, 0, _null, 1);
    const _dword handle = LastContext();
    // Both requests are dropped at once. Their answers can still come, so the client must cope
    // with a serial or handle that it no longer holds.
    EXPECT_EQ(1u, Requests().ClearPendingRooms());
    EXPECT_EQ(0u, Client().PendingCreateCount());
    EXPECT_EQ(0u, Client().PendingJoinCount());

    Deliver(Message().Header(9, serial).Dword(106000).Dword(901).Dword(_SERVER_A), 2);
    // The join succeeded on the server, but its handle is unknown here, so room 900 is quit like
    // the created room 901.
    Deliver(Message().Header(11, handle).Dword(900).Dword(106010).Dword(_SERVER_A).Room(900, L"Hall", 5, 2, 0, 7));
    EXPECT_TRUE(mChatUI.mEvents.empty());
    EXPECT_EQ(1u, LogCount(L"OnCreateRoomResult, The operation already was cancelled"));
    EXPECT_EQ(1u, LogCount(L"OnJoinRoomResult, The operation already was cancelled"));
    // The create, the join, and a quit for each room they made.
    ASSERT_EQ(4u, mLink->mSent.size());
    EXPECT_EQ(Message().Header(14, 0).Dword(900).mBytes, LastSent());
    // Neither answer left an entry behind, even though both reported success.
    EXPECT_EQ(0u, Requests().GetRoomMap()->Number());

    // A withdrawn create's time-out tells nobody either.
    Tessik::Clock::AdvanceTestClock(60000);
    mFramework->Update();
    EXPECT_TRUE(mChatUI.mEvents.empty());
}

TEST_F(ChatTest, AJoinTravelsWithAHandleAndIsReportedWithTheCallersContext)
{
    // The value turns up as the last of the fixed fields checked below.
    mFramework->SetJoinValue(12);
    EXPECT_EQ(1u, Requests().JoinRoom(5, _SERVER_A, 900, 77, L"pw", 0));
    EXPECT_EQ(L"ToServer id=7 proto=6 version=1 length=124 route=0", mLink->mCalls.back());
    const std::vector<_byte> sent = LastSent();
    const _dword handle = LastContext();
    // The join too travels with a number of the framework's own instead of the caller's 5. Such
    // numbers start at _LEAST_REQUEST_SERIAL.
    EXPECT_NE(5u, handle);
    EXPECT_GE(handle, (_dword) ClientFramework::_LEAST_REQUEST_SERIAL);
    const Message fixed = Message().Byte(10).Byte(5).Word(0).Dword(handle).Dword(900).Dword(0).Dword(0).Dword(0).Dword(12);
    // Compares only the first 28 of the 124 bytes: the header and five dwords, from the room id to
    // the join value.
    EXPECT_TRUE(std::equal(fixed.mBytes.begin(), fixed.mBytes.end(), sent.begin()));
    // The password is the last field, 16 characters in 32 bytes, and 124 - 32 = 92.
    EXPECT_EQ('p', sent[92]);

    Deliver(Message().Header(11, handle).Dword(900).Dword(106010).Dword(_SERVER_A).Room(900, L"Hall", 5, 2, 0, 7));
    EXPECT_EQ(std::vector<std::wstring>{ L"JoinRoom ctx=5 result=106010 room=900 name=Hall server=7" }, mChatUI.mEvents);
    // The password given with the request is stored with the room once the join succeeds.
    EXPECT_STREQ(L"pw", Requests().FindRoom(900)->m_Password.Text());

    // A join the server started (room type 16) needs no request.
    mChatUI.mEvents.clear();
    // Handle 31 belongs to no request. A room of another type would be quit here, as in the test
    // of withdrawn requests; type 16 is listed, and the event shows 31 as its context.
    Deliver(Message().Header(11, 31).Dword(902).Dword(106010).Dword(_SERVER_B).Room(902, L"Game", 5, 16, 0, 8), 8);
    EXPECT_EQ(std::vector<std::wstring>{ L"JoinRoom ctx=31 result=106010 room=902 name=Game server=8" }, mChatUI.mEvents);

    // An unknown server sends the join to the chat master.
    Requests().JoinRoom(6, 99, 903, 0, _null, 0);
    EXPECT_EQ(L"ToServer id=2 proto=6 version=1 length=124 route=0", mLink->mCalls.back());
}

TEST_F(ChatTest, ADoubleJoinLeavesTwoEntriesThatOneQuitAnswerRemoves)
{
    Join(900, _SERVER_A);
    // The second join is logged but still adds its entry, so the map can hold one room twice and
    // its size is not the number of different rooms.
    Join(900, _SERVER_A);
    EXPECT_EQ(2u, Requests().GetRoomMap()->Number());
    EXPECT_EQ(1u, LogCount(L"Room Has Joined, RoomID: 900"));
    mChatUI.mEvents.clear();
    EXPECT_EQ(1u, Requests().QuitRoom(5, 900));
    EXPECT_EQ(Message().Header(14, 5).Dword(900).mBytes, LastSent());
    // One answer takes away both entries, and the interface hears of one quit, not two. The event
    // still has the name and server, so they are read before the entries go.
    Deliver(Message().Header(22, 5).Dword(106030).Dword(900));
    EXPECT_EQ(std::vector<std::wstring>{ L"QuitRoom ctx=5 result=106030 id=900 room=900 name=Hall server=7" },
              mChatUI.mEvents);
    EXPECT_EQ(0u, Requests().GetRoomMap()->Number());
    mChatUI.mEvents.clear();
    // With no entry left, a repeated answer is ignored.
    Deliver(Message().Header(22, 5).Dword(106030).Dword(900));
    EXPECT_TRUE(mChatUI.mEvents.empty());
    mLink->mSent.clear();
    // A quit for a room that is not on the list returns 0 and writes a line, and the server is not
    // asked.
    EXPECT_EQ(0u, Requests().QuitRoom(5, 900));
    EXPECT_TRUE(mLink->mSent.empty());
    EXPECT_EQ(1u, LogCount(L"Quit Room, No Room: 900"));
}

TEST_F(ChatTest, ALostChatServerTakesItsRoomsWithIt)
{
    // Two rooms are on server A with one on B between them, so the removal must go on past a room
    // that stays.
    Join(900, _SERVER_A);
    Join(901, _SERVER_B);
    Join(902, _SERVER_A);
    mChatUI.mEvents.clear();
    const ServerRecord lost[] = { Record(ServerID(0, _SERVER_A), ChatClient::_CHAT_SERVER_TYPE, 1) };
    Events().OnServerListChanged(0, 1, lost);
    // Nobody asked for these quits, so their context is 0, and result 106051 sets them apart from
    // the 106030 of a quit that was requested. No quit answer from the lost server is needed.
    EXPECT_EQ((std::vector<std::wstring>{ L"QuitRoom ctx=0 result=106051 id=900 room=900 name=Hall server=7",
                                          L"QuitRoom ctx=0 result=106051 id=902 room=902 name=Hall server=7" }),
              mChatUI.mEvents);
    ASSERT_EQ(1u, Requests().GetRoomMap()->Number());
    EXPECT_EQ(901u, (*Requests().GetRoomMap())[0].m_RoomID);
}

TEST_F(ChatTest, AUserListAddsAndRemovesMembers)
{
    Join(900, _SERVER_A);
    mChatUI.mEvents.clear();
    const auto users = [](_byte sync) {
        // Each user is a fixed part of 30 bytes followed at once by its own texts and data. The
        // fixed part ends with their lengths in bytes: 4 for "ab", 6 for "one", 2 for the word
        // 0x0909. The second user has lengths 0, 2 and 0, so the users differ in size and the next
        // one is found only by adding these up.
        return Message().Header(32, 0).Byte(sync).Dword(900).Dword(2).Dword(8).Dword(42).Dword(1).Zeros(16).Byte(4)
            .Byte(6).Dword(2).Units(L"ab").Units(L"one").Word(0x0909).Dword(43).Zeros(20).Byte(0).Byte(2).Dword(0)
            .Units(L"t");
    };
    Deliver(users(1));
    // The same users again leave the member count at 2, with one line for each of them.
    Deliver(users(1));
    EXPECT_EQ(2u, Requests().FindRoom(900)->m_Members.Number());
    EXPECT_EQ(2u, LogCount(L"OnUserListRecv Remove User ,Already have User"));
    // Sync 2 removes the listed users where sync 1 added them.
    Deliver(users(2));
    EXPECT_EQ(0u, Requests().FindRoom(900)->m_Members.Number());
    // One event for each of the three lists, the repeated one too.
    ASSERT_EQ(3u, mChatUI.mEvents.size());
    EXPECT_EQ(L"UserList room=900 sync=1 42:one/ab/2 43:t//0", mChatUI.mEvents[0]);
    mChatUI.mEvents.clear();
    // A list for a room that is not joined is logged and told to nobody.
    Deliver(Message().Header(32, 0).Byte(1).Dword(999).Dword(0).Dword(8));
    EXPECT_TRUE(mChatUI.mEvents.empty());
    EXPECT_EQ(1u, LogCount(L"OnUserListRecv No Room: 999"));
}

TEST_F(ChatTest, JoinRoomOnServerAsksForTheSystemInformationsRoomOnTheCurrentServer)
{
    Requests().JoinRoomOnServer(3, 20, 0, 0);
    std::vector<_byte> sent = LastSent();
    EXPECT_EQ(0, sent[8]);   // room 0 before any system information
    SysInfoRecord info = SysInfoRecord();
    // Value 7 of the system information is the room that the next join asks for.
    info.m_Values[7] = 4242;
    Events().OnRecvSysInfo(0, &info);
    Requests().JoinRoomOnServer(3, 20, 0, 0);
    sent = LastSent();
    // From byte 8 on: the room, the area 20, a 0 and a 4. A plain JoinRoom has 0 in the fourth
    // place, as the test of the join's handle shows.
    EXPECT_EQ(Message().Dword(4242).Dword(20).Dword(0).Dword(4).mBytes,
              std::vector<_byte>(sent.begin() + 8, sent.begin() + 24));
}
