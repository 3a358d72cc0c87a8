// Tessik::CriticalSection, the engine's lock, and Tessik::ScopedLock, which
// holds one for the length of a scope. Locks are recursive per thread.
#pragma once

#include "Common/TessikTypes.h"

namespace Tessik
{

class CriticalSection
{
public:
    // A disabled lock does nothing on Lock and Unlock, and TryLock succeeds at
    // once. Every owner in the engine constructs it enabled.
    explicit CriticalSection(_bool enabled = _true);
    ~CriticalSection();

    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    // Waits until the calling thread owns the lock.
    void Lock();
    // Gives up one level of ownership taken by Lock or a successful TryLock.
    void Unlock();
    // Tries to take the lock for 5 ms of the engine clock, yielding to
    // asynchronous procedure calls between attempts; 1 = locked, 0 = not.
    _bool TryLock();

private:
    enum
    {
        _SYSTEM_LOCK_SIZE = 24,
        _TRY_LOCK_MILLISECONDS = 5,
    };

    // The Win32 critical section, kept opaque so that this header does not pull
    // in the platform headers.
    alignas(4) _byte mSection[_SYSTEM_LOCK_SIZE];
    _bool mEnabled;
};

class ScopedLock
{
public:
    // Locks lock until the end of the scope.
    explicit ScopedLock(CriticalSection& lock);
    ~ScopedLock();

    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;

private:
    CriticalSection* mLock;
};

}
