// The network manager as a published singleton and as a slot table that a
// foreign module calls, its thread's cadence and its session pool.
#include "tests/Network/Support/NetworkTestSupport.h"

#include "Source/Common/System/Singletons.h"
#include "Source/Storage/Download/IFileDownloader.h"
#include "tests/Support/DebugOutputCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace NetworkTest;
using Tessik::Address;
using Tessik::INetworkManager;
using Tessik::NetworkManager;
using Tessik::ScopedLock;

namespace
{

// The slots as a module built by another compiler reaches them: member
// functions with the object in ECX, a returned record through a pointer that
// comes first on the stack.
typedef void(__attribute__((thiscall)) * ProcessCallbacksSlot)(void*, int);
// The second parameter is the place for the returned Address, which the callee fills and hands
// back. Under thiscall the callee also clears the stack, so a typedef with the wrong parameters
// would unbalance it.
typedef Address*(__attribute__((thiscall)) * MakeAddressSlot)(void*, Address*, _word, _dword, _word);
typedef _dword(__attribute__((thiscall)) * GetFreeSessionIDSlot)(void*);
typedef _dword(__attribute__((thiscall)) * GetSessionDeferredSlot)(void*, _dword);
// Shared by the slots that take nothing but the object and return a pointer, whatever type it
// points to.
typedef void*(__attribute__((thiscall)) * GetPointerSlot)(void*);
typedef void(__attribute__((thiscall)) * SetLatencySlot)(void*, _dword);
typedef _dword(__attribute__((thiscall)) * GetLatencySlot)(void*);
typedef void*(__attribute__((thiscall)) * CreateBTSessionSlot)(void*, _dword, _dword);

// Reads the table pointer from the start of the object. Slot numbers follow the order in which
// INetworkManager declares its virtual functions, so moving or inserting one there shifts the
// numbers used below.
void* const* SlotsOf(INetworkManager* manager)
{
    return *reinterpret_cast<void* const* const*>(manager);
}

}

TEST(NetworkManagerSingleton, CreatedOncePublishedAndReleasedWithItsLines)
{
    DebugOutputCapture capture;
    INetworkManager* manager = Tessik::CreateNetworkManager();
    ASSERT_NE(nullptr, manager);
    EXPECT_EQ(manager, Tessik::GetNetworkManagerSingleton());
    EXPECT_EQ(manager, Tessik::CreateNetworkManager());
    // Two calls to create, yet one line: the second call only returned the manager that was
    // already there.
    EXPECT_EQ(1u, CountOf(capture, L"[KL] NetworkManager Created\r\n"));
    Tessik::Thread* thread = manager->GetThread();
    EXPECT_NE(0u, thread->GetThreadID());
    EXPECT_EQ(1u, CountOf(capture, L"[KL] Create Thread " + std::to_wstring(thread->GetThreadID()) + L"\r\n"));

    // The capture is still active here, so the lines written during the release are recorded as
    // well.
    Tessik::ReleaseAllSingletons();
    EXPECT_EQ(nullptr, Tessik::GetNetworkManagerSingleton());
    const std::vector<std::wstring> texts = capture.Texts();
    // Only lines that name the manager or its statistic are kept, in the order they came. Others,
    // such as the thread's own line, would break the exact comparison.
    std::vector<std::wstring> lines;
    for (const std::wstring& text : texts)
        if (text.find(L"NetworkManager") != std::wstring::npos || text.find(L"Network Statistic") != std::wstring::npos)
            lines.push_back(text);
    // The order matters: the statistic is written between the start and the end of the release.
    const std::vector<std::wstring> expected = {
        L"[KL] NetworkManager Created\r\n",
        L"[KL] Releasing NetworkManager ...\r\n",
        L"[NK] Network Statistic\r\n",
        L"[KL] Release NetworkManager Finished\r\n",
    };
    EXPECT_EQ(expected, lines);
    // A new one can be made after the release.
    INetworkManager* again = Tessik::CreateNetworkManager();
    EXPECT_EQ(again, Tessik::GetNetworkManagerSingleton());
    Tessik::ReleaseAllSingletons();
}

TEST_F(ManagerTest, SlotsAnswerThroughAPlainTableOfFunctionPointers)
{
    // The conversion to the interface comes first, because the table has to be read from the
    // INetworkManager part of the object.
    INetworkManager* manager = mManager;
    void* const* slots = SlotsOf(manager);
    // 33 goes in through one slot and comes out through another. The ordinary call after that
    // shows that both reached the same manager.
    reinterpret_cast<SetLatencySlot>(slots[45])(manager, 33);
    EXPECT_EQ(33u, reinterpret_cast<GetLatencySlot>(slots[46])(manager));
    EXPECT_EQ(33u, manager->GetLatency());
    Address made = {};
    Address* returned = reinterpret_cast<MakeAddressSlot>(slots[16])(manager, &made, Address::_TYPE_UDP, 0x0A000001, 99);
    EXPECT_EQ(&made, returned);
    EXPECT_EQ(Loopback(Address::_TYPE_UDP, 99).mType, made.mType);
    EXPECT_EQ(0x0A000001u, made.mIP);
    EXPECT_EQ(99, made.mPort);
    EXPECT_EQ(static_cast<void*>(manager->GetThread()), reinterpret_cast<GetPointerSlot>(slots[43])(manager));
    EXPECT_EQ(static_cast<void*>(manager->GetLock()), reinterpret_cast<GetPointerSlot>(slots[44])(manager));
    EXPECT_EQ(static_cast<void*>(manager->GetNetworkStatistic()), reinterpret_cast<GetPointerSlot>(slots[47])(manager));
    EXPECT_NE(0u, reinterpret_cast<GetFreeSessionIDSlot>(slots[24])(manager));
    // No session has the id 5 at this point, and an unknown id answers 0.
    EXPECT_EQ(0u, reinterpret_cast<GetSessionDeferredSlot>(slots[31])(manager, 5));
    // A BT session by slot, found again by its id; a used id gives none. Slot
    // 36 makes an HTTP downloader, destroyed through its own slot 0.
    void* session = reinterpret_cast<CreateBTSessionSlot>(slots[32])(manager, 5, 10);
    EXPECT_NE(nullptr, session);
    EXPECT_EQ(session, static_cast<void*>(manager->GetBTSession(5)));
    EXPECT_EQ(nullptr, reinterpret_cast<CreateBTSessionSlot>(slots[32])(manager, 5, 10));
    // A cast from void* adjusts nothing, so the slot has to return the IFileDownloader pointer
    // itself.
    Tessik::IFileDownloader* http =
        static_cast<Tessik::IFileDownloader*>(reinterpret_cast<GetPointerSlot>(slots[36])(manager));
    ASSERT_NE(nullptr, http);
    EXPECT_STREQ(L"", http->GetCurrentServer());
    http->Release();
    reinterpret_cast<ProcessCallbacksSlot>(slots[1])(manager, 100);
}

