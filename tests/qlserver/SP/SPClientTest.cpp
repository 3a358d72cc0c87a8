// The session client: the session answer that finishes the login, the
// online names, and the account-name cache that both name lists fill.
#include "tests/qlserver/Support/AccountFixture.h"

#include "Source/Common/System/Clock.h"

#include <gtest/gtest.h>

using namespace QLClientHelper1;

namespace
{

// One wire entry of a name list.
std::string NameEntry(_dword id, _dword value, const std::wstring& name, const std::wstring& nick)
{
    // The id and value are copied as 4 raw bytes each. Both texts include their terminating null,
    // so an empty name still takes one character on the wire.
    return std::string(reinterpret_cast<const char*>(&id), 4) +
           std::string(reinterpret_cast<const char*>(&value), 4) + Field(name + L'\0', name.size() + 1) +
           Field(nick + L'\0', nick.size() + 1);
}

// A names answer of op with count entries in the bytes entries.
std::string NamesAnswer(_byte op, _dword context, _word count, const std::string& entries)
{
    // The stated byte length is that of entries, so it is right even for a list that was cut
    // short. Tests that need a wrong length alter the finished message.
    return LinkMessage(op, context).PutWord(count).PutWord((_word) entries.size()).PutBytes(entries).Get();
}

// Every entry begins with a space, so an empty cache gives an empty text and one entry gives, for
// example, " 1:one".
std::wstring Cache(const ClientFramework& framework)
{
    std::wstring text;
    const Tessik::Array<AccountNameEntry>& names = framework.GetAccountNames();
    for (_dword i = 0; i < names.Number(); i++)
        text += L" " + std::to_wstring(names[i].m_AccountID) + L":" + names[i].m_AccountName.Text();
    return text;
}

}

TEST_F(AccountClientTest, TheSessionAnswerNamesTheSessionAndTheAccountAndOnSuccessTheUser)
{
    struct Case
    {
        _dword mResult;
        std::wstring mSessionName;
        std::wstring mAccountName;
        // What the framework keeps, which can be shorter than what was sent: the session name of
        // 40 characters and the account name of 20 are both cut.
        const wchar_t* mKeptSession;
        const wchar_t* mKeptAccount;
        bool mLocalChanges;
        // The rounds share one framework, so the failure has to come first: its expected 0 holds
        // only until a success has stored 4321.
        _dword mSessionUserID;
    };
    // A failure names the session and the account but changes neither the
    // user's identity nor the session user id.
    const Case cases[] = {
        { 105001, L"other", L"someone", L"other", L"someone", false, 0 },
        { 105000, std::wstring(40, L's'), std::wstring(20, L'a'), L"sssssssssssssssssssssssssssssss",
          L"aaaaaaaaaaaaaaa", true, 4321 },
        { 105000, L"room", L"player", L"room", L"player", true, 4321 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mSessionName);
        // Set anew in each round, so a failed answer can be seen to leave it alone and a
        // successful one to replace it.
        const QLFC::QLUID before = ServerID(1, 1);
        mProcessor->mLocal = before;
        mAccountUI.mEvents.clear();
        mLog.mLines.clear();
        // Starts the login that the following answer finishes; without that answer it would run
        // into the timeout checked at the end.
        Requests().Validate(L"typed", L"secret");
        const QLFC::QLUID user = ServerID(0, 123456);
        Answer(_SESSION_PROTO, CreateSessionAnswer(c.mResult, user, 4321, c.mSessionName, c.mAccountName));

        EXPECT_EQ((std::vector<std::wstring>{ L"CreateSession " + std::to_wstring(c.mResult) }), mAccountUI.mEvents);
        Tessik::String text;
        mFramework->GetSessionName(&text);
        EXPECT_STREQ(c.mKeptSession, text.Text());
        mFramework->GetUserName(&text);
        EXPECT_STREQ(c.mKeptAccount, text.Text());
        EXPECT_TRUE(QLFC::IsSameQLUID(c.mLocalChanges ? user : before, mProcessor->mLocal));
        _dword sessionUser = 0;
        mFramework->GetSessionUserID(&sessionUser);
        EXPECT_EQ(c.mSessionUserID, sessionUser);
        EXPECT_EQ(1u, mLog.Count(L"[SP] RECV From: AS(262151), Return: "));
        // The detail line must be the last one written for the answer, hence back() rather than a
        // search of all lines.
        EXPECT_TRUE(mLog.mLines.back().find(L"On Create Session, QLUID: 2-123456-0-0-0-0-0") != std::wstring::npos);
    }
    // Every login above was answered: none times out.
    mAccountUI.mEvents.clear();
    Tessik::Clock::AdvanceTestClock(60000);
    mFramework->Update();
    EXPECT_TRUE(mAccountUI.mEvents.empty());
}

