// The buddy list: list notices, status notices, the answers that change the
// list, and the names that the account service supplies.
#include "tests/qlserver/Support/BuddyTestSupport.h"

using namespace QLClientHelper1;

namespace
{

// Writes each entry as id:name:type:status:buffer length, in list order and split by single
// spaces, so a comparison also checks the order and finds a second entry for the same id. An empty
// list gives an empty text.
std::wstring ListText(BuddyClient& client)
{
    std::wstring text;
    const Tessik::Array<BuddyInfo>& list = *client.GetBuddyList();
    for (_dword i = 0; i < list.Number(); i++)
    {
        text += (text.empty() ? L"" : L" ") + std::to_wstring(list[i].m_BuddyID) + L":" +
                list[i].m_AccountName.Text() + L":" + std::to_wstring(list[i].m_EntryType) + L":" +
                std::to_wstring(list[i].m_Status) + L":" + std::to_wstring(list[i].m_Buffer.Number());
    }
    return text;
}

// An account names answer (context 1) for one id.
Message NamesAnswer(_dword accountID, const wchar_t* name)
{
    // The entry is built apart because its length in bytes has to stand in the message before it.
    Message entries;
    entries.Dword(accountID).Dword(0).Units(name).Word(0).Word(0);
    Message message;
    message.Header(15, 1).Word(1).Word((_word) entries.mBytes.size());
    message.mBytes.insert(message.mBytes.end(), entries.mBytes.begin(), entries.mBytes.end());
    return message;
}

}

TEST_F(BuddyTest, AnAddedListAsksForTheNamesItDoesNotKnowAndTakesThemWhenTheyArrive)
{
    CacheName(21, L"Ann");
    CacheName(22, L"Ben");
    Deliver(BuddyList(3, 1, { { 21, 1 }, { 22, 1 }, { 23, 4 } }));
    ASSERT_EQ(1u, mBuddyUI.mEvents.size());
    // The interface hears of the list before the names answer comes, so 23 still has an empty name
    // here. Entries of an added list start with status 1.
    EXPECT_EQ(L"List sync=1 total=3 21:Ann:1:1 22:Ben:1:1 23::4:1", mBuddyUI.mEvents[0]);
    ASSERT_EQ(1u, mLink->mSent.size());
    const std::vector<_byte> query = LastSent();
    // 8 bytes of header, 4 bytes that hold the count 1, and 4 for the one id without a name, 23.
    // The cached 21 and 22 are not asked for again.
    ASSERT_EQ(16u, query.size());
    EXPECT_EQ(14, query[0]);
    EXPECT_EQ(1, query[4]);
    EXPECT_EQ(1, query[8]);
    EXPECT_EQ(23, query[12]);

    DeliverFromAccounts(NamesAnswer(23, L"Cy"));
    EXPECT_EQ(L"21:Ann:1:1:0 22:Ben:1:1:0 23:Cy:4:1:0", ListText(Client()));
}

TEST_F(BuddyTest, ABlackListEntryForAKnownBuddyHidesTheBuddy)
{
    Deliver(BuddyList(1, 1, { { 21, 1 } }));
    Deliver(BuddyState(21, 0x1, 0));
    EXPECT_EQ(L"21::1:0:0", ListText(Client()));
    // The type 4 entry is added beside the type 1 entry for the same id, and it sets the older
    // entry's status from 0 back to 1.
    Deliver(BuddyList(2, 1, { { 21, 4 } }));
    EXPECT_EQ(L"21::1:1:0 21::4:1:0", ListText(Client()));
}

TEST_F(BuddyTest, ADeletedListRemovesOnlyItsFirstEntryAndAnEmptyOneNothing)
{
    Deliver(BuddyList(3, 1, { { 21, 1 }, { 22, 1 }, { 21, 4 } }));
    mBuddyUI.mEvents.clear();
    Deliver(BuddyList(3, 2, {}));
    EXPECT_EQ(L"21::1:1:0 22::1:1:0 21::4:1:0", ListText(Client()));
    // Two ids are named, but only 21 goes, and only its first entry: 22 and the type 4 entry of 21
    // stay.
    Deliver(BuddyList(3, 2, { { 21, 1 }, { 22, 1 } }));
    EXPECT_EQ(L"22::1:1:0 21::4:1:0", ListText(Client()));
    ASSERT_EQ(2u, mBuddyUI.mEvents.size());
    EXPECT_EQ(L"List sync=2 total=3", mBuddyUI.mEvents[0]);
    // The notice carries just the removed entry, with status 0 although the list held 1.
    EXPECT_EQ(L"List sync=2 total=3 21::1:0", mBuddyUI.mEvents[1]);
}