TEST_F(ManagerTest, TheThreadRunsEveryMillisecondUntilASessionIsDeferred)
{
    Tessik::Thread* thread = mManager->GetThread();
    EXPECT_EQ(1, thread->GetInterval());
    {
        // The manager's thread is already running, so the pool is changed under the lock. The
        // block ends before the calls below, which are made without it.
        ScopedLock lock(Lock());
        ASSERT_TRUE(mManager->GetSessionPool().Insert(new TestSession(9)));
    }
    // An unknown id gives null and must not slow the thread down.
    EXPECT_EQ(nullptr, mManager->SetSessionDeferred(10, 1));
    EXPECT_EQ(1, thread->GetInterval());
    // Clearing a flag that was never set does not count as deferring, so the interval stays at 1.
    mManager->SetSessionDeferred(9, 0);
    EXPECT_EQ(1, thread->GetInterval());
    mManager->SetSessionDeferred(9, 1);
    EXPECT_EQ(1u, mManager->GetSessionDeferred(9));
    EXPECT_EQ(20, thread->GetInterval());
    // Clearing the flag later keeps the slower cadence for good.
    mManager->SetSessionDeferred(9, 0);
    EXPECT_EQ(0u, mManager->GetSessionDeferred(9));
    EXPECT_EQ(20, thread->GetInterval());
    // The session's own flag is back at 0, but the manager still remembers that deferring was
    // used.
    EXPECT_EQ(1u, mManager->GetDeferredInUse());
}

TEST_F(ManagerTest, SessionIdsRunFromOneTo65535)
{
    ScopedLock lock(Lock());
    Tessik::SessionPool& sessions = mManager->GetSessionPool();
    TestSession* first = new TestSession(1);
    ASSERT_TRUE(sessions.Insert(first));
    // These two live on the stack because the pool must refuse them. If it took one, it would keep
    // a pointer to an object that ends with the test.
    TestSession duplicate(1);
    EXPECT_FALSE(sessions.Insert(&duplicate));
    EXPECT_EQ(first, sessions.Get(1));
    TestSession zero(0);
    EXPECT_FALSE(sessions.Insert(&zero));
    // The loop only counts: 65534 rounds plus the first session fill all 65535 ids. The id
    // inserted is the one the manager offers, so an offer already in use would fail at Insert.
    for (_dword id = 2; id < 65536; id++)
    {
        const _dword free = mManager->GetFreeSessionID();
        ASSERT_NE(0u, free) << id;
        ASSERT_TRUE(sessions.Insert(new TestSession(free))) << free;
    }
    EXPECT_EQ(65535u, sessions.Number());
    // 0 reports that no id is left, which works only because 0 is refused as an id.
    EXPECT_EQ(0u, mManager->GetFreeSessionID());
    // With the pool full, 300 is the only gap, so the search has to find exactly that one.
    mManager->ReleaseSessionByID(300);
    EXPECT_EQ(300u, mManager->GetFreeSessionID());
    sessions.DestroyAll();
}

// An update runs once the engine clock has moved and counts the time that
// passed; while the clock stands still no other update follows.
TEST_F(ManagerTest, UpdatesCountTheDurationAndCallTheUpdateCallback)
{
    // Static, because a lambda passed as a plain function pointer cannot capture. It is volatile
    // because the manager's thread changes it while the test polls.
    static volatile LONG sCalls;
    sCalls = 0;
    {
        // Callback and reset go in under one lock, so that no update can fall between them and
        // spoil the counts.
        ScopedLock lock(Lock());
        mManager->SetUpdateCallback([](_dword) { ::InterlockedIncrement(&sCalls); });
        mManager->ResetNetworkStatistic();
    }
    // The clock moves only after the lock is released, which leaves the thread free to run the
    // update.
    Tessik::Clock::AdvanceTestClock(250);
    EXPECT_TRUE(WaitUntil([&] { return sCalls >= 1; }));
    ScopedLock lock(Lock());
    EXPECT_EQ(1, sCalls);
    // The duration starts at 1 after a reset, so 250 milliseconds make 251.
    EXPECT_EQ(251u, mManager->GetNetworkStatistic()->mDuration);
    mManager->ResetNetworkStatistic();
    EXPECT_EQ(1u, mManager->GetNetworkStatistic()->mDuration);
    mManager->SetUpdateCallback(nullptr);
}
