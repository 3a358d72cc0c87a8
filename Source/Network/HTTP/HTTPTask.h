// Tessik::HTTPTask: one download request of the HTTP downloader. Its owner
// holds one reference through the task pool; a server's queue holds a second
// while the task waits or is fetched. References change on the owner's thread
// and on the server's worker, so only with interlocked operations.
#pragma once

#include "Common/TessikTypes.h"
#include "Source/Common/Hashing/MD5.h"
#include "Source/Common/Text/String.h"

namespace Tessik
{

class HTTPTask
{
public:
    enum
    {
        _FIRST_RETRY_DELAY = 1000,
        _LAST_RETRY_DELAY  = 60000,
    };

    // One reference (the owner's), progress 0. name is the request form
    // ("/" separators), storageName the name the file is stored under;
    // checksum and size are what the stored file must have (zero and -1:
    // anything).
    HTTPTask(StringPtr name, StringPtr storageName, const MD5Code& checksum, _dword size);

    HTTPTask(const HTTPTask&) = delete;
    HTTPTask& operator=(const HTTPTask&) = delete;

    void AddReference();
    // Drops one reference and frees the task with the last one.
    void DropReference();
    // 1 when the queue's reference is the only one left (the owner let go).
    _bool IsAbandoned() const { return mReferences == 1; }

    // 1 when the task may be fetched at now (its back-off has passed).
    _bool IsDue(_dword now) const;
    // After a failed fetch at now: the next attempt waits 1 s, then twice as
    // long as the last wait, at most 60 s.
    void DelayRetry(_dword now);

    const String& GetName() const { return mName; }
    const String& GetStorageName() const { return mStorageName; }
    const MD5Code& GetChecksum() const { return mChecksum; }
    _dword GetSize() const { return mSize; }
    float* GetProgress() { return (float*) &mProgress; }
    void SetProgress(float progress) { mProgress = progress; }

private:
    ~HTTPTask() {}

    volatile long mReferences;
    String mName;
    String mStorageName;
    MD5Code mChecksum;
    _dword mSize;
    volatile float mProgress;
    _dword mRetryAt;
    _dword mRetryDelay;
};

}
