// Received file data: the download budget that holds pieces back, their
// delivery to the tasks, and the traffic bookkeeping of both directions.
#include "Source/Network/BT/Session/BTSession.h"

#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Network/BT/Messages/BTMessageParser.h"
#include "Source/Network/BT/Peers/BTPeerLink.h"

namespace Tessik
{

void BTSession::OnFileDataAck(_dword connection, const void* data, _dword length)
{
    BTMessageParser::FileDataAck message;
    if (!BTMessageParser::ParseFileDataAck(data, length, message))
        return DropMalformed(connection, BTMessage::_ID_FILE_DATA_ACK, length);
    if (message.mFixed.mTaskID == 0 || mBudgets.GetDownload() == 0)
        return;
    if (NextPieceWaits())
        mHeldPieces.Hold(connection, static_cast<const _byte*>(data), length);
    else
        DeliverPiece(connection, message);
}

// A piece waits while earlier ones are held, whatever the budget is now: a
// piece that overtook them (the budget lifted while they wait) would find no
// chunk starting at its offset and be refused, and its chunk would wait for
// its time-out. Otherwise it waits once this second took its budget.
_bool BTSession::NextPieceWaits() const
{
    if (mHeldPieces.Number() > 0)
        return _true;
    return mBudgets.IsDownloadSpent(mStatistics.mDownSamples[0]);
}

// A budget of 0 accepts no file data: held pieces wait until it is lifted,
// and then go in their order.
void BTSession::DeliverHeldData()
{
    if (mBudgets.GetDownload() == 0)
        return;
    BTHeldPieces::Piece held;
    while (mBudgets.HasDownloadLeft(mStatistics.mDownSamples[0]) && mHeldPieces.TakeOldest(held))
    {
        BTMessageParser::FileDataAck message;
        if (GetConnectionPhase(held.mConnection) == INetworkSession::_PHASE_CONNECTED &&
            BTMessageParser::ParseFileDataAck(held.mData, held.mLength, message))
            DeliverPiece(held.mConnection, message);
        mHeldPieces.Release(held);
    }
}

// A piece on a link without a peer link record was never asked for: it is
// dropped.
void BTSession::DeliverPiece(_dword connection, const BTMessageParser::FileDataAck& message)
{
    if (GetPeerLink(connection) == _null)
    {
        Trace::PrintError(L"[BT] File data from cid(%d) without a peer record dropped\r\n", connection);
        return;
    }
    DeliverFileData(message.mFixed.mLength, message.mFixed.mTaskID, message.mFixed.mOffset, message.mPiece,
                    connection);
}

void BTSession::DeliverFileData(_dword length, _dword task, _dword offset, const _byte* data, _dword connection)
{
    BTPeerLink* link = GetPeerLink(connection);
    if (link == _null || RefuseUnaskedPiece(length, task, offset, connection))
        return;
    const _dword requested = link->mRequestedBytes;
    const _dword bytes = length < requested ? length : requested;
    link->mRequestedBytes -= bytes;
    SetConnectionTimer(connection, bytes == requested ? _LINK_TIMER_ALL_RECEIVED : _LINK_TIMER_PARTLY);
    RecordDownload(connection, bytes);
    BTTask* target = mTaskManager.GetTask(task);
    if (bytes > 0 && target != _null && target->mSize != BTTask::_SIZE_UNKNOWN && !target->Finished())
        AcceptChunkData(*target, data, offset, bytes, connection);
    if (link->mRequestedBytes <= BTPeerLink::_MORE_REQUESTS_BELOW)
        RequestChunks(connection);
}

// A piece of a running download that no chunk awaits from this link is
// refused before it counts against what the link was asked for, unless it
// repeats bytes that the link was asked for and another link delivered
// first (a chunk asked again): those are owed, and the task refuses them.
_bool BTSession::RefuseUnaskedPiece(_dword length, _dword task, _dword offset, _dword connection)
{
    const BTTask* target = mTaskManager.GetTask(task);
    if (target == _null || target->mSize == BTTask::_SIZE_UNKNOWN || target->Finished() ||
        mTaskManager.AwaitsPiece(*target, connection, offset) ||
        mTaskManager.RepeatsAskedData(*target, connection, offset))
        return _false;
    mRefusedBytes += length;
    return _true;
}

void BTSession::RecordDownload(_dword connection, _dword bytes)
{
    Address remote;
    GetRemoteAddress(connection, remote);
    mPeers.AddDownload(connection, bytes);
    mStatistics.mDataDown += bytes;
    mStatistics.mDownSamples[0] += bytes;
    mStatistics.AddPeerBytes(remote, bytes, 0);
}

void BTSession::RecordUpload(_dword connection, _dword bytes)
{
    Address remote;
    GetRemoteAddress(connection, remote);
    mPeers.AddUpload(connection, bytes);
    mStatistics.mDataUp += bytes;
    mStatistics.mUpSamples[0] += bytes;
    mStatistics.mRequestsUp++;
    mStatistics.AddPeerBytes(remote, 0, bytes);
}

}
