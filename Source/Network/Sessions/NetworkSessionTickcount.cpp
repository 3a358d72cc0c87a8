// Tickcount mode: the session's shared clock, its timed values and the tick
// header words of its connections. The tickcount is the engine clock minus a
// base that is never 0 once set; 0 means no tickcount.
#include "Source/Network/Sessions/NetworkSession.h"

#include "Source/Common/System/Clock.h"
#include "Source/Common/Threads/Lock.h"

#include <windows.h>

namespace Tessik
{

namespace
{

// The engine clock moves every millisecond; a clock that stands still (tests
// freeze it) is taken as it is after a few reads.
const _dword _CLOCK_REREADS = 4;

// The engine clock, read again while it shows value.
_dword ReadClockApartFrom(_dword value)
{
    _dword now = Clock::GetTickCount();
    for (_dword i = 0; now == value && i < _CLOCK_REREADS; i++)
    {
        ::Sleep(1);
        now = Clock::GetTickCount();
    }
    return now;
}

}

void NetworkSession::SetTickcountMode(_dword flag)
{
    ScopedLock lock(Lock());
    mTickcountMode = flag;
}

_dword NetworkSession::GetTickcountMode()
{
    ScopedLock lock(Lock());
    return mTickcountMode;
}

// Timed values and held delivery ticks move with the clock.
void NetworkSession::SetTickcount(_dword tickcount)
{
    ScopedLock lock(Lock());
    const _dword before = GetTickcount();
    _dword base = ReadClockApartFrom(tickcount) - tickcount;
    if (base == 0)
        base = (_dword) -1;
    mInitSessionTickcount = base;
    const int delta = (int) (GetTickcount() - before);
    if (delta == 0)
        return;
    for (_dword i = 0; i < mTimedValues.Number(); i++)
        mTimedValues[i].mValue += (_dword) delta;
    ShiftTicks(delta);
}

_dword NetworkSession::GetTickcount()
{
    ScopedLock lock(Lock());
    if (mInitSessionTickcount == 0)
        return 0;
    return ReadClockApartFrom(mInitSessionTickcount) - mInitSessionTickcount;
}

void NetworkSession::ShiftTicks(int delta)
{
    for (Pool<Connection*>::Iterator it = mConnectionPool.GetHead(); it.Valid(); ++it)
        if (*it != _null)
            (*it)->mHeld.ShiftTicks(delta);
}

_dword NetworkSession::GetReceivedTickcount(_dword cid)
{
    return ReadConnection(cid, (_dword) 0, [](Connection& c) { return c.mTicks.mReceivedTickcount; });
}

void NetworkSession::SetTickValue(_dword cid, _dword value)
{
    WriteConnection(cid, [&](Connection& c) { c.mTicks.mTickValue = value; });
}

_dword NetworkSession::GetReceivedTickValue(_dword cid)
{
    return ReadConnection(cid, (_dword) 0, [](Connection& c) { return c.mTicks.mReceivedTickValue; });
}

// The index of key's entry, or of the first entry with a larger key.
_dword NetworkSession::FindTimedValue(_dword key) const
{
    _dword index = 0;
    while (index < mTimedValues.Number() && mTimedValues[index].mKey < key)
        index++;
    return index;
}

void NetworkSession::SetTimedValue(_dword key, _dword value, _dword milliseconds)
{
    ScopedLock lock(Lock());
    const _dword index = FindTimedValue(key);
    const TimedValue entry = { key, value, milliseconds };
    if (index < mTimedValues.Number() && mTimedValues[index].mKey == key)
        mTimedValues[index] = entry;
    else
        mTimedValues.Insert(entry, index);
}

_dword NetworkSession::GetTimedValue(_dword key)
{
    ScopedLock lock(Lock());
    const _dword index = FindTimedValue(key);
    return index < mTimedValues.Number() && mTimedValues[index].mKey == key ? mTimedValues[index].mValue : 0;
}

void NetworkSession::AgeTimedValues(_dword elapsed)
{
    for (_dword i = mTimedValues.Number(); i > 0; i--)
    {
        TimedValue& entry = mTimedValues[i - 1];
        if (entry.mRemaining > elapsed)
            entry.mRemaining -= elapsed;
        else
            mTimedValues.Remove(i - 1);
    }
}

_bool NetworkSession::SetTickHeader(_dword cid, _dword holdkey, _dword deliverytick, _dword timedkey)
{
    ScopedLock lock(Lock());
    Connection* connection = GetConnection(cid);
    if (connection == _null)
        return _false;
    connection->mTicks.mHoldKey = holdkey;
    connection->mTicks.mDeliveryTick = deliverytick;
    connection->mTicks.mTimedKey = timedkey;
    return _true;
}

void NetworkSession::SetHeldPacketLimits(_dword number, _dword bytes)
{
    ScopedLock lock(Lock());
    mHeldPacketLimit = number;
    mHeldByteLimit = bytes;
}

}
