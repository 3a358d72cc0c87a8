// The time-out manager on the frozen engine clock: what each kind of request
// reports when its answer does not come, one report per check in
// registration order, answers that come in time or too late, and a calendar
// that is set back.
#include "qlserver/clienthelper/Client/TimeOutManager.h"

#include "tests/qlserver/Support/QLTestSupport.h"
#include "tests/qlserver/Support/TimeOutFakes.h"

#include "Source/Common/System/Clock.h"

#include <gtest/gtest.h>

#include <string.h>

using QLClientHelper1::TimeOutManager;
using Tessik::Clock;

namespace
{

// Drives a TimeOutManager on a test clock and compares its reports with a journal of text lines.
// The fakes for the user interface, the log and the framework write into one shared journal, so a
// comparison also covers the order of calls across the three. A test registers requests, moves the
// clock on, calls Check and takes the journal, which empties it for the next step. The fixture
// begins at the first millisecond of a calendar second because Check looks at its entries by whole
// seconds. Time-outs are given in seconds, while the clock is moved in milliseconds.
const _dword _TIMEOUT = 60;

// A service message {op, version, 0, context} with a little payload.
struct Request
{
    // Bytes 0 to 3 are the head, 4 to 7 the context and 8 to 11 the payload, which stays zero.
    _byte mBytes[12];

    explicit Request(_dword context)
    {
        memset(mBytes, 0, sizeof(mBytes));
        mBytes[0] = 3;
        mBytes[1] = 1;
        SetContext(context);
    }
    _dword Context() const
    {
        _dword context;
        // Copied byte by byte because a byte array need not be aligned for a _dword.
        memcpy(&context, mBytes + 4, sizeof(context));
        return context;
    }
    void SetContext(_dword context) { memcpy(mBytes + 4, &context, sizeof(context)); }
};

class TimeOutManagerTest : public ::testing::Test
{
protected:
    TimeOutManagerTest() : mUI(mJournal), mLog(mJournal), mFramework(mJournal)
    {
        // Without this the 999 milliseconds that one test adds could run into the next second, and
        // its check would no longer fall in the same one.
        StartOfSecond();
        mManager.SetUI(&mUI);
        mManager.SetLog(&mLog);
        mManager.SetFramework(&mFramework);
    }

    // Moves the clock on to the first millisecond of a calendar second.
    static void StartOfSecond()
    {
        const _dword before = Clock::GetCalendarSeconds();
        // Stops on the first step that changes the second, so at least one millisecond passes. A
        // clock already at the start of a second moves on by a whole one.
        while (Clock::GetCalendarSeconds() == before)
            Clock::AdvanceTestClock(1);
    }
    static void AdvanceSeconds(_dword seconds) { Clock::AdvanceTestClock(seconds * 1000); }

    // Registers a request of the caller's context as the client does: the
    // serial goes into the request's context after the registration.
    void Register(_dword serial, _dword type, _dword seconds = _TIMEOUT, _dword context = 7)
    {
        // The request lives only for this call, so the manager must take the caller's context out
        // of it during Add. A test that later gets 7 back proves that it did.
        Request request(context);
        mManager.Add(request.mBytes, sizeof(request.mBytes), serial, type, seconds);
        // Overwrites the context after Add. A manager that read the buffer later would find the
        // serial here instead of the caller's value.
        request.SetContext(serial);
    }
    // The journal since the last call.
    Journal Take()
    {
        Journal taken;
        // The swap empties mJournal but leaves the object itself in place, so the fakes that were
        // built on it go on writing to the same journal.
        taken.swap(mJournal);
        return taken;
    }

    // Members are built in the order of their declaration, so the journal has to stand before the
    // three fakes that take it. The manager comes last and is destroyed first, while the fakes it
    // has pointers to still exist.
    Journal mJournal;
    JournalUI mUI;
    JournalLog mLog;
    JournalFramework mFramework;
    TimeOutManager mManager;
};

// The report of a login time-out without its log line. The types 4 and 9 share it and differ only
// in the line that WithLine puts in front.
const Journal _SESSION_REPORT = { L"Disconnect", L"OnCreateSessionResult 104065",
                                  L"OnConnectISResult 0 no-server 104065 \"\" no-list" };

Journal WithLine(const wchar_t* line, const Journal& rest)
{
    // With _SESSION_REPORT as rest the result has four lines, the log line first.
    Journal lines = { line };
    lines.insert(lines.end(), rest.begin(), rest.end());
    return lines;
}

}

