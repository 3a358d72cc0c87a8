// Tessik::BTTask: one file that a BT session checks against its tracker,
// downloads, or one game manifest it asks for. Ids are slots of the task
// manager's pool (1 to 65535). A download's file is a partition of chunks
// that are asked of the links holding the file and filled by the pieces they
// send; the task manager's chunk lock guards the chunks, the sharers and the
// counters.
#pragma once

#include "Common/Array.h"
#include "Common/TessikTypes.h"
#include "Source/Common/Hashing/MD5.h"
#include "Source/Common/Text/String.h"
#include "Source/Network/BT/Tasks/BTChunk.h"
#include "Source/Network/BT/Tasks/BTStallWatch.h"
#include "Source/Network/Sockets/Address.h"

namespace Tessik
{

class IDataStream;
class IResourceManager;
struct BTTask;

// The best endgame chunk found so far while a link's tasks are scanned: a
// chunk already asked of other links that this link may ask again.
struct BTEndgame
{
    BTTask* mTask;
    _dword mIndex;
    _dword mMinRequesters;
};

struct BTTask
{
    enum
    {
        _TYPE_DOWNLOAD = 0,
        _TYPE_CHECK = 1,
        _TYPE_DONE = 2,
        _TYPE_MANIFEST = 3,
    };
    enum
    {
        _MODE_BACKGROUND = 1,
        _MODE_NORMAL = 2,
    };
    enum
    {
        _SIZE_UNKNOWN = 0xFFFFFFFF,
        _MAX_CHUNK = 0x40000,
        _MAX_REQUESTERS = 16,
        _ENDGAME_DELAY = 4000,
        _ENDGAME_DELAY_LAN = 1000,
        _CHUNK_TIMEOUT = 30000,
        _TRACKER_INTERVAL = 5000,
        _SAMPLES = 10,
    };

    _dword mID;
    _dword mType;
    _dword mMode;
    _dword mRefCount;
    _dword mPauseCount;
    _dword mPending;
    _dword mTrackerRequested;
    _dword mTrackerRequests;
    // The file as it arrives; made on the first piece, owned by the task.
    IDataStream* mDataStream;
    MD5Code mHash;
    String mProduct;
    String mFileName;
    String mRealName;
    String mSearchKey;
    String mFullKey;
    // Where the finished file is stored instead of under its own name ("" for
    // its own name); a file stored there is not shared.
    String mTargetFolder;
    _dword mSize;
    float mProgress;
    _dword mLastTrackerTime;
    _dword mTrackerInterval;
    _dword mLANSharers;
    _dword mReceived;
    _dword mSpeedSamples[_SAMPLES];
    _dword mBadFile;
    // Millisecond time before which a download held back (its stream could
    // not be made) is not started again; 0 when not held back.
    _dword mHeldUntil;
    // Where the check or store of the finished file stands: 0 running, 1
    // done well, 2 failed or none yet; written by the I/O thread.
    volatile _dword mAsyncFlag;
    // Failed stores of the file since it was last downloaded.
    _dword mStoreFailures;
    // The finished file had no checksum to check it against.
    _bool mUnverifiable;
    Array<BTChunk> mChunks;
    // Connection ids of the peer links known to hold the file, in arrival
    // order.
    Array<_dword> mSharers;
    // Connection ids that were sent a chunk request of this task, sorted.
    Array<_dword> mRequestedPeers;
    // Public addresses of the peers whose data went into the file, so that a
    // file failing its check can name them.
    Array<Address> mContributors;
    // After a bad file: the one link the file is fetched from now, so that
    // another failure names its sender (0 while none is chosen), and the
    // last one that let a chunk time out (passed over while others hold the
    // file).
    _dword mSource;
    _dword mSilentSource;
    // Since when the download has had sources and taken no byte.
    BTStallWatch mStallWatch;

    // A task of type and mode for product's file (both lower-cased) with its
    // keys built.
    BTTask(_dword type, _dword mode, StringPtr product, StringPtr file, _dword size, const MD5Code* hash);
    // Destroys the stream.
    ~BTTask();

