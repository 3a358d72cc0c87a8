/*
 * Supplies the retry policy with a fixed pause and a fixed limit, which needs no context.
 */
#include "helperdll/HelperRetry.h"

#include <windows.h>

namespace TessikHelper
{

namespace
{

_bool PauseAtStandardPace(void*, _dword attempt)
{
    // Attempt 600 gives up without sleeping, so 600 attempts contain 599 pauses.
    if (attempt >= _STANDARD_ATTEMPTS)
        return _false;
    ::Sleep(_STANDARD_PACE_MILLISECONDS);
    return _true;
}

}

RetryPolicy StandardRetry()
{
    RetryPolicy policy;
    policy.mPause = PauseAtStandardPace;
    policy.mContext = _null;
    return policy;
}

}