// Check returns true when an entry has run out, even if nobody is told: the types 5, 6, 10, 0 and
// 99 leave the journal empty and still give true once.
TEST_F(TimeOutManagerTest, EachKindOfRequestReportsItsOwnTimeOut)
{
    const struct
    {
        _dword type;
        Journal report;
    } cases[] = {
        { 1, { L"log [Timeout] OnDataResponse", L"OnDataResponse 30001 0 0 0 0 0 0 null" } },
        { 4, WithLine(L"log [Timeout] OnCreateSessionResult", _SESSION_REPORT) },
        { 9, WithLine(L"log [Timeout] OnMMSCreateSessionResult", _SESSION_REPORT) },
        { 7, { L"log [Timeout] OnBuyRes", L"OnBuyRes 30001 none" } },
        { 8, { L"log [Timeout] OnSellRes", L"OnSellRes 30001 0 0" } },
        { 5, {} },
        { 6, {} },
        { 10, {} },
        { 0, {} },
        { 99, {} },
    };
    for (const auto& c : cases)
    {
        // The serial 101 can be used in every round because the entry of the round before is gone
        // by then.
        Register(101, c.type);
        AdvanceSeconds(_TIMEOUT);
        EXPECT_TRUE(mManager.Check()) << c.type;
        EXPECT_EQ(c.report, Take()) << c.type;
        // The entry is dropped with its report, so a second look finds nothing.
        EXPECT_FALSE(mManager.Check()) << c.type << ": reported once";
        EXPECT_TRUE(Take().empty());
    }
}

// A login at its deadline, by the link it went on and the link that is up
// then (0: none): one of the link that is up takes the session with it, one
// of a link that is gone reports its result alone; other requests do not
// look at links.
TEST_F(TimeOutManagerTest, ALoginOfALinkThatIsGoneReportsOnlyItsResult)
{
    // Without Disconnect and OnConnectISResult, which would otherwise hit a session on the newer
    // link.
    const Journal resultAlone = { L"OnCreateSessionResult 104065" };
    // Equal links are not enough for the full report: 3 and 3 give it, but 0 and 0 give the result
    // alone, since 0 means that no link is up.
    const struct
    {
        _dword type;
        _dword sentOn;
        _dword upAtDeadline;
        Journal report;
    } cases[] = {
        { 4, 3, 3, WithLine(L"log [Timeout] OnCreateSessionResult", _SESSION_REPORT) },
        { 9, 3, 3, WithLine(L"log [Timeout] OnMMSCreateSessionResult", _SESSION_REPORT) },
        { 4, 3, 4, WithLine(L"log [Timeout] OnCreateSessionResult", resultAlone) },
        { 9, 3, 4, WithLine(L"log [Timeout] OnMMSCreateSessionResult", resultAlone) },
        { 9, 3, 0, WithLine(L"log [Timeout] OnMMSCreateSessionResult", resultAlone) },
        { 4, 0, 0, WithLine(L"log [Timeout] OnCreateSessionResult", resultAlone) },
        { 7, 3, 4, { L"log [Timeout] OnBuyRes", L"OnBuyRes 30001 none" } },
    };
    _dword link = 0;
    // The manager gets a function and a pointer instead of a number, so it can ask for the link
    // both at registration and at the deadline. Changing the local variable between the two is how
    // the test swaps links.
    mManager.SetLinkOwner(&link, [](void* owner) { return *static_cast<_dword*>(owner); });
    for (const auto& c : cases)
    {
        link = c.sentOn;
        Register(101, c.type);
        link = c.upAtDeadline;
        AdvanceSeconds(_TIMEOUT);
        EXPECT_TRUE(mManager.Check()) << c.type;
        EXPECT_EQ(c.report, Take()) << c.type << " sent on " << c.sentOn << ", " << c.upAtDeadline << " up";
    }
}

