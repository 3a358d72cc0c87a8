// The chunk partition of a download: which chunk a link is asked for, how a
// received piece fills the partition, and the chunks' time-out.
#include "Source/Network/BT/Tasks/BTTask.h"

#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Network/BT/Peers/BTIdSet.h"
#include "Source/Storage/Faces/IDataStream.h"

namespace Tessik
{

namespace
{

// The milliseconds from stamp to now. The step reads its time before the
// update's other work, which may ask for chunks and stamp them later: a
// stamp after now has just been made, and no time has passed since.
_dword Since(_dword stamp, _dword now)
{
    const int passed = (int) (now - stamp);
    return passed > 0 ? (_dword) passed : 0;
}

}

_bool BTTask::PickChunk(_dword connection, _bool lan, _dword now, _dword& index, BTEndgame& endgame)
{
    if (mChunks.Number() == 0)
    {
        mChunks.Append(BTChunk(0, BTChunk::_NOT_REQUESTED));
        mChunks.Append(BTChunk(mSize, BTChunk::_RECEIVED));
    }
    for (_dword i = 0; i < mChunks.Number(); i++)
    {
        const BTChunk& chunk = mChunks[i];
        if (chunk.mRequestTime == BTChunk::_NOT_REQUESTED)
        {
            index = i;
            return _true;
        }
        if (chunk.IsRequested() && IsEndgameCandidate(chunk, connection, lan, now, endgame.mMinRequesters))
        {
            endgame.mTask = this;
            endgame.mIndex = i;
            endgame.mMinRequesters = chunk.mRequesters.Number();
        }
    }
    return _false;
}

// A chunk may be asked again of another link once it waited 4 s (1 s on a
// LAN link, twice as long for a background task).
_bool BTTask::IsEndgameCandidate(const BTChunk& chunk, _dword connection, _bool lan, _dword now,
                                 _dword minrequesters) const
{
    const _dword requesters = chunk.mRequesters.Number();
    if (requesters >= _MAX_REQUESTERS || requesters >= minrequesters || BTIdSet::Contains(chunk.mRequesters, connection))
        return _false;
    _dword delay = lan ? _ENDGAME_DELAY_LAN : _ENDGAME_DELAY;
    if (mMode == _MODE_BACKGROUND)
        delay *= 2;
    return (int) (now - (chunk.mRequestTime + delay)) > 0;
}

_dword BTTask::ReserveChunk(_dword connection, _dword index, _dword now, _dword& offset, _dword limit)
{
    TESSIK_ASSERT( index < mChunks.Number() - 1 );
    if (index + 1 >= mChunks.Number() || mChunks[index].IsReceived())
        return 0;
    BTChunk& chunk = mChunks[index];
    const _dword next = mChunks[index + 1].mOffset;
    _dword length = next - chunk.mOffset;
    const _bool fresh = chunk.mRequestTime == BTChunk::_NOT_REQUESTED;
    if (limit > _MAX_CHUNK)
        limit = _MAX_CHUNK;
    if (fresh && length > limit)
        length = limit;
    else if (length > _MAX_CHUNK)
        length = _MAX_CHUNK;
    chunk.mRequestTime = now;
    BTIdSet::Insert(chunk.mRequesters, connection);
    offset = chunk.mOffset;
    if (fresh && offset + length < next)
        mChunks.Insert(BTChunk(offset + length, BTChunk::_NOT_REQUESTED), index + 1);
    if (length > 0)
        BTIdSet::Insert(mRequestedPeers, connection);
    return length;
}

_dword BTTask::FindChunk(_dword offset) const
{
    for (_dword i = 0; i + 1 < mChunks.Number(); i++)
        if (mChunks[i].mOffset == offset)
            return i;
    return Array<BTChunk>::_INDEX_NONE;
}

// Only a link that was asked for the chunk may fill it.
_bool BTTask::AwaitsPiece(_dword connection, _dword offset) const
{
    const _dword index = FindChunk(offset);
    return index != Array<BTChunk>::_INDEX_NONE && !mChunks[index].IsReceived() &&
           BTIdSet::Contains(mChunks[index].mRequesters, connection);
}

_bool BTTask::AcceptData(_dword connection, const _byte* data, _dword offset, _dword length, _dword now,
                         _bool& complete)
{
    if (!AwaitsPiece(connection, offset))
        return _false;
    const _dword index = FindChunk(offset);
    const _dword next = mChunks[index + 1].mOffset;
    const _dword end = length < next - offset ? offset + length : next;
    AddReceived(end - offset);
    if (mDataStream != _null && data != _null)
        mDataStream->WriteAt(data, end - offset, offset);
    mChunks[index].mRequestTime = now;
    if (end == next)
        CompleteChunk(index, complete);
    else
        SplitChunk(index, end);
    return _true;
}

// The chunk is done and merges with done neighbours.
void BTTask::CompleteChunk(_dword index, _bool& complete)
{
    mChunks[index].mRequestTime = BTChunk::_RECEIVED;
    mChunks[index].mRequesters.Clear();
    if (index + 1 < mChunks.Number() && mChunks[index + 1].IsReceived())
        mChunks.Remove(index + 1);
    if (index > 0 && mChunks[index - 1].IsReceived())
        mChunks.Remove(index);
    complete = mChunks.Number() == 1 && mChunks[0].IsReceived();
}

// The received front of the chunk joins a done chunk before it; the rest
// starts at end and keeps its requesters.
void BTTask::SplitChunk(_dword index, _dword end)
{
    if (index == 0 || !mChunks[index - 1].IsReceived())
    {
        const BTChunk received(mChunks[index].mOffset, BTChunk::_RECEIVED);
        mChunks.Insert(received, index);
        index++;
    }
    mChunks[index].mOffset = end;
}

_bool BTTask::OnSecondTick(_dword now)
{
    for (_dword i = _SAMPLES - 1; i > 0; i--)
        mSpeedSamples[i] = mSpeedSamples[i - 1];
    mSpeedSamples[0] = 0;
    const _dword sharers = mSharers.Number();
    const _dword since = Since(mLastTrackerTime, now);
    if ((sharers > 8 && since < 60 * mTrackerInterval) || (sharers > 4 && since < 12 * mTrackerInterval) ||
        since < mTrackerInterval)
        return _false;
    mLastTrackerTime = now;
    if (Finished())
        return _false;
    TimeOutChunks(now);
    return _true;
}

// A silent source of a bad file's fetch gives up its place.
void BTTask::TimeOutChunks(_dword now)
{
    for (_dword i = 0; i < mChunks.Number(); i++)
    {
        BTChunk& chunk = mChunks[i];
        if (chunk.IsRequested() && Since(chunk.mRequestTime, now) >= _CHUNK_TIMEOUT)
        {
            chunk.mRequestTime = BTChunk::_NOT_REQUESTED;
            chunk.mRequesters.Clear();
            if (mSource != 0)
                mSilentSource = mSource;
            mSource = 0;
        }
    }
}

}
