// Tessik::Thread: one worker thread that runs a queue of repeating update
// calls, sleeping alertably between passes. A call runs again in every pass
// for as long as it returns non-zero; AddUpdateFunc wakes a sleeping worker.
#pragma once

#include "Common/Queue.h"
#include "Common/TessikTypes.h"
#include "Source/Common/Threads/Event.h"
#include "Source/Common/Threads/Lock.h"

namespace Tessik
{

class Thread
{
public:
    // An update function gets the two values it was queued with; non-zero asks
    // to be run again in the next pass.
    typedef int (*UpdateFunction)(_dword user, _dword argument);

    struct UpdateCall
    {
        UpdateFunction mFunction;
        _dword mUser;
        _dword mArgument;
    };

    enum
    {
        _DEFAULT_INTERVAL = 100,
        _INTERVAL_STOP    = -1,
        _IDLE_FACTOR      = 10,
    };

    // Not running, interval 100, empty queue, no exit call.
    Thread();
    // Closes the thread and frees everything it holds.
    ~Thread();

    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Starts the worker with interval milliseconds of sleep between passes (ten
    // times that while the queue is empty) and waits until it runs. 0 when it
    // already runs or the start fails (then nothing of it is left open).
    _bool Create(int interval);
    // Stops the worker after its current call (waking it from its sleep) and
    // waits for its end without limit, then drops the queued calls. Nothing
    // when not running. Must not be called on the worker itself.
    void Close();

    // Queues a call at the rear and wakes the worker. Any thread.
    void AddUpdateFunc(UpdateFunction function, _dword user, _dword argument);
    // Ends the worker's sleep, so that its next pass begins at once; a wake
    // during a pass ends the sleep that follows it. Nothing while not
    // running. Any thread.
    void Wake();
    // Drops every queued call and the exit call. Any thread.
    void ClearUpdateFuncs();
    // Sets the call the worker runs once when it ends. Any thread.
    void SetExitFunc(UpdateFunction function, _dword user, _dword argument);

    // Changes the sleep between passes from the next sleep on; once Close has
    // asked the worker to stop, the stop stays (a pass that sets its own pace
    // cannot keep a closing worker running). Any thread.
    void SetInterval(int interval);
    int GetInterval() const { return mInterval; }
    // Asks the worker to end after its current call and then destroy and free
    // this object itself (which must come from new). Nobody may Close it then.
    void SetSelfDelete() { mSelfDelete = _true; }

    // The worker's id and handle; 0 and null while not running.
    _dword GetThreadID() const { return mThreadID; }
    void* GetThreadHandle() const { return mThreadHandle; }

private:
    static unsigned long __stdcall ThreadProc(void* parameter);
    void Run();
    // One pass over the calls queued when it starts.
    void RunPass();
    _bool TakeFront(UpdateCall& call);
    void Requeue(const UpdateCall& call);
    _bool HasCalls();
    void RunExitCall();
    void DropCalls();
    void CloseHandles();

    void* mThreadHandle;
    volatile int mInterval;
    volatile _dword mThreadID;
    volatile _bool mSelfDelete;
    CriticalSection mLock;
    Event mStartEvent;
    Event mFinishedEvent;
    Queue<UpdateCall> mCalls;
    UpdateCall mExitCall;
};

}