TEST_F(TimeOutManagerTest, WithoutALogOnlyTheSessionTimeOutsAssertAndEveryReportStillComes)
{
    const struct
    {
        _dword type;
        bool asserts;
        Journal report;
    } cases[] = {
        { 4, true, _SESSION_REPORT },
        { 9, true, _SESSION_REPORT },
        { 1, false, { L"OnDataResponse 30001 0 0 0 0 0 0 null" } },
        { 7, false, { L"OnBuyRes 30001 none" } },
        { 8, false, { L"OnSellRes 30001 0 0" } },
    };
    // With no log the first line of each report falls away, and the rest is expected unchanged.
    mManager.SetLog(_null);
    for (const auto& c : cases)
    {
        Register(101, c.type);
        AdvanceSeconds(_TIMEOUT);
        // Created after the registration and the wait, so it stands for the assertions of this one
        // Check.
        AssertRecorder asserts;
        EXPECT_TRUE(mManager.Check()) << c.type;
        EXPECT_EQ(c.asserts, asserts.Reported(L"mpLog")) << c.type;
        EXPECT_EQ(c.report, Take()) << c.type;
    }
}

// A Check that reports stops at that entry, so the next one in the same second goes on with the
// rest. Only a Check that finds nothing due closes the second.
TEST_F(TimeOutManagerTest, RequestsDueInOneSecondAreReportedOnePerCheckInRegistrationOrder)
{
    // Registered first but due at 70 seconds, so it must not hold up 102 and 103, which are due at
    // 60. The last one, 104, is due at 71.
    Register(101, TimeOutManager::_TYPE_SELL, _TIMEOUT + 10);
    Register(102, TimeOutManager::_TYPE_GAME_DATA);
    Register(103, TimeOutManager::_TYPE_BUY);
    Register(104, TimeOutManager::_TYPE_SELL, _TIMEOUT + 11);
    // The advances add up to 59, 60, 60, 60, 69, 70, 70, 71 and 71 seconds since the registration.
    const struct
    {
        _dword advance;
        bool reported;
        Journal report;
    } steps[] = {
        { _TIMEOUT - 1, false, {} },
        { 1, true, { L"log [Timeout] OnDataResponse", L"OnDataResponse 30001 0 0 0 0 0 0 null" } },
        { 0, true, { L"log [Timeout] OnBuyRes", L"OnBuyRes 30001 none" } },
        { 0, false, {} },
        { 9, false, {} },
        { 1, true, { L"log [Timeout] OnSellRes", L"OnSellRes 30001 0 0" } }, // 101
        { 0, false, {} },
        { 1, true, { L"log [Timeout] OnSellRes", L"OnSellRes 30001 0 0" } }, // 104
        { 0, false, {} },
    };
    int step = 0;
    for (const auto& s : steps)
    {
        AdvanceSeconds(s.advance);
        EXPECT_EQ(s.reported, mManager.Check()) << "step " << step;
        EXPECT_EQ(s.report, Take()) << "step " << step;
        step++;
    }
}

TEST_F(TimeOutManagerTest, AnAnswerInTimeGetsTheCallersContextBackAndALateOneFindsNothing)
{
    Register(101, TimeOutManager::_TYPE_BUY, _TIMEOUT, 7);
    Register(102, TimeOutManager::_TYPE_BUY, _TIMEOUT, 8);
    Request early(101);
    // Finds the entry by the serial in the message, writes the context 7 over that serial and
    // drops the entry.
    EXPECT_TRUE(mManager.TakeBySerial(early.mBytes));
    EXPECT_EQ(7u, early.Context());
    Request again(101);
    // The entry is already used up, so the call fails and leaves the message as it was, with 101
    // in its context.
    EXPECT_FALSE(mManager.TakeBySerial(again.mBytes));
    EXPECT_EQ(101u, again.Context());

    AdvanceSeconds(_TIMEOUT);
    EXPECT_TRUE(mManager.Check());
    EXPECT_EQ(Journal({ L"log [Timeout] OnBuyRes", L"OnBuyRes 30001 none" }), Take()) << "only 102";
    EXPECT_FALSE(mManager.Check());
    Request late(102);
    // The time-out dropped the entry of 102, so an answer after it is treated like one that was
    // never asked for.
    EXPECT_FALSE(mManager.TakeBySerial(late.mBytes));
    EXPECT_EQ(102u, late.Context());
}

