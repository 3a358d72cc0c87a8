// Tessik::UploadStreamCache: the resources that the upload manager serves
// from, opened once and kept, sorted by name, while requests use them and for
// a minute after their last use, so that consecutive chunks of one file share
// one stream. Not thread-safe: used under the network manager's lock.
#pragma once

#include "Common/Array.h"
#include "Common/Pair.h"
#include "Source/Common/Text/String.h"

namespace Tessik
{

class IDataStream;

class UploadStreamCache
{
public:
    enum
    {
        _KEEP_MS = 60000,
    };

    struct Entry
    {
        IDataStream* mStream;  // owned
        _dword mUses;          // requests being served from it
        _dword mExpiry;        // engine clock: closed after it while unused
    };

    UploadStreamCache() : mEntries(20, 10) {}
    // Closes every stream.
    ~UploadStreamCache();

    UploadStreamCache(const UploadStreamCache&) = delete;
    UploadStreamCache& operator=(const UploadStreamCache&) = delete;

    // The entry of path with one more use: the cached one, else a stream the
    // resource manager opens (with verify, it must match the checksum the
    // resource manager records for it). Null when it cannot be opened or
    // fails its check.
    Entry* Acquire(StringPtr path, _bool verify);
    // Ends one use; the last one starts the minute after which the stream is
    // closed.
    static void EndUse(Entry& entry);
    // Closes the streams unused whose minute has passed.
    void Age();
    // Open streams.
    _dword Number() const { return mEntries.Number(); }

private:
    typedef Pair<String, Entry*> Named;

    static IDataStream* Open(StringPtr path, _bool verify);
    static _bool Verify(IDataStream& stream, StringPtr path);
    static void Close(Entry* entry);

    Array<Named> mEntries;
};

}
