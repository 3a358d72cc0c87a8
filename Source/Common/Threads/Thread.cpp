/*
 * Runs queued calls on one worker thread. Create starts the thread and waits for its start signal;
 * Run then alternates a pass over the queue with an alertable sleep until the interval turns to
 * the stop value or self-delete is set. Close sets that stop value, ends the sleep with a queued
 * APC and waits for the finished event. The queue and the exit call are guarded by mLock, which is
 * released while a queued function runs, so such a function may itself add or clear calls.
 */
#include "Source/Common/Threads/Thread.h"
#include "Common/TraceLine.h"

#include <windows.h>

namespace Tessik
{

namespace
{

// The wake-up call: its only purpose is to end an alertable sleep.
void __stdcall WakeUp(ULONG_PTR)
{
}

const Thread::UpdateCall _NO_CALL = { _null, 0, 0 };

}

Thread::Thread()
    : mThreadHandle(_null), mInterval(_DEFAULT_INTERVAL), mThreadID(0), mSelfDelete(_false), mLock(_true),
      mCalls(20, 10), mExitCall(_NO_CALL)
{
}

Thread::~Thread()
{
    // With self-delete this runs on the worker itself; Run has signalled the finished event by
    // then, so the wait in Close does not block on its own thread.
    Close();
    mCalls.Clear();
    CloseHandles();
}

_bool Thread::Create(int interval)
{
    if (mThreadHandle != _null)
        return _false;
    if (!mStartEvent.Create(_false, _null) || !mFinishedEvent.Create(_true, _null))
    {
        CloseHandles();
        return _false;
    }
    mInterval = interval;
    DWORD id = 0;
    mThreadHandle = ::CreateThread(_null, 0, ThreadProc, this, 0, &id);
    if (mThreadHandle == _null)
    {
        CloseHandles();
        return _false;
    }
    mThreadID = id;
    mStartEvent.Wait();
    TracePrint(L"[KL] Create Thread %d\r\n", mThreadID);
    return _true;
}

void Thread::Close()
{
    if (mThreadHandle == _null || mThreadID == 0)
        return;
    TracePrint(L"[KL] Close Thread %d\r\n", mThreadID);
    // A zero id makes a further Close return at once.
    mThreadID = 0;
    // The stop is stored before the wake-up; the other way round the worker could wake, read the
    // old interval and sleep again.
    mInterval = _INTERVAL_STOP;
    // An idle worker may sleep ten intervals: wake it rather than wait them out.
    ::QueueUserAPC(WakeUp, mThreadHandle, 0);
    mFinishedEvent.Wait();
    // Dropped only after the worker has finished, since its last call may still have put itself
    // back into the queue.
    DropCalls();
    CloseHandles();
}

void Thread::SetInterval(int interval)
{
    // A plain store could overwrite the stop. Example: the interval is 100, this call wants 50,
    // and Close writes -1 after the read; the exchange then fails and returns -1, which ends the
    // loop with the stop intact.
    volatile LONG* pace = reinterpret_cast<volatile LONG*>(&mInterval);
    LONG current = *pace;
    while (current != _INTERVAL_STOP)
    {
        const LONG seen = ::InterlockedCompareExchange(pace, interval, current);
        if (seen == current)
            return;
        current = seen;
    }
}

void Thread::AddUpdateFunc(UpdateFunction function, _dword user, _dword argument)
{
    const UpdateCall call = { function, user, argument };
    Requeue(call);
    Wake();
}

void Thread::Wake()
{
    if (mThreadHandle != _null)
        ::QueueUserAPC(WakeUp, mThreadHandle, 0);
}

void Thread::ClearUpdateFuncs()
{
    // DropCalls takes this lock again, so it must be re-entrant for the thread that holds it.
    ScopedLock lock(mLock);
    DropCalls();
    mExitCall = _NO_CALL;
}

void Thread::DropCalls()
{
    ScopedLock lock(mLock);
    while (mCalls.Number() > 0)
        mCalls.Dequeue();
}

void Thread::SetExitFunc(UpdateFunction function, _dword user, _dword argument)
{
    ScopedLock lock(mLock);
    const UpdateCall call = { function, user, argument };
    mExitCall = call;
}

unsigned long __stdcall Thread::ThreadProc(void* parameter)
{
    static_cast<Thread*>(parameter)->Run();
    return 0;
}

void Thread::Run()
{
    mStartEvent.Signal();
    while (_true)
    {
        RunPass();
        // One read: a stop that arrives after it ends the next sleep instead.
        const int interval = mInterval;
        if (interval == _INTERVAL_STOP || mSelfDelete)
            break;
        ::SleepEx((DWORD) (HasCalls() ? interval : interval * _IDLE_FACTOR), TRUE);
    }
    RunExitCall();
    // Once the finished event is set the owner may destroy this object: read
    // the flag before.
    const _bool selfDelete = mSelfDelete;
    mFinishedEvent.Signal();
    if (selfDelete)
        delete this;
}

void Thread::RunPass()
{
    _dword number = 0;
    {
        ScopedLock lock(mLock);
        // The count is fixed before the loop because calls that return non-zero go back to the
        // rear. With three queued, each runs once; requeued or newly added ones wait for the next
        // pass instead of keeping this one going forever.
        number = mCalls.Number();
    }
    for (_dword i = 0; i < number; i++)
    {
        UpdateCall call;
        // The queue can be shorter than counted when ClearUpdateFuncs ran in the meantime.
        if (!TakeFront(call))
            return;
        if (call.mFunction != _null && call.mFunction(call.mUser, call.mArgument) != 0)
            Requeue(call);
        // Checked after each call, so that Close waits for the current call and not for the rest
        // of the pass.
        if (mInterval == _INTERVAL_STOP || mSelfDelete)
            return;
    }
}

_bool Thread::TakeFront(UpdateCall& call)
{
    ScopedLock lock(mLock);
    if (mCalls.Number() == 0)
        return _false;
    call = mCalls.Front();
    mCalls.Dequeue();
    return _true;
}

void Thread::Requeue(const UpdateCall& call)
{
    ScopedLock lock(mLock);
    mCalls.Enqueue(call);
}

_bool Thread::HasCalls()
{
    ScopedLock lock(mLock);
    return mCalls.Number() > 0;
}

void Thread::RunExitCall()
{
    UpdateCall call;
    {
        ScopedLock lock(mLock);
        // Copied under the lock and run outside it, so the exit function can take as long as it
        // needs without blocking other users of the queue.
        call = mExitCall;
    }
    if (call.mFunction != _null)
        call.mFunction(call.mUser, call.mArgument);
}

void Thread::CloseHandles()
{
    mStartEvent.Close();
    mFinishedEvent.Close();
    AutoHandle thread(mThreadHandle);
    mThreadHandle = _null;
}

}