TEST_F(TimeOutManagerTest, RemoveDropsTheFirstEntryOfItsSerial)
{
    Register(101, TimeOutManager::_TYPE_BUY, _TIMEOUT, 7);
    // Two entries with one serial are allowed. The contexts 7 and 8 tell which of them is left.
    Register(101, TimeOutManager::_TYPE_SELL, _TIMEOUT, 8);
    Register(102, TimeOutManager::_TYPE_GAME_DATA);
    mManager.Remove(101);
    // No entry has this serial, and the call changes nothing.
    mManager.Remove(555);
    Request answer(101);
    EXPECT_TRUE(mManager.TakeBySerial(answer.mBytes));
    EXPECT_EQ(8u, answer.Context()) << "the second entry of 101 was left";
    AdvanceSeconds(_TIMEOUT);
    // Both entries of 101 are gone, one removed and one taken, so only the game-data request is
    // left to run out.
    EXPECT_TRUE(mManager.Check());
    EXPECT_EQ(Journal({ L"log [Timeout] OnDataResponse", L"OnDataResponse 30001 0 0 0 0 0 0 null" }), Take());
    EXPECT_FALSE(mManager.Check());
}

TEST_F(TimeOutManagerTest, AfterACompleteCheckTheNextLooksOnlyInALaterSecond)
{
    // Even a check of an empty list counts as complete and closes the current second.
    EXPECT_FALSE(mManager.Check());
    // With a time-out of 0 the request is due at once, so only the closed second can hold it back.
    Register(101, TimeOutManager::_TYPE_SELL, 0);
    Clock::AdvanceTestClock(999);
    EXPECT_FALSE(mManager.Check()) << "same second";
    Clock::AdvanceTestClock(1);
    EXPECT_TRUE(mManager.Check());
    EXPECT_EQ(Journal({ L"log [Timeout] OnSellRes", L"OnSellRes 30001 0 0" }), Take());
}

// If the last check was in second T, the calendar now stands at T-10. The steps reach T-10, T-1, T
// and T+1, and only the last is later than T, so the request waits although it was due from the
// start.
TEST_F(TimeOutManagerTest, ACalendarSetBackDelaysChecksUntilItPassesTheLastCheckAgain)
{
    EXPECT_FALSE(mManager.Check());
    Clock::SetBackTestCalendar(10);
    Register(101, TimeOutManager::_TYPE_SELL, 0);
    const struct
    {
        _dword advance;
        bool reported;
    } steps[] = { { 0, false }, { 9, false }, { 1, false }, { 1, true } };
    for (const auto& s : steps)
    {
        AdvanceSeconds(s.advance);
        EXPECT_EQ(s.reported, mManager.Check()) << s.advance;
    }
    EXPECT_EQ(Journal({ L"log [Timeout] OnSellRes", L"OnSellRes 30001 0 0" }), Take());
}

TEST_F(TimeOutManagerTest, ARequestWithoutBytesAssertsAndStillTimesOut)
{
    // A null pointer with a length and a pointer with the length 0 are each refused by an
    // assertion of their own, but the entry is added all the same, so the user still hears of the
    // time-out.
    const struct
    {
        const void* request;
        _dword length;
        const wchar_t* assertion;
    } cases[] = {
        { _null, 12, L"buffer\r\n" },
        { "abcdefgh", 0, L"bufferlen\r\n" },
    };
    for (const auto& c : cases)
    {
        AssertRecorder asserts;
        mManager.Add(c.request, c.length, 101, TimeOutManager::_TYPE_SELL, 0);
        EXPECT_TRUE(asserts.Reported(c.assertion)) << c.assertion;
        AdvanceSeconds(1);
        EXPECT_TRUE(mManager.Check());
        EXPECT_EQ(Journal({ L"log [Timeout] OnSellRes", L"OnSellRes 30001 0 0" }), Take());
    }
}

// Each receiver may be missing. A login would normally reach both, so it shows that the calls to
// them are left out while the entry is still used up and Check returns true.
TEST_F(TimeOutManagerTest, WithoutAUserInterfaceOrFrameworkATimeOutOnlyLogs)
{
    mManager.SetUI(_null);
    mManager.SetFramework(_null);
    Register(101, TimeOutManager::_TYPE_LOGIN);
    AdvanceSeconds(_TIMEOUT);
    EXPECT_TRUE(mManager.Check());
    EXPECT_EQ(Journal({ L"log [Timeout] OnCreateSessionResult" }), Take());
}
