/*
 * Holds the bookkeeping of one file: its lookup keys, its byte counts and the links tied to it.
 * The keys derive from product, real name and hash, so the constructor and ResolveName both end by
 * building them. ResetChunks lays out an empty partition, AddReceived counts bytes into it, and
 * RemovePeer takes a lost link out of it again. Nothing here takes a lock, so callers hold the
 * chunk lock around changes to chunks and sharers.
 */
#include "Source/Network/BT/Tasks/BTTask.h"

#include "Source/Common/System/Clock.h"
#include "Source/Network/BT/Peers/BTIdSet.h"
#include "Source/Storage/Faces/IDataStream.h"
#include "Source/Storage/Faces/IResourceManager.h"

namespace Tessik
{

BTTask::BTTask(_dword type, _dword mode, StringPtr product, StringPtr file, _dword size, const MD5Code* hash)
    : mID(0), mType(type), mMode(mode), mRefCount(1), mPauseCount(0), mPending(0), mTrackerRequested(0),
      mTrackerRequests(0), mDataStream(_null), mHash(), mProduct(product.Text()), mFileName(file.Text()), mSize(size),
      mProgress(0.0f), mLastTrackerTime(Clock::GetTickCount()), mTrackerInterval(_TRACKER_INTERVAL), mLANSharers(0),
      mReceived(type == _TYPE_DONE ? size : 0), mSpeedSamples(), mBadFile(0), mHeldUntil(0),
      mAsyncFlag(2), mStoreFailures(0), mUnverifiable(_false), mChunks(20, 10),
      mSharers(20, 10), mRequestedPeers(20, 10), mContributors(4, 4), mSource(0),
      mSilentSource(0)
{
    if (hash != _null)
        mHash = *hash;
    mProduct.Lowercase();
    mFileName.Lowercase();
    mRealName = mFileName;
    BuildKeys();
}

BTTask::~BTTask()
{
    if (mDataStream != _null)
        mDataStream->Destroy(1);
}

_bool BTTask::HasSharer(_dword connection) const
{
    for (_dword i = 0; i < mSharers.Number(); i++)
        if (mSharers[i] == connection)
            return _true;
    return _false;
}

_bool BTTask::HashUnknown() const
{
    return mHash.mA == 0 && mHash.mB == 0 && mHash.mC == 0 && mHash.mD == 0;
}

void BTTask::ResetChunks()
{
    mChunks.Clear();
    mChunks.Append(BTChunk(0, BTChunk::_NOT_REQUESTED));
    // The end marker counts as received, so it is never picked for a request. It gives the last
    // chunk its length: with a size of 1000, chunk 0 runs from 0 to 1000.
    mChunks.Append(BTChunk(mSize, BTChunk::_RECEIVED));
    mProgress = 0.0f;
    mReceived = 0;
}

void BTTask::ReleaseTransfer()
{
    mChunks.Reserve(1);
    mChunks.Append(BTChunk(0, BTChunk::_RECEIVED));
    mSharers.Clear();
    mLANSharers = 0;
    mRequestedPeers.Clear();
    mSource = 0;
    mSilentSource = 0;
}

// With a product: "product:" when the hash is known, else "product:name";
// without one: "" when the hash is known, else the name.
void BTTask::BuildKeys()
{
    const _bool known = !HashUnknown();
    mFullKey = L"";
    if (mProduct.Length() > 0)
    {
        mFullKey = mProduct;
        mFullKey += L":";
    }
    mSearchKey = mFullKey;
    mFullKey += mRealName;
    if (!known)
        mSearchKey += mRealName;
}

void BTTask::ResolveName(IResourceManager& resources)
{
    // The call gets pointers to the size and hash and may change both, so the keys are stale until
    // rebuilt.
    mRealName = resources.GetRealName(mFileName, &mSize, &mHash, _null, _null);
    mRealName.Lowercase();
    BuildKeys();
}

void BTTask::AddReceived(_dword n)
{
    mReceived += n;
    mSpeedSamples[0] += n;
    // Progress stays below 1.0 even with every byte in, because the file must still be checked and
    // stored.
    mProgress = mReceived == mSize ? 0.9999f : (float) mReceived / (float) mSize;
}

void BTTask::AddSharer(_dword connection, _bool lan, _bool force)
{
    if ((mBadFile != 0 && !force) || HasSharer(connection))
        return;
    mSharers.Append(connection);
    if (lan)
        mLANSharers++;
}

void BTTask::AddContributor(const Address& peer)
{
    for (_dword i = 0; i < mContributors.Number(); i++)
        if (mContributors[i] == peer)
            return;
    mContributors.Append(peer);
}

void BTTask::RemovePeer(_dword connection, _bool lan)
{
    if (mSource == connection)
        mSource = 0;
    for (_dword i = 0; i < mSharers.Number(); i++)
    {
        if (mSharers[i] != connection)
            continue;
        // AddSharer admits no duplicates, so one removal is enough; the LAN count drops only for a
        // link that was a sharer.
        mSharers.Remove(i);
        if (lan && mLANSharers > 0)
            mLANSharers--;
        break;
    }
    for (_dword i = 0; i < mChunks.Number(); i++)
    {
        BTChunk& chunk = mChunks[i];
        // A chunk asked of two links stays requested when one leaves; only losing its last
        // requester frees it.
        if (chunk.IsRequested() && BTIdSet::Remove(chunk.mRequesters, connection) && chunk.mRequesters.Number() == 0)
            chunk.mRequestTime = BTChunk::_NOT_REQUESTED;
    }
}

_bool BTTask::HoldsPeers() const
{
    if (mSharers.Number() > 0 || mSource != 0)
        return _true;
    for (_dword i = 0; i < mChunks.Number(); i++)
        if (mChunks[i].IsRequested())
            return _true;
    return _false;
}

float BTTask::GetSpeed() const
{
    _dword sum = 0;
    for (_dword i = 0; i < _SAMPLES; i++)
        sum += mSpeedSamples[i];
    // Ten samples of 102400 bytes give 1024000 / 1024 / 10 = 100. The divisor is fixed, so a
    // download younger than ten seconds reads low.
    return (float) sum / 1024.0f / 10.0f;
}

}
