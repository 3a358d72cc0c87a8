/*
 * Carries calls from foreign threads to the network thread through two arrays that swap roles.
 * Gate appends to the filling array under mLock; RunCommands swaps the arrays under the same lock
 * and then works through the drained one under the manager's lock, so callers can go on queuing
 * meanwhile. Each payload is a heap copy owned by its command's array until FreePayloads deletes
 * it. Commands still queued at destruction are freed without being run.
 */
#include "Source/Network/Sessions/AsyncNetworkManager.h"

#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Common/Memory/Memory.h"
#include "Source/Network/Faces/INetworkSession.h"
#include "Source/Network/Sessions/SessionPool.h"

#include <windows.h>

namespace Tessik
{

AsyncNetworkManager::AsyncNetworkManager()
    : mOwnerThread(0), mLock(_true), mFirst(20, 10), mSecond(20, 10), mFilling(&mFirst), mDraining(&mSecond)
{
}

AsyncNetworkManager::~AsyncNetworkManager()
{
    FreePayloads(mFirst);
    FreePayloads(mSecond);
}

void AsyncNetworkManager::FreePayloads(Array<AsyncNetworkCommand>& commands)
{
    for (_dword i = 0; i < commands.Number(); i++)
        delete[] commands[i].mPayload;
    // Removing the entries along with their payloads keeps a later pass from deleting the same
    // pointers again.
    commands.RemoveAll();
}

_bool AsyncNetworkManager::Gate(_dword code, _dword session, _dword first, _dword second, const void* data,
                                _dword length)
{
    // Read once, so both comparisons below use the same value even if the owner is changed
    // meanwhile.
    const _dword owner = mOwnerThread;
    if (owner == 0 || owner == ::GetCurrentThreadId())
        return _false;
    TESSIK_ASSERT( length == 0 || data != _null );
    if (length != 0 && data == _null)
        return _false;
    AsyncNetworkCommand command = { code, session, first, second, { 0, 0 }, _null, length };
    if (length != 0)
    {
        // The caller may reuse its data as soon as the gate returns, so the command needs its own
        // copy. It is made before mLock is taken, which keeps the lock to the append alone.
        command.mPayload = new _byte[length];
        Memory::MemCpy(command.mPayload, data, length);
    }
    ScopedLock lock(mLock);
    mFilling->Append(command);
    return _true;
}

_dword AsyncNetworkManager::GetQueuedNumber()
{
    ScopedLock lock(mLock);
    return mFilling->Number();
}

void AsyncNetworkManager::RunCommands(SessionPool& sessions, CriticalSection& managerlock)
{
    {
        ScopedLock lock(mLock);
        // The draining array was emptied by the previous step, so Gate continues with an empty
        // one. Commands queued from here on wait for the next step.
        Array<AsyncNetworkCommand>* filled = mFilling;
        mFilling = mDraining;
        mDraining = filled;
    }
    if (mDraining->Number() == 0)
        return;
    ScopedLock lock(managerlock);
    for (_dword i = 0; i < mDraining->Number(); i++)
        Run(sessions, (*mDraining)[i]);
    FreePayloads(*mDraining);
}

void AsyncNetworkManager::Run(SessionPool& sessions, const AsyncNetworkCommand& command)
{
    // The session is looked up when the command runs, as it may have gone since the call was
    // queued. The payload of a skipped command is still freed by RunCommands.
    SessionCore* core = sessions.Get(command.mSessionID);
    if (core == _null)
        return;
    // Relies on the numbering: the task codes 14 to 16 lie above the session codes 1 to 9. Task
    // commands go to the core and need no session interface.
    if (command.mCode >= _CODE_RELEASE_TASK)
    {
        core->RunTaskCommand(command.mCode, command.mFirstID);
        return;
    }
    INetworkSession* session = core->GetInterface();
    if (session == _null)
        return;
    const _dword first = command.mFirstID, second = command.mSecondID, length = command.mLength;
    const _byte* data = command.mPayload;
    // Results of the operations are dropped, because the original caller has already returned with
    // 1.
    switch (command.mCode)
    {
    case _CODE_SEND_NOW:        session->SendNow(first, data, length); break;
    case _CODE_SEND:            session->Send(first, data, length); break;
    case _CODE_FLUSH:           session->Flush(first); break;
    case _CODE_SEND_GROUP_NOW:  session->SendGroupNow(first, second, data, length); break;
    case _CODE_SEND_GROUP:      session->SendGroup(first, second, data, length); break;
    case _CODE_FLUSH_GROUP:     session->FlushGroup(first, second); break;
    case _CODE_BROADCAST_NOW:   session->BroadcastNow(first, second, data, length); break;
    case _CODE_BROADCAST:       session->Broadcast(first, second, data, length); break;
    case _CODE_FLUSH_BROADCAST: session->FlushBroadcast(first, second); break;
    }
}

}
