/*
 * Runs a Win32 critical section inside the raw bytes that the class reserves for it. The system
 * object is initialised and deleted even for a disabled lock; the flag only decides whether taking
 * and releasing do anything. ScopedLock ties one Lock to one Unlock, so the lock it refers to must
 * outlive it.
 */
#include "Source/Common/Threads/Lock.h"
#include "Source/Common/System/Clock.h"

#include <windows.h>

namespace Tessik
{

namespace
{

CRITICAL_SECTION* SystemLock(_byte* storage)
{
    return reinterpret_cast<CRITICAL_SECTION*>(storage);
}

}

// 24 bytes is the size in a 32-bit build; a 64-bit build stops here until the storage grows.
static_assert(sizeof(CRITICAL_SECTION) == 24, "the opaque storage holds one CRITICAL_SECTION");

CriticalSection::CriticalSection(_bool enabled)
    : mEnabled(enabled)
{
    ::InitializeCriticalSection(SystemLock(mSection));
}

CriticalSection::~CriticalSection()
{
    ::DeleteCriticalSection(SystemLock(mSection));
}

void CriticalSection::Lock()
{
    if (mEnabled)
        ::EnterCriticalSection(SystemLock(mSection));
}

void CriticalSection::Unlock()
{
    if (mEnabled)
        ::LeaveCriticalSection(SystemLock(mSection));
}

_bool CriticalSection::TryLock()
{
    if (!mEnabled)
        return _true;
    // Real time: the holder is another thread, whatever the engine clock does.
    const _dword start = Clock::GetRealTickCount();
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFFE to 1 counts
    // as 3 ms.
    while (Clock::GetRealTickCount() - start < _TRY_LOCK_MILLISECONDS)
    {
        if (::TryEnterCriticalSection(SystemLock(mSection)))
            return _true;
        ::SleepEx(0, TRUE);
    }
    return _false;
}

ScopedLock::ScopedLock(CriticalSection& lock)
    : mLock(&lock)
{
    mLock->Lock();
}

ScopedLock::~ScopedLock()
{
    mLock->Unlock();
}

}
