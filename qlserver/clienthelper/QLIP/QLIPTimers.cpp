/*
 * Keeps repeating timers in a hash table, with a copy of one of them in m_Next so that a Run with
 * nothing due costs only a comparison. When the cached timer has fallen due, Run reschedules it,
 * caches another and only then calls back.
 */
#include "qlserver/clienthelper/QLIP/QLIPTimers.h"

#include "Source/Common/System/Clock.h"

namespace QLFC
{
namespace QLIP
{

namespace
{

enum
{
    QLIP_TIMER_BUCKETS = 10,
};

}

QLIPTimers::QLIPTimers()
    : m_Timers(QLIP_TIMER_BUCKETS, QLIP_TIMER_BUCKETS, QLIP_TIMER_BUCKETS), m_Counter(0), m_Next(), m_NextStart(0)
{
}

_dword QLIPTimers::DueFrom(_dword now, _dword interval)
{
    // The sum is taken in 64 bits because 0xFFFFFFF0 + 0x20 would wrap to 0x10 and look long
    // overdue. The clamped value is never below the clock, so such a timer waits until the clock
    // wraps and Run recomputes it.
    const _qword due = (_qword) now + interval;
    return due > 0xFFFFFFFF ? 0xFFFFFFFF : (_dword) due;
}

_dword QLIPTimers::NextCounter()
{
    m_Counter = m_Counter == 0xFFFFFFFF ? 1 : m_Counter + 1;
    return m_Counter;
}

_dword QLIPTimers::Add(_dword kind, QLIPTimerCallback callback, _dword user, _dword interval)
{
    // Kind 2 with counter 3 gives 0x20003. A counter above 0xFFFF reaches into the kind's bits, so
    // kind 1 with counter 0x10001 equals kind 2 with counter 1; the search below refuses an id
    // still in use.
    const _dword id = (kind << 16) + NextCounter();
    if (m_Timers.Find(id).Valid())
        return 0;
    const _dword now = Tessik::Clock::GetTickCount();
    const Timer timer = { id, callback, user, interval, DueFrom(now, interval) };
    // Must be read before the insert, after which the table is no longer empty.
    const _bool first = !HasTimers();
    if (!m_Timers.Insert(id, timer).Valid())
        return 0;
    if (first)
    {
        m_Next = timer;
        m_NextStart = now;
    }
    return id;
}

_bool QLIPTimers::Remove(_dword id)
{
    Table::Iterator timer = m_Timers.Find(id);
    if (!timer.Valid())
        return _false;
    m_Timers.Remove(timer);
    // m_Next is a copy, so without this Run could still fire the removed timer.
    if (m_Next.m_ID == id)
        CacheEarliest();
    return _true;
}

void QLIPTimers::Clear()
{
    m_Timers.Clear();
    m_Next = Timer();
}

void QLIPTimers::RecomputeDue(_dword now)
{
    for (Table::Iterator timer = m_Timers.GetHead(); timer.Valid(); ++timer)
        timer->m_Due = DueFrom(now, timer->m_Interval);
    m_Next.m_Due = DueFrom(now, m_Next.m_Interval);
    m_NextStart = now;
}

// The timer with the smallest due time (the first added of equals) becomes
// the cached one; none when the table is empty.
void QLIPTimers::CacheEarliest()
{
    m_Next = Timer();
    _bool found = _false;
    for (Table::Iterator timer = m_Timers.GetHead(); timer.Valid(); ++timer)
    {
        if (!found || timer->m_Due < m_Next.m_Due)
            m_Next = *timer;
        found = _true;
    }
}

void QLIPTimers::Run()
{
    if (!HasTimers())
        return;
    const _dword now = Tessik::Clock::GetTickCount();
    if (now < m_NextStart)
        RecomputeDue(now);
    // The comparison is strict: a timer due at tick 1000 fires at 1001 at the earliest.
    if (!(m_Next.m_Due < now))
        return;
    // Copied because CacheEarliest overwrites m_Next. The callback comes last, with no iterator in
    // use afterwards, so it may add or remove timers, its own included.
    const Timer fired = m_Next;
    Table::Iterator timer = m_Timers.Find(fired.m_ID);
    if (timer.Valid())
        timer->m_Due = DueFrom(now, timer->m_Interval);
    CacheEarliest();
    m_NextStart = now;
    if (fired.m_Callback != _null)
        fired.m_Callback(fired.m_ID, fired.m_User);
}

}
}
