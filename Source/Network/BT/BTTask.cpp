/*
 * Sets up the record of one file task and derives its lookup keys. The names are lower-cased
 * before the keys are built from them, and the keys depend on whether the hash is known, so
 * BuildKeys has to run again after a change to any of these.
 */
#include "Network/BT/BTTask.h"

#include "Common/Clock.h"

namespace Tessik
{

BTTask::BTTask(_dword type, _dword mode, StringPtr product, StringPtr file, _dword size, const MD5Code* hash)
    : mID(0), mType(type), mMode(mode), mRefCount(1), mTrackerRequested(0), mTrackerRequests(0), mHash(),
      mProduct(product.Text()), mFileName(file.Text()), mSize(size), mProgress(0.0f),
      mLastTrackerTime(Clock::GetTickCount()), mReceived(type == _TYPE_DONE ? size : 0), mChunks(20, 10),
      mSharers(20, 10)
{
    // Without a hash the zeroed one stays, which HashUnknown reads as unknown.
    if (hash != _null)
        mHash = *hash;
    mProduct.Lowercase();
    mFileName.Lowercase();
    mRealName = mFileName;
    BuildKeys();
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
    const BTChunk first = { 0, 0 };
    // The end entry only bounds the last chunk. For a size of 1000 the list is {0, 0} and {1000,
    // -1}: one unrequested chunk of 1000 bytes, and an end already marked received.
    const BTChunk end = { mSize, _RECEIVED_DONE };
    mChunks.Append(first);
    mChunks.Append(end);
    mProgress = 0.0f;
    mReceived = 0;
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
    // The full key holds the name in either case: product "ab" and file "c.dat" give "ab:c.dat",
    // while the search key is just "ab:" once the hash is known.
    mFullKey += mRealName;
    if (!known)
        mSearchKey += mRealName;
}

}
