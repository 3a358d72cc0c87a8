/*
 * Checks the owners of Windows handles: a plain handle, an event and a named mutex. The tests look
 * past the wrappers and ask the system itself, through the raw handle, the object's name or a
 * second thread, whether an object is still open, signalled or owned. Named objects live as long
 * as some handle to them is open, so the order of the Close calls decides what a later Create or
 * open by name finds.
 */
#include "Source/Common/Memory/AutoHandle.h"
#include "Source/Common/Threads/Event.h"
#include "Source/Common/Threads/Mutex.h"
#include "tests/Support/GenerousWait.h"

#include <gtest/gtest.h>
#include <windows.h>

using Tessik::AutoHandle;
using Tessik::Event;
using Tessik::Mutex;

namespace
{

// The system call fails for a closed handle. Ask right after the close, since Windows may give the
// same value to a handle opened later.
bool IsOpenHandle(HANDLE handle)
{
    DWORD flags = 0;
    return ::GetHandleInformation(handle, &flags) != FALSE;
}

// 1 when a thread other than the caller could take the mutex at once.
bool IsFreeForAnotherThread(HANDLE mutex)
{
    struct Probe
    {
        // The probe lives on the caller's stack, so the caller waits for the thread before it
        // reads the result and returns.
        HANDLE mMutex;
        bool mTaken;
        static DWORD WINAPI Run(void* parameter)
        {
            Probe* self = static_cast<Probe*>(parameter);
            const DWORD result = ::WaitForSingleObject(self->mMutex, 0);
            // An abandoned mutex is also handed to the waiter, so both results mean that this
            // thread now owns it and must release it itself.
            self->mTaken = result == WAIT_OBJECT_0 || result == WAIT_ABANDONED;
            if (self->mTaken)
                ::ReleaseMutex(self->mMutex);
            return 0;
        }
    } probe = { mutex, false };
    HANDLE thread = ::CreateThread(nullptr, 0, Probe::Run, &probe, 0, nullptr);
    ::WaitForSingleObject(thread, TestSupport::_GENEROUS_WAIT);
    ::CloseHandle(thread);
    return probe.mTaken;
}

}

TEST(LockHandleTest, AutoHandleClosesOnlyRealHandles)
{
    // The raw value is kept outside the scope so that it can be examined after the owner has gone.
    HANDLE raw = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    {
        AutoHandle handle(raw);
        EXPECT_TRUE(handle.IsValid());
    }
    EXPECT_FALSE(IsOpenHandle(raw));

    // Windows calls report failure with either null or INVALID_HANDLE_VALUE, depending on the
    // call; both count as no handle, and Close turns either into null.
    for (void* none : { (void*) nullptr, (void*) INVALID_HANDLE_VALUE })
    {
        AutoHandle handle(none);
        EXPECT_FALSE(handle.IsValid());
        handle.Close();
        EXPECT_EQ(nullptr, handle.Get());
    }
}

TEST(LockHandleTest, EventSignalsAndWaits)
{
    Event manual;
    ASSERT_TRUE(manual.Create(_true, L""));
    EXPECT_EQ((DWORD) WAIT_TIMEOUT, ::WaitForSingleObject(manual.GetHandle(), 0));
    EXPECT_TRUE(manual.Signal());
    EXPECT_TRUE(manual.Wait());
    EXPECT_TRUE(manual.Wait()); // manual reset: stays signalled

    Event automatic;
    ASSERT_TRUE(automatic.Create(_false, nullptr));
    EXPECT_TRUE(automatic.Signal());
    EXPECT_TRUE(automatic.Wait());
    // The wait before this one used up the signal of the automatic event, so a wait of zero length
    // times out.
    EXPECT_EQ((DWORD) WAIT_TIMEOUT, ::WaitForSingleObject(automatic.GetHandle(), 0));
}

TEST(LockHandleTest, EventCreateReplacesTheOldEventAndHonoursTheName)
{
    const wchar_t* firstName = L"TessikTestEvent-First";
    const wchar_t* secondName = L"TessikTestEvent-Second";
    Event event;
    ASSERT_TRUE(event.Create(_true, firstName));
    // A second Create on a live object has to close the first handle; the two different names make
    // both halves of the exchange visible.
    ASSERT_TRUE(event.Create(_false, secondName));
    // The first event's only handle was closed, so the event is gone.
    EXPECT_EQ(nullptr, ::OpenEventW(SYNCHRONIZE, FALSE, firstName));
    // This opens a handle of its own, which keeps the event alive until it is closed as well.
    HANDLE opened = ::OpenEventW(SYNCHRONIZE, FALSE, secondName);
    EXPECT_NE(nullptr, opened);
    ::CloseHandle(opened);
    event.Close();
    EXPECT_FALSE(event.Wait()); // no event: no wait
    EXPECT_FALSE(event.Signal());
}

TEST(LockHandleTest, MutexIsCreatedOwnedAndTellsWhenItExisted)
{
    const wchar_t* name = L"TessikTestMutex-LockHandleTest";
    Mutex first;
    ASSERT_TRUE(first.Create(name));
    EXPECT_FALSE(first.Existed());
    // The creator owns the mutex from the start. A wait on this thread would prove nothing,
    // because a mutex can be taken again by its owner.
    EXPECT_FALSE(IsFreeForAnotherThread(first.GetHandle()));

    Mutex second;
    // The same name leads to the same system object, even within one process, and Existed reports
    // that.
    ASSERT_TRUE(second.Create(name));
    EXPECT_TRUE(second.Existed());

    // Both handles must go before the name is free again; with one left open, the next Create
    // would find the old mutex.
    first.Close();
    second.Close();
    Mutex again;
    ASSERT_TRUE(again.Create(name));
    EXPECT_FALSE(again.Existed());
}
