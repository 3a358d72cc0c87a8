// How the helper waits for a file that another process still holds: a pause
// between attempts and a limit after which it gives up.
#pragma once

#include "Common/TessikTypes.h"

namespace TessikHelper
{

// Called after each failed attempt with its number (from 1); returns 0 to give
// up, else 1 once the next attempt may start.
typedef _bool (*PauseFunction)(void* context, _dword attempt);

struct RetryPolicy
{
    PauseFunction mPause;
    void* mContext;
};

enum
{
    _STANDARD_PACE_MILLISECONDS = 100,
    // About a minute at the standard pace.
    _STANDARD_ATTEMPTS = 600,
};

// The helper's own policy: a pause of 100 ms between attempts, giving up after
// 600 attempts.
RetryPolicy StandardRetry();

}
