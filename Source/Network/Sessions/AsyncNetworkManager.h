// Tessik::AsyncNetworkManager: the network manager's queue of 32-byte
// commands through which session sends and peer-to-peer task calls made on a
// foreign thread reach the network thread. The gate queues a call only when
// the queue has an owner thread and the caller is another thread; with no
// owner (the engine never sets one) every call runs directly on the caller's
// thread and the network thread's command step finds nothing to do.
#pragma once

#include "Common/Array.h"
#include "Common/TessikTypes.h"
#include "Source/Common/Threads/Lock.h"

namespace Tessik
{

class SessionPool;

#pragma pack(push, 1)

// One queued call.
struct AsyncNetworkCommand
{
    _dword mCode;
    _dword mSessionID;
    _dword mFirstID;   // connection id, group id or except-group id
    _dword mSecondID;  // except connection id
    _dword mZero[2];
    _byte* mPayload;   // a copy of the data, null when the length is 0
    _dword mLength;
};

#pragma pack(pop)

static_assert(sizeof(AsyncNetworkCommand) == 32, "a queued network command is 32 bytes");
static_assert(offsetof(AsyncNetworkCommand, mPayload) == 24, "the payload pointer follows 8 zero bytes");

class AsyncNetworkManager
{
public:
    // The session operation each code runs on the network thread.
    enum
    {
        _CODE_SEND_NOW        = 1,
        _CODE_SEND            = 2,
        _CODE_FLUSH           = 3,
        _CODE_SEND_GROUP_NOW  = 4,
        _CODE_SEND_GROUP      = 5,
        _CODE_FLUSH_GROUP     = 6,
        _CODE_BROADCAST_NOW   = 7,
        _CODE_BROADCAST       = 8,
        _CODE_FLUSH_BROADCAST = 9,
        _CODE_RELEASE_TASK    = 14,
        _CODE_PAUSE_TASK      = 15,
        _CODE_RESUME_TASK     = 16,
    };

    // No owner thread; both arrays empty.
    AsyncNetworkManager();
    // Frees the payload copies of both arrays.
    ~AsyncNetworkManager();

    AsyncNetworkManager(const AsyncNetworkManager&) = delete;
    AsyncNetworkManager& operator=(const AsyncNetworkManager&) = delete;

    // The thread whose calls run directly (0: every thread's). Any thread.
    void SetOwnerThread(_dword threadid) { mOwnerThread = threadid; }
    _dword GetOwnerThread() const { return mOwnerThread; }

    // The gate at the start of each queued operation: when the queue has an
    // owner thread and the caller is another thread, the call is appended
    // with a copy of data and 1 returned, the operation then returning 1 at
    // once; otherwise 0 and the operation runs directly (data missing with a
    // length is asserted and never queued). Any thread.
    _bool Gate(_dword code, _dword session, _dword first, _dword second, const void* data, _dword length);

    // The command step: takes every queued command over and runs it in order
    // under managerlock on the session of its id (missing sessions are
    // skipped), then frees the payload copies. Network thread.
    void RunCommands(SessionPool& sessions, CriticalSection& managerlock);

    // Commands waiting for the next step.
    _dword GetQueuedNumber();

private:
    static void Run(SessionPool& sessions, const AsyncNetworkCommand& command);
    static void FreePayloads(Array<AsyncNetworkCommand>& commands);

    _dword mOwnerThread;
    CriticalSection mLock;
    Array<AsyncNetworkCommand> mFirst;
    Array<AsyncNetworkCommand> mSecond;
    Array<AsyncNetworkCommand>* mFilling;
    Array<AsyncNetworkCommand>* mDraining;
};

}
