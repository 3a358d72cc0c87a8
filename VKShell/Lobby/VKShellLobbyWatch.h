// VKShellLobbyWatch: the lobby link's watch over the steps of reaching the
// lobby. Logging in to an index server (from the connect to the first server
// table) and the lobby's version list each get a time-out, so that a server
// that accepts the connection and then says nothing is given up; a failed or
// lost connection is tried again after a pause that grows from one second to
// a few, so that a server that closes every connection at once is not dialled
// without rest. It only keeps times: the lobby link reads the clock, asks what
// is due and acts. Shell thread only.
#pragma once

#include "Common/TessikTypes.h"

class VKShellLobbyWatch
{
public:
    enum
    {
        // Engine milliseconds a step may take.
        _STEP_TIMEOUT = 30000,
        // The pause before the first retry; each further one doubles it, up
        // to the longest.
        _FIRST_PAUSE = 1000,
        _LONGEST_PAUSE = 8000,
    };

    enum Step
    {
        _IDLE,            // nothing asked, or given up for good
        _LOGGING_IN,      // connecting and logging in to an index server
        _ASKING_VERSIONS, // logged in, the version list not yet there
        _READY,           // the lobby answered both steps
        _RETRY_WAITING,   // a retry waits for its pause
    };

    enum Due
    {
        _NOTHING_DUE,
        _STEP_OVERDUE,
        _RETRY_DUE,
    };

    VKShellLobbyWatch();

    // A connection to the lobby was asked for at now.
    void Connecting(_dword now);
    // The index server logged the launcher in at now.
    void LoggedIn(_dword now);
    // The lobby answered every step; the pause starts anew.
    void VersionsReceived();
    // A connection failed or was lost at now: the retry is due after the
    // pause, which is returned; the next pause is twice as long, up to
    // _LONGEST_PAUSE.
    _dword ScheduleRetry(_dword now);
    // Nothing more is watched (a refusal that is not tried again).
    void Stop() { mStep = _IDLE; }

    // What is due at now.
    Due Poll(_dword now) const;
    Step GetStep() const { return mStep; }

private:
    Step mStep;
    _dword mSince;    // the start of the step, or the time of the retry
    _dword mPause;
};
