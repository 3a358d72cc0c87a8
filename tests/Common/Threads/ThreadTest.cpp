/*
 * Exercises a worker thread that runs queued update calls in passes, with a pause between passes,
 * and an optional exit call at its end. The tests hand the worker small state objects; its calls
 * count or record into them and set events, on which the test waits with a time limit. After Close
 * has returned the worker is gone, so counts and lists can be read without a lock. Trace output
 * serves as a second witness for starts and ends.
 */
#include "tests/Support/DebugOutputCapture.h"
#include "tests/Support/GenerousWait.h"

#include "Source/Common/Diagnostics/TraceObject.h"
#include "Source/Common/Diagnostics/TraceRegistry.h"
#include "Source/Common/Threads/Thread.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

using Tessik::Thread;

using TestSupport::_GENEROUS_WAIT;

namespace
{

struct Signal
{
    // A manual-reset event, so a signal given before the test begins to wait is not lost.
    Signal() : mHandle(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
    ~Signal() { ::CloseHandle(mHandle); }
    // The limit turns a call that never comes into a failed expectation instead of a hanging test.
    bool WaitFor() const { return ::WaitForSingleObject(mHandle, _GENEROUS_WAIT) == WAIT_OBJECT_0; }
    HANDLE mHandle;
};

// Update call state: how often it ran, what it answers, when it signals.
struct Counter
{
    volatile LONG mRuns = 0;
    // Zero takes the call out of the queue after this run; any other value runs it again in the
    // next pass.
    int mAnswer = 0;
    // The number of the run that sets the event. It is compared for equality, so later runs do not
    // set it again.
    LONG mSignalAt = 1;
    Signal mReached;
};

// The pointer to the state travels in a _dword, which needs a build whose pointers fit in one. The
// state must also outlive the worker's last use of it.
int CountingCall(_dword user, _dword)
{
    Counter* counter = reinterpret_cast<Counter*>(user);
    if (::InterlockedIncrement(&counter->mRuns) == counter->mSignalAt)
        ::SetEvent(counter->mReached.mHandle);
    return counter->mAnswer;
}

struct Order
{
    // Guards the list while the worker appends to it.
    CRITICAL_SECTION mLock;
    std::vector<_dword> mSeen;
    Order() { ::InitializeCriticalSection(&mLock); }
    ~Order() { ::DeleteCriticalSection(&mLock); }
};

int RecordingCall(_dword user, _dword argument)
{
    Order* order = reinterpret_cast<Order*>(user);
    ::EnterCriticalSection(&order->mLock);
    order->mSeen.push_back(argument);
    ::LeaveCriticalSection(&order->mLock);
    return 0;
}

// A call that sets its worker's pace again once Close has asked the worker to
// stop, as a worker that paces itself by its own work does.
struct PaceDuringClose
{
    Thread* mThread = nullptr;
    Signal mRunning;
    volatile LONG mPaced = 0;
};

// Acts on its first run only. It waits until Close has put the stop value into the interval,
// overwrites that value with 1 and asks to be repeated. Should the worker go on into another pass,
// the second run finds mPaced set and returns 0 to leave the queue.
int SetPaceDuringClose(_dword user, _dword)
{
    PaceDuringClose* pace = reinterpret_cast<PaceDuringClose*>(user);
    if (::InterlockedExchange(&pace->mPaced, 1) != 0)
        return 0;
    ::SetEvent(pace->mRunning.mHandle);
    if (TestSupport::WaitFor([&] { return pace->mThread->GetInterval() == Thread::_INTERVAL_STOP; }))
        pace->mThread->SetInterval(1);
    return 1;
}

// Runs Close on a thread of its own, so that the test can put a limit on how long it takes.
unsigned long __stdcall CloseThread(void* thread)
{
    static_cast<Thread*>(thread)->Close();
    return 0;
}

// Equal values before and after a step show that it traced nothing.
_dword MessageCount()
{
    return Tessik::TraceRegistry::GetTrace()->mMessageCount;
}

// The whole line with prefix and line end, so that a match on the id cannot succeed on part of a
// longer number.
std::wstring ThreadLine(const wchar_t* what, _dword id)
{
    return std::wstring(L"[KL] ") + what + L" Thread " + std::to_wstring(id) + L"\r\n";
}

}

TEST(ThreadTest, NewCallWakesAThreadInItsLongIdleSleep)
{
    Thread thread;
    // Idle, this worker sleeps ten minutes per pass: only the wake-up can run
    // the call within the wait below.
    ASSERT_TRUE(thread.Create(60000));
    Counter counter;
    thread.AddUpdateFunc(CountingCall, reinterpret_cast<_dword>(&counter), 0);
    EXPECT_TRUE(counter.mReached.WaitFor());
    thread.Close();
    // The answer is 0 by default, so one run is all there can be.
    EXPECT_EQ(1, counter.mRuns);
}

TEST(ThreadTest, WakeBeginsTheNextPassWithoutWaitingOutTheInterval)
{
    Thread thread;
    // Ten minutes between passes: only the wake-up can run the second pass
    // within the wait below.
    ASSERT_TRUE(thread.Create(600000));
    Counter counter;
    // The call has to stay queued, or there would be nothing left for the second pass to run.
    counter.mAnswer = 1;
    thread.AddUpdateFunc(CountingCall, reinterpret_cast<_dword>(&counter), 0);
    ASSERT_TRUE(counter.mReached.WaitFor());
    ::ResetEvent(counter.mReached.mHandle);
    // Set before Wake: if the second run still compared with 1, it would not signal and the wait
    // would time out. The event was reset first, since otherwise the signal of the first run would
    // satisfy the second wait.
    counter.mSignalAt = 2;
    thread.Wake();
    EXPECT_TRUE(counter.mReached.WaitFor());
    EXPECT_EQ(2, counter.mRuns);
    thread.Close();
}

TEST(ThreadTest, CallReturningZeroRunsOnceAndNonZeroRepeats)
{
    Thread thread;
    ASSERT_TRUE(thread.Create(1));
    Counter once;
    Counter repeating;
    repeating.mAnswer = 1;
    repeating.mSignalAt = 5;
    thread.AddUpdateFunc(CountingCall, reinterpret_cast<_dword>(&once), 0);
    thread.AddUpdateFunc(CountingCall, reinterpret_cast<_dword>(&repeating), 0);
    // The one-time call stands ahead in the queue, so by the fifth run of the repeating one it has
    // had its chance to run again.
    ASSERT_TRUE(repeating.mReached.WaitFor());
    thread.Close();
    EXPECT_EQ(1, once.mRuns);
    // More passes may fit in before Close takes effect, hence at least five and not exactly five.
    EXPECT_GE(repeating.mRuns, 5);
}

TEST(ThreadTest, CallsRunInTheOrderTheyWereQueued)
{
    Thread thread;
    Order order;
    // Queued before the start: the first pass takes them all.
    for (_dword i = 1; i <= 4; i++)
        thread.AddUpdateFunc(RecordingCall, reinterpret_cast<_dword>(&order), i);
    Counter last;
    // A marker at the end of the queue: once it has run, the four recorded calls before it have
    // run too.
    thread.AddUpdateFunc(CountingCall, reinterpret_cast<_dword>(&last), 0);
    ASSERT_TRUE(thread.Create(1));
    ASSERT_TRUE(last.mReached.WaitFor());
    thread.Close();
    EXPECT_EQ((std::vector<_dword>{ 1, 2, 3, 4 }), order.mSeen);
}

TEST(ThreadTest, CreateAndCloseTraceTheThreadId)
{
    // Starts before Create so that the first trace line is caught.
    DebugOutputCapture capture;
    Thread thread;
    ASSERT_TRUE(thread.Create(1));
    // Kept in a variable because Close sets the thread's own id back to 0.
    const _dword id = thread.GetThreadID();
    EXPECT_NE(0u, id);
    EXPECT_TRUE(capture.Contains(ThreadLine(L"Create", id)));
    thread.Close();
    EXPECT_TRUE(capture.Contains(ThreadLine(L"Close", id)));
    EXPECT_EQ(nullptr, thread.GetThreadHandle());
    EXPECT_EQ(0u, thread.GetThreadID());
}

TEST(ThreadTest, CreateOnARunningThreadChangesNothing)
{
    Thread thread;
    ASSERT_TRUE(thread.Create(1));
    const _dword id = thread.GetThreadID();
    void* handle = thread.GetThreadHandle();
    const _dword before = MessageCount();
    // The refused call asks for 50, so the interval of 1 checked below shows that not even the
    // pace was taken over.
    EXPECT_FALSE(thread.Create(50));
    EXPECT_EQ(before, MessageCount());
    EXPECT_EQ(1, thread.GetInterval());
    EXPECT_EQ(id, thread.GetThreadID());
    EXPECT_EQ(handle, thread.GetThreadHandle());
    thread.Close();
}

TEST(ThreadTest, CloseWithoutCreateDoesNothingAndPrintsNothing)
{
    Thread thread;
    const _dword before = MessageCount();
    thread.Close();
    thread.Close();
    EXPECT_EQ(before, MessageCount());
    // Close must not leave the stop value behind on a thread that never ran, so the interval is
    // still the default.
    EXPECT_EQ(Thread::_DEFAULT_INTERVAL, thread.GetInterval());
}

TEST(ThreadTest, CloseWaitsForTheRunningCallAndDropsTheQueue)
{
    Thread thread;
    ASSERT_TRUE(thread.Create(1));
    Counter repeating;
    repeating.mAnswer = 1;
    thread.AddUpdateFunc(CountingCall, reinterpret_cast<_dword>(&repeating), 0);
    ASSERT_TRUE(repeating.mReached.WaitFor());
    thread.Close();
    // Taken after Close, so it is final unless the old queue survives.
    const LONG runs = repeating.mRuns;
    // The worker is gone: a new start runs nothing of the old queue.
    Counter fresh;
    ASSERT_TRUE(thread.Create(1));
    thread.AddUpdateFunc(CountingCall, reinterpret_cast<_dword>(&fresh), 0);
    // Calls run in the order they were queued, so a leftover call would have run before this one
    // and raised the old count.
    ASSERT_TRUE(fresh.mReached.WaitFor());
    thread.Close();
    EXPECT_EQ(runs, repeating.mRuns);
}

TEST(ThreadTest, APaceSetDuringTheLastPassDoesNotKeepAClosingWorkerRunning)
{
    Thread thread;
    ASSERT_TRUE(thread.Create(1));
    PaceDuringClose pace;
    pace.mThread = &thread;
    thread.AddUpdateFunc(SetPaceDuringClose, reinterpret_cast<_dword>(&pace), 0);
    // Close may begin only once the call is running; otherwise the call could be dropped from the
    // queue without ever setting its pace.
    ASSERT_TRUE(pace.mRunning.WaitFor());
    HANDLE closing = ::CreateThread(nullptr, 0, CloseThread, &thread, 0, nullptr);
    ASSERT_NE(nullptr, closing);
    const DWORD closed = ::WaitForSingleObject(closing, _GENEROUS_WAIT);
    EXPECT_EQ(WAIT_OBJECT_0, closed);
    if (closed != WAIT_OBJECT_0)
    {
        // Let the worker end so that the test program does not hang.
        thread.ClearUpdateFuncs();
        // Repeats the stop request that the call overwrote, after the queue has been emptied so
        // that nothing can change the pace again.
        thread.SetInterval(Thread::_INTERVAL_STOP);
        ::WaitForSingleObject(closing, _GENEROUS_WAIT);
    }
    ::CloseHandle(closing);
}

TEST(ThreadTest, ExitCallRunsOnceAtTheEndAndClearRemovesIt)
{
    Counter exit;
    {
        Thread thread;
        thread.SetExitFunc(CountingCall, reinterpret_cast<_dword>(&exit), 0);
        ASSERT_TRUE(thread.Create(1));
        EXPECT_EQ(0, exit.mRuns);
        thread.Close();
        // Checked straight after Close, which therefore has to wait until the exit call is done.
        EXPECT_EQ(1, exit.mRuns);
    }
    Counter cleared;
    Thread thread;
    thread.SetExitFunc(CountingCall, reinterpret_cast<_dword>(&cleared), 0);
    // Clears the exit call along with the update calls, despite its name.
    thread.ClearUpdateFuncs();
    ASSERT_TRUE(thread.Create(1));
    thread.Close();
    EXPECT_EQ(0, cleared.mRuns);
}

TEST(ThreadTest, SelfDeletingThreadEndsAndFreesItself)
{
    DebugOutputCapture capture;
    // On the heap because the worker deletes the object itself; the test must not delete it.
    Thread* thread = new Thread();
    Counter exit;
    thread->SetExitFunc(CountingCall, reinterpret_cast<_dword>(&exit), 0);
    ASSERT_TRUE(thread->Create(1));
    const _dword id = thread->GetThreadID();
    // A second handle of the test's own: the object closes its handle when it goes, and waiting
    // needs only SYNCHRONIZE.
    HANDLE worker = nullptr;
    ::DuplicateHandle(::GetCurrentProcess(), thread->GetThreadHandle(), ::GetCurrentProcess(), &worker, SYNCHRONIZE,
        FALSE, 0);
    thread->SetSelfDelete();
    // The last use of the pointer. From here on the worker may delete the object at any moment, so
    // only the saved id and handle are used below.
    thread->AddUpdateFunc(nullptr, 0, 0);
    // The handle is signalled when the thread has ended, so the exit call and the destructor are
    // both finished by then.
    ASSERT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(worker, _GENEROUS_WAIT));
    ::CloseHandle(worker);
    EXPECT_EQ(1, exit.mRuns);
    // Its destructor ran on the worker: the close line is there.
    EXPECT_TRUE(capture.Contains(ThreadLine(L"Close", id)));
}