TEST_F(AccountClientTest, AShortSessionAnswerIsDroppedAndTheLoginStaysPending)
{
    Requests().Validate(L"player", L"secret");
    const std::string answer = CreateSessionAnswer(105000, ServerID(0, 5), 1, L"s", L"player");
    // One byte less than the 136 that the handler requires, in an answer that would otherwise
    // succeed.
    Answer(_SESSION_PROTO, answer.substr(0, 135));
    EXPECT_TRUE(mAccountUI.mEvents.empty());
    EXPECT_TRUE(mLog.Has(L"Length Should be 136, but 135, Function HandleOnCreateSession, Packet: SP_CreateSession_Res"));
    // The timeout is the proof that the login was still pending: a dropped answer must not count
    // as an answer. It reports both a failed session and a failed connect with code 104065.
    Tessik::Clock::AdvanceTestClock(60000);
    mFramework->Update();
    EXPECT_EQ((std::vector<std::wstring>{ L"CreateSession 104065", L"ConnectIS 0 code=104065 desc= servers=null" }),
              mAccountUI.mEvents);
}

TEST_F(AccountClientTest, ASessionThatIsUpEndsAnEarlierLoginThatWentUnanswered)
{
    // The first login starts at 0 and the second at 30000. The success arrives at 30000 too and
    // must end both, though only one of them was answered.
    Requests().Validate(L"player", L"secret");
    Tessik::Clock::AdvanceTestClock(30000);
    mFramework->Update();
    Requests().Validate(L"player", L"secret");
    Answer(_SESSION_PROTO, CreateSessionAnswer(105000, ServerID(0, 5), 1, L"s", L"player"));
    // Drops the events of the logins and the answer, so whatever is left after the loop came from
    // a timeout.
    mAccountUI.mEvents.clear();
    // The first login's deadline passes, then the second's.
    for (int step = 0; step < 3; step++)
    {
        Tessik::Clock::AdvanceTestClock(30000);
        mFramework->Update();
    }
    EXPECT_TRUE(mAccountUI.mEvents.empty());
    EXPECT_EQ(0u, mLog.Count(L"[Timeout]"));
}

TEST_F(AccountClientTest, AFailedSessionAnswerLeavesAnEarlierLoginPending)
{
    Requests().Validate(L"player", L"secret");
    Requests().Validate(L"player", L"secret");
    // A failure settles only one of the two pending logins.
    Answer(_SESSION_PROTO, CreateSessionAnswer(105001, ServerID(0, 5), 1, L"s", L"player"));
    mAccountUI.mEvents.clear();
    Tessik::Clock::AdvanceTestClock(60000);
    mFramework->Update();
    // Exactly one pair of timeout events: two pairs would mean that the failure settled nothing,
    // none that it settled both.
    EXPECT_EQ((std::vector<std::wstring>{ L"CreateSession 104065", L"ConnectIS 0 code=104065 desc= servers=null" }),
              mAccountUI.mEvents);
}

TEST_F(AccountClientTest, ASecondSessionAnswerAfterSuccessIsReportedAgain)
{
    Requests().Validate(L"player", L"secret");
    Answer(_SESSION_PROTO, CreateSessionAnswer(105000, ServerID(0, 5), 1, L"first", L"player"));
    // No login is pending any more, yet the answer is handled in full and replaces the names and
    // the client's QLUID.
    Answer(_SESSION_PROTO, CreateSessionAnswer(105000, ServerID(0, 6), 2, L"second", L"again"));
    EXPECT_EQ((std::vector<std::wstring>{ L"CreateSession 105000", L"CreateSession 105000" }), mAccountUI.mEvents);
    Tessik::String text;
    mFramework->GetSessionName(&text);
    EXPECT_STREQ(L"second", text.Text());
    mFramework->GetUserName(&text);
    EXPECT_STREQ(L"again", text.Text());
    EXPECT_EQ(6u, mProcessor->mLocal.m_Field2);
}