TEST_F(BuddyTest, StatusNoticesChangeWhatTheirMaskNames)
{
    // The cases run in order on one list, so each expected text builds on the case before. Mask
    // 0x8000 sets the whole status, empties an old buffer and adds an unknown buddy with type 0;
    // 0x1 and 0x4 change their own status bit, 0x2 stores the buffer, and 0x4000 removes the
    // entry.
    struct StateCase
    {
        const char* mName;
        _dword mBuddy;
        _dword mMask;
        _dword mStatus;
        std::vector<_byte> mBuffer;
        const wchar_t* mList;
    } const cases[] = {
        { "unknown buddy, initial state", 30, 0x8000, 5, { 'a' }, L"21::1:1:0 30::0:5:1" },
        { "unknown buddy, other mask", 31, 0x1, 1, {}, L"21::1:1:0 30::0:5:1" },
        { "hidden cleared", 21, 0x1, 0, {}, L"21::1:0:0 30::0:5:1" },
        { "admin hidden set", 21, 0x4, 4, {}, L"21::1:4:0 30::0:5:1" },
        { "buffer", 21, 0x2, 0, { 'a', 'b' }, L"21::1:4:2 30::0:5:1" },
        { "initial state of a known buddy", 21, 0x8000, 1, {}, L"21::1:1:0 30::0:5:1" },
        { "removed", 30, 0x4000, 0, {}, L"21::1:1:0" },
        { "removed, not there", 30, 0x4000, 0, {}, L"21::1:1:0" },
    };
    Deliver(BuddyList(1, 1, { { 21, 1 } }));
    for (const StateCase& c : cases)
    {
        SCOPED_TRACE(c.mName);
        mBuddyUI.mEvents.clear();
        Deliver(BuddyState(c.mBuddy, c.mMask, c.mStatus, c.mBuffer));
        EXPECT_EQ(c.mList, ListText(Client()));
        // The interface is told even when the list stays as it was.
        EXPECT_EQ(1u, mBuddyUI.mEvents.size());
    }
    EXPECT_EQ(1u, LogCount(L"HandleBuddyStateNotice No Buddy: 30"));
}

TEST_F(BuddyTest, ModifyAnswersChangeTheListOnlyWhenTheyReportSuccess)
{
    // These cases also share one list. Only result 108020 changes it: type 1 adds an entry once,
    // however often it is answered, type 2 removes it, and type 4 adds nothing for an unknown
    // buddy.
    struct ModifyCase
    {
        _dword mBuddy;
        _byte mType;
        _dword mResult;
        const wchar_t* mList;
    } const cases[] = {
        { 40, 1, 1, L"" },
        { 40, 1, 108020, L"40::0:0:0" },
        { 40, 1, 108020, L"40::0:0:0" },
        { 41, 4, 108020, L"40::0:0:0" },
        { 40, 2, 1, L"40::0:0:0" },
        { 40, 2, 108020, L"" },
    };
    for (const ModifyCase& c : cases)
    {
        Deliver(Message().Header(8, 0).Dword(c.mBuddy).Byte(c.mType).Zeros(3).Dword(c.mResult));
        EXPECT_EQ(c.mList, ListText(Client())) << c.mBuddy << "/" << (int) c.mType << "/" << c.mResult;
    }
    Deliver(BuddyList(2, 1, { { 50, 1 }, { 50, 4 } }));
    // Type 5 takes away the type 4 entry of 50 and leaves its type 1 entry.
    Deliver(Message().Header(8, 0).Dword(50).Byte(5).Zeros(3).Dword(108020));
    EXPECT_EQ(L"50::1:1:0", ListText(Client()));
    mBuddyUI.mEvents.clear();
    // An unknown type is logged and goes no further, even with the success result.
    Deliver(Message().Header(8, 0).Dword(50).Byte(9).Zeros(3).Dword(108020));
    EXPECT_TRUE(mBuddyUI.mEvents.empty());
    EXPECT_EQ(1u, LogCount(L"ModifyBuddyRes ModifyType Error: 9"));
}
