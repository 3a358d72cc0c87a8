// QLFC::QLIP::QLIPTimers: the processor's repeating timers. Each has an id
// (kind << 16) + counter, a callback, a value and an interval; one of them is
// cached as the next to fall due. Run fires at most one timer per call, so
// timers due together fire on successive calls. Time is the engine clock.
// Not thread-safe: the processor's thread owns it.
#pragma once

#include "Common/TessikTypes.h"
#include "Utils/LSHash.h"

#include "qlserver/clienthelper/QLIP/IQLIP.h"

namespace QLFC
{
namespace QLIP
{

class QLIPTimers
{
public:
    QLIPTimers();

    // A timer of interval ms from now; its id, or 0 when the id is in use or
    // no node can be had.
    _dword Add(_dword kind, QLIPTimerCallback callback, _dword user, _dword interval);
    // 1 when the timer existed.
    _bool Remove(_dword id);
    // Removes every timer; the counter goes on.
    void Clear();
    _bool HasTimers() const { return m_Timers.Number() > 0; }
    // When the cached timer is due (its due time before now), gives it its
    // next due time, caches the timer due first and calls the callback of the
    // one that fell due. A clock that went back recomputes every due time.
    void Run();

private:
    struct Timer
    {
        _dword m_ID;
        QLIPTimerCallback m_Callback;
        _dword m_User;
        _dword m_Interval;
        _dword m_Due;
    };
    typedef Utils::LSHash<Timer> Table;

    static _dword DueFrom(_dword now, _dword interval);
    void RecomputeDue(_dword now);
    void CacheEarliest();
    _dword NextCounter();

    Table m_Timers;
    _dword m_Counter;
    Timer m_Next;
    _dword m_NextStart;
};

}
}
