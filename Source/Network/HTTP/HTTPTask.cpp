/*
 * Keeps a download request alive by counting references and spaces out its attempts after
 * failures.
 */
#include "Source/Network/HTTP/HTTPTask.h"

#include <windows.h>

namespace Tessik
{

HTTPTask::HTTPTask(StringPtr name, StringPtr storageName, const MD5Code& checksum, _dword size)
    : mReferences(1), mName(name), mStorageName(storageName), mChecksum(checksum), mSize(size), mProgress(0.0f),
      mRetryAt(0), mRetryDelay(0)
{
}

void HTTPTask::AddReference()
{
    ::InterlockedIncrement(&mReferences);
}

void HTTPTask::DropReference()
{
    if (::InterlockedDecrement(&mReferences) == 0)
        delete this;
}

// A delay of 0 means that no fetch has failed yet, so the task is due at once.
_bool HTTPTask::IsDue(_dword now) const
{
    // Compared as a difference, so that the clock may wrap around.
    return mRetryDelay == 0 || (int) (now - mRetryAt) >= 0;
}

void HTTPTask::DelayRetry(_dword now)
{
    // Repeated failures wait 1, 2, 4, 8, 16 and 32 s; the next doubling, 64 s, is cut to 60 s and
    // stays there.
    mRetryDelay = mRetryDelay == 0 ? (_dword) _FIRST_RETRY_DELAY : mRetryDelay * 2;
    if (mRetryDelay > (_dword) _LAST_RETRY_DELAY)
        mRetryDelay = _LAST_RETRY_DELAY;
    mRetryAt = now + mRetryDelay;
}

}
