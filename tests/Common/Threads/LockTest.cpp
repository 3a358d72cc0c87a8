/*
 * Checks the critical section wrapper and its scoped guard. A critical section lets its owning
 * thread in again, so exclusion can be seen only from another thread: LockHolder keeps the lock on
 * a thread of its own while the test tries it, and TryLockElsewhere makes a single attempt from a
 * short-lived thread. Events order the steps, so the tests do not depend on sleeps.
 */
#include "Source/Common/Threads/Lock.h"
#include "tests/Support/GenerousWait.h"

#include <gtest/gtest.h>
#include <windows.h>

using Tessik::CriticalSection;
using Tessik::ScopedLock;

using TestSupport::_GENEROUS_WAIT;

namespace
{

// Holds a lock on its own thread from Start until Release.
class LockHolder
{
public:
    // The lock is kept by reference and must outlive the holder; in a test, declare the lock
    // first.
    explicit LockHolder(CriticalSection& lock)
        : mLock(lock), mHeld(::CreateEventW(nullptr, TRUE, FALSE, nullptr)),
          mRelease(::CreateEventW(nullptr, TRUE, FALSE, nullptr)), mThread(nullptr)
    {
    }
    // Release comes first because the thread still uses both events until it has ended.
    ~LockHolder()
    {
        Release();
        ::CloseHandle(mHeld);
        ::CloseHandle(mRelease);
    }

    // Returns true only once the thread reports that it has the lock, so a TryLock made afterwards
    // cannot come too early.
    bool Start()
    {
        mThread = ::CreateThread(nullptr, 0, Run, this, 0, nullptr);
        return mThread != nullptr && ::WaitForSingleObject(mHeld, _GENEROUS_WAIT) == WAIT_OBJECT_0;
    }
    void Release()
    {
        // Null means not started or already released, which lets a test call Release and the
        // destructor call it again.
        if (mThread == nullptr)
            return;
        ::SetEvent(mRelease);
        ::WaitForSingleObject(mThread, _GENEROUS_WAIT);
        ::CloseHandle(mThread);
        mThread = nullptr;
    }

private:
    static DWORD WINAPI Run(void* parameter)
    {
        LockHolder* self = static_cast<LockHolder*>(parameter);
        self->mLock.Lock();
        ::SetEvent(self->mHeld);
        ::WaitForSingleObject(self->mRelease, INFINITE);
        // A critical section must be left by the thread that entered it, so Release only sets an
        // event and the unlocking happens here.
        self->mLock.Unlock();
        return 0;
    }

    CriticalSection& mLock;
    HANDLE mHeld;
    HANDLE mRelease;
    HANDLE mThread;
};

// TryLock on another thread, so that the calling thread's own ownership does
// not count.
_bool TryLockElsewhere(CriticalSection& lock)
{
    struct Attempt
    {
        CriticalSection* mLock;
        _bool mLocked;
        static DWORD WINAPI Run(void* parameter)
        {
            Attempt* self = static_cast<Attempt*>(parameter);
            // Never blocks, so the attempt ends at once even while the caller keeps the lock. A
            // success is undone on the same thread.
            self->mLocked = self->mLock->TryLock();
            if (self->mLocked)
                self->mLock->Unlock();
            return 0;
        }
    } attempt = { &lock, _false };
    HANDLE thread = ::CreateThread(nullptr, 0, Attempt::Run, &attempt, 0, nullptr);
    ::WaitForSingleObject(thread, _GENEROUS_WAIT);
    ::CloseHandle(thread);
    return attempt.mLocked;
}

}

TEST(LockTest, TryLockGivesUpWhileAnotherThreadHoldsTheLock)
{
    CriticalSection lock;
    LockHolder holder(lock);
    ASSERT_TRUE(holder.Start());
    EXPECT_FALSE(lock.TryLock());
    holder.Release();
    // Release has waited for the holder's thread to end, so the lock is free by now.
    ASSERT_TRUE(lock.TryLock());
    lock.Unlock();
}

TEST(LockTest, LockIsRecursiveForItsOwner)
{
    CriticalSection lock;
    lock.Lock();
    // The owner enters a second time: the count goes 1, 2, back to 1 with the first Unlock, and
    // reaches 0 only with the second.
    EXPECT_TRUE(lock.TryLock());
    lock.Unlock();
    // Still held once: another thread cannot have it.
    EXPECT_FALSE(TryLockElsewhere(lock));
    lock.Unlock();
    EXPECT_TRUE(TryLockElsewhere(lock));
}

TEST(LockTest, DisabledLockNeverBlocks)
{
    // With _false the object excludes nobody: another thread gets in despite the Lock, and TryLock
    // reports success regardless. The calls stay paired all the same.
    CriticalSection lock(_false);
    lock.Lock();
    EXPECT_TRUE(TryLockElsewhere(lock));
    EXPECT_TRUE(lock.TryLock());
    lock.Unlock();
    lock.Unlock();
}

TEST(LockTest, ScopedLockHoldsForItsScope)
{
    CriticalSection lock;
    {
        ScopedLock scoped(lock);
        EXPECT_FALSE(TryLockElsewhere(lock));
    }
    EXPECT_TRUE(TryLockElsewhere(lock));
}