TEST_F(AccountClientTest, NameListsReportEveryEntryAndCacheOnlyNamedNewOnes)
{
    struct Case
    {
        // The two lists differ in protocol and operation number and in the event they raise, but
        // fill the same cache by the same rules.
        _byte mProto;
        _byte mOp;
        _word mCount;
        std::string mEntries;
        int mExtraBytes;     // added to the stated byte length's message, so the length is wrong
        // The 7 after the event's name is the context passed to NamesAnswer; each entry then reads
        // id:name/nick/value.
        const wchar_t* mEvent;   // or null
        const wchar_t* mCache;
    };
    // All three entries are reported. The cache takes only the first: the second has no name, and
    // the third repeats id 1, for which "one" is kept.
    const std::string three = NameEntry(1, 10, L"one", L"uno") + NameEntry(2, 20, L"", L"nobody") +
                              NameEntry(1, 30, L"again", L"");
    // The second entry is cut after 13 bytes, which leaves its id, its value and 5 bytes of the
    // name field. The stated length fits the cut list, so the message passes the length check and
    // the reader itself has to stop.
    const std::string cut = NameEntry(3, 40, L"three", L"tres") + NameEntry(4, 50, L"four", L"cuatro").substr(0, 13);
    const Case cases[] = {
        { _ACCOUNT_PROTO, 15, 3, three, 0, L"AccountNames 7 1:one/uno/10 2:/nobody/20 1:again//30", L" 1:one" },
        { _SESSION_PROTO, 14, 3, three, 0, L"OnlineNames 7 1:one/uno/10 2:/nobody/20 1:again//30", L" 1:one" },
        // An entry that runs past the stated bytes ends the list.
        { _ACCOUNT_PROTO, 15, 2, cut, 0, L"AccountNames 7 3:three/tres/40", L" 3:three" },
        { _SESSION_PROTO, 14, 9, cut, 0, L"OnlineNames 7 3:three/tres/40", L" 3:three" },
        { _ACCOUNT_PROTO, 15, 3, three, 1, _null, L"" },
        { _SESSION_PROTO, 14, 3, three, -1, _null, L"" },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_wstring(c.mProto) + L" " + std::to_wstring(c.mCount));
        // Rebuilds the fixture for each case, because names cached by one case would hide whether
        // the next one stores them.
        TearDown();
        SetUp();
        mAccountUI.mEvents.clear();
        std::string message = NamesAnswer(c.mOp, 7, c.mCount, c.mEntries);
        // Changes the message after its length was written, so one byte too many and one too few
        // are both refused.
        if (c.mExtraBytes > 0)
            message += std::string((size_t) c.mExtraBytes, '\0');
        if (c.mExtraBytes < 0)
            message.resize(message.size() - (size_t) -c.mExtraBytes);
        Answer(c.mProto, message);
        EXPECT_EQ(c.mEvent != _null ? std::vector<std::wstring>{ c.mEvent } : std::vector<std::wstring>(),
                  mAccountUI.mEvents);
        EXPECT_EQ(c.mCache, Cache(*mFramework));
        // A refused list must leave a length error in the log besides raising no event and caching
        // nothing.
        if (c.mEvent == _null)
        {
            EXPECT_EQ(1u, mLog.Count(L"Length Should be "));
        }
    }
}

TEST_F(AccountClientTest, OnlineNamesAreAskedOfTheCurrentSessionServer)
{
    const QLFC::QLUID session = ServerID(8, 2);
    const ServerRecord record = Record(session, 0x8, 1);
    mLink->mServers.push_back(record);
    // The notice makes this server the current session server, which the query below uses without
    // being told a destination.
    Events().OnServerListChanged(1, 1, &record);
    const _dword ids[] = { 9, 10 };
    mLink->mCalls.clear();
    mLog.mLines.clear();
    ISPClient& client = mFramework->GetSessionClient();
    EXPECT_TRUE(client.QueryOnlineUserName(3, 2, ids));
    // The id is 8 * 65536 + 2 = 524290, as built by ServerID(8, 2).
    EXPECT_EQ((std::vector<std::wstring>{ L"ToServer id=524290 proto=5 version=1 length=20 route=0" }), mLink->mCalls);
    // After the first 4 bytes come the context 3, the count 2 and the ids 9 and 10, each in 4
    // bytes, which makes 20. The length is passed explicitly because the text contains null bytes.
    EXPECT_EQ(std::string("\x0d\x01\x00\x00\x03\x00\x00\x00\x02\x00\x00\x00\x09\x00\x00\x00\x0a\x00\x00\x00", 20),
              LastSent());
    EXPECT_EQ((std::vector<std::wstring>{ L"[SP] SEND To: MSS(524290) Query Online UserName: Number: 2" }), mLog.mLines);

    // Asking for an account's information sends nothing.
    mLink->mCalls.clear();
    mLog.mLines.clear();
    // Even with a current session server known, this call only writes its log line.
    client.QueryAccountInfo(1, &session);
    EXPECT_TRUE(mLink->mCalls.empty());
    EXPECT_EQ((std::vector<std::wstring>{ L"[SP] INFO Query Account Info, AccoutID: 524290" }), mLog.mLines);
}
