/*
 * Keeps one process-wide list of raw session pointers, which Add, Remove and Find touch under one
 * shared lock. The lock and the list are function-local statics, created at first use. The list
 * does not own its sessions, and Find reads through its entries, so a session must be removed
 * before it is destroyed.
 */
#include "Source/Network/BT/Session/BTSessionRegistry.h"

#include "Common/Array.h"
#include "Source/Common/Threads/Lock.h"
#include "Source/Network/BT/Session/BTSession.h"

namespace Tessik
{

namespace
{

CriticalSection& RegistryLock()
{
    static CriticalSection lock(_true);
    return lock;
}

Array<BTSession*>& Sessions()
{
    static Array<BTSession*> sessions(20, 10);
    return sessions;
}

}

void BTSessionRegistry::Add(BTSession* session)
{
    ScopedLock lock(RegistryLock());
    Sessions().Append(session);
}

void BTSessionRegistry::Remove(BTSession* session)
{
    ScopedLock lock(RegistryLock());
    Array<BTSession*>& sessions = Sessions();
    for (_dword i = 0; i < sessions.Number(); i++)
        if (sessions[i] == session)
        {
            sessions.Remove(i);
            return;
        }
}

BTSession* BTSessionRegistry::Find(_dword id)
{
    ScopedLock lock(RegistryLock());
    Array<BTSession*>& sessions = Sessions();
    BTSession* found = _null;
    for (_dword i = 0; i < sessions.Number(); i++)
    {
        BTSession* session = sessions[i];
        if (session->GetSessionID() != id)
            continue;
        // A match inside a callback wins at once. Otherwise the scan goes on, and the match added
        // last is returned.
        if (session->mCallbackDepth > 0)
            return session;
        found = session;
    }
    return found;
}

}