    BTTask(const BTTask&) = delete;
    BTTask& operator=(const BTTask&) = delete;

    // 1 when every byte of a file of known size was received.
    _bool Finished() const { return mSize != _SIZE_UNKNOWN && mReceived >= mSize; }
    // The progress from 0.0 to 1.0 that the task's owner reads.
    float Progress() const { return mProgress; }
    // The progress that monitors show: received over size (1.0 for an empty
    // file), at most 0.99 until every byte is in.
    float ComputedProgress() const
    {
        if (mSize == 0)
            return 1.0f;
        const float progress = (float) mReceived / (float) mSize;
        return progress > 0.99f && mReceived != mSize ? 0.99f : progress;
    }
    // 1 while pause requests hold as many references as the task has.
    _bool Paused() const { return mPauseCount >= mRefCount; }
    // 1 when connection is among the sharers.
    _bool HasSharer(_dword connection) const;
    // 1 when the hash is all zero.
    _bool HashUnknown() const;
    // The chunk list of a file not started: {0, 0} and the end {size, done};
    // nothing received.
    void ResetChunks();
    // The file is stored: what its transfer kept (the chunk list, the links
    // that held it or were asked for it) is freed; the chunk list keeps its
    // one done chunk, in a block of that one element. The few peers whose
    // data went into the file stay on record.
    void ReleaseTransfer();
    // Builds the search key and the full key from product, real name and hash.
    void BuildKeys();
    // Takes the stored name, size and checksum of the file from the
    // manifest entry of its name, when there is one, and builds the keys
    // again.
    void ResolveName(IResourceManager& resources);
    // Counts n accepted bytes into the progress and the current second.
    void AddReceived(_dword n);
    // Adds a link that holds the file (ignored after a bad file unless
    // force); lan counts it as a LAN sharer.
    void AddSharer(_dword connection, _bool lan, _bool force);
    // Adds the public address of a peer whose data was accepted.
    void AddContributor(const Address& peer);
    // The link is gone: it holds nothing any more, its chunks no longer
    // wait for it, and it is no longer the file's one source.
    void RemovePeer(_dword connection, _bool lan);
    // 1 while some link could be taken out by RemovePeer: a sharer, a
    // requester of a chunk or the one source.
    _bool HoldsPeers() const;

    // Looks for a chunk that connection may ask for: 1 with the index of the
    // first free chunk; otherwise the requested chunks that this link may ask
    // again (its delay passed, fewer requesters than endgame's minimum and
    // than 16, not asked of it yet) replace the endgame candidate.
    _bool PickChunk(_dword connection, _bool lan, _dword now, _dword& index, BTEndgame& endgame);
    // Asks connection for chunk index: a free chunk is cut to limit (at most
    // 256 KiB), an asked one is asked again whole. The length to request (0
    // for a done chunk); offset is the chunk's.
    _dword ReserveChunk(_dword connection, _dword index, _dword now, _dword& offset, _dword limit = _MAX_CHUNK);
    // Takes length bytes at offset from connection into the partition and
    // the stream: 1 when accepted, 0 when offset starts no chunk that is
    // waiting for connection. complete is set when the whole file is in.
    _bool AcceptData(_dword connection, const _byte* data, _dword offset, _dword length, _dword now,
                     _bool& complete);
    // 1 when a piece from connection at offset would fill a chunk waiting
    // for it.
    _bool AwaitsPiece(_dword connection, _dword offset) const;
    // The task's one-second step: the speed samples move on; 1 when the
    // re-ask interval for its number of sharers passed (chunks silent for
    // 30 s are then free again).
    _bool OnSecondTick(_dword now);
    // Sum of the speed samples / 1024 / 10, in KiB/s.
    float GetSpeed() const;

private:
    _dword FindChunk(_dword offset) const;
    _bool IsEndgameCandidate(const BTChunk& chunk, _dword connection, _bool lan, _dword now,
                             _dword minrequesters) const;
    void CompleteChunk(_dword index, _bool& complete);
    void SplitChunk(_dword index, _dword end);
    void TimeOutChunks(_dword now);
};

}
