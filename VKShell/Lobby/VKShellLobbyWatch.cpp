/*
 * Holds one step, one time and one pause; the caller passes in the clock and polls. Each timed
 * event sets the step together with the time Poll measures it against. The pause outlives the
 * steps: it grows with each ScheduleRetry until VersionsReceived resets it.
 */
#include "VKShell/Lobby/VKShellLobbyWatch.h"

VKShellLobbyWatch::VKShellLobbyWatch() : mStep(_IDLE), mSince(0), mPause(_FIRST_PAUSE)
{
}

void VKShellLobbyWatch::Connecting(_dword now)
{
    mStep = _LOGGING_IN;
    mSince = now;
}

void VKShellLobbyWatch::LoggedIn(_dword now)
{
    mStep = _ASKING_VERSIONS;
    mSince = now;
}

void VKShellLobbyWatch::VersionsReceived()
{
    // An answer arriving in another step, for instance after Stop, leaves that step alone; the
    // pause is reset all the same.
    if (mStep == _ASKING_VERSIONS)
        mStep = _READY;
    mPause = _FIRST_PAUSE;
}

_dword VKShellLobbyWatch::ScheduleRetry(_dword now)
{
    const _dword pause = mPause;
    mStep = _RETRY_WAITING;
    mSince = now + pause;
    // Successive calls return 1000, 2000, 4000, 8000 and then 8000 again.
    mPause = pause * 2 < (_dword) _LONGEST_PAUSE ? pause * 2 : (_dword) _LONGEST_PAUSE;
    return pause;
}

// Times compare by their difference, so that the millisecond clock may wrap.
VKShellLobbyWatch::Due VKShellLobbyWatch::Poll(_dword now) const
{
    if ((mStep == _LOGGING_IN || mStep == _ASKING_VERSIONS) && now - mSince >= (_dword) _STEP_TIMEOUT)
        return _STEP_OVERDUE;
    // The difference is signed because mSince lies ahead until the retry is due: 500 ms early
    // gives -500, which an unsigned compare would take for long overdue.
    if (mStep == _RETRY_WAITING && (int) (now - mSince) >= 0)
        return _RETRY_DUE;
    return _NOTHING_DUE;
}
