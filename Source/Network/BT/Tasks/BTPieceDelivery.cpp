// Received file data: the download budget that holds pieces back, and their
// delivery to the tasks.
#include "Source/Network/BT/Tasks/BTPieceDelivery.h"

#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Network/BT/Messages/BTMessageParser.h"
#include "Source/Network/BT/Peers/BTPeerLink.h"
#include "Source/Network/BT/Tasks/BTTaskManager.h"
#include "Source/Network/BT/Tasks/IBTPieceHost.h"

namespace Tessik
{

BTPieceDelivery::BTPieceDelivery(IBTPieceHost& host, BTTaskManager& tasks, BufferManager& buffers)
    : mHost(host), mTasks(tasks), mHeldPieces(buffers), mRefusedBytes(0)
{
}

void BTPieceDelivery::OnFileDataAck(_dword connection, const void* data, _dword length)
{
    BTMessageParser::FileDataAck message;
    if (!BTMessageParser::ParseFileDataAck(data, length, message))
        return BTMessage::ReportMalformed(connection, BTMessage::_ID_FILE_DATA_ACK, length);
    if (message.mFixed.mTaskID == 0 || !mHost.AcceptsFileData())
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
_bool BTPieceDelivery::NextPieceWaits()
{
    if (mHeldPieces.Number() > 0)
        return _true;
    return mHost.IsDownloadBudgetSpent();
}

// A budget of 0 accepts no file data: held pieces wait until it is lifted,
// and then go in their order.
void BTPieceDelivery::DeliverHeldData()
{
    if (!mHost.AcceptsFileData())
        return;
    BTHeldPieces::Piece held;
    while (mHost.HasDownloadBudgetLeft() && mHeldPieces.TakeOldest(held))
    {
        BTMessageParser::FileDataAck message;
        if (mHost.IsLinkConnected(held.mConnection) &&
            BTMessageParser::ParseFileDataAck(held.mData, held.mLength, message))
            DeliverPiece(held.mConnection, message);
        mHeldPieces.Release(held);
    }
}

// A piece on a link without a peer link record was never asked for: it is
// dropped.
void BTPieceDelivery::DeliverPiece(_dword connection, const BTMessageParser::FileDataAck& message)
{
    if (mHost.GetPeerLink(connection) == _null)
    {
        Trace::PrintError(L"[BT] File data from cid(%d) without a peer record dropped\r\n", connection);
        return;
    }
    DeliverFileData(message.mFixed.mLength, message.mFixed.mTaskID, message.mFixed.mOffset, message.mPiece,
                    connection);
}

void BTPieceDelivery::DeliverFileData(_dword length, _dword task, _dword offset, const _byte* data, _dword connection)
{
    BTPeerLink* link = mHost.GetPeerLink(connection);
    if (link == _null || RefuseUnaskedPiece(length, task, offset, connection))
        return;
    const _dword requested = link->mRequestedBytes;
    const _dword bytes = length < requested ? length : requested;
    link->mRequestedBytes -= bytes;
    mHost.SetLinkTimer(connection, bytes == requested ? _LINK_TIMER_ALL_RECEIVED : _LINK_TIMER_PARTLY);
    mHost.RecordDownload(connection, bytes);
    BTTask* target = mTasks.GetTask(task);
    if (bytes > 0 && target != _null && target->mSize != BTTask::_SIZE_UNKNOWN && !target->Finished())
        AcceptChunkData(*target, data, offset, bytes, connection);
    if (link->mRequestedBytes <= BTPeerLink::_MORE_REQUESTS_BELOW)
        mTasks.RequestChunks(connection);
}

// A piece of a running download that no chunk awaits from this link is
// refused before it counts against what the link was asked for, unless it
// repeats bytes that the link was asked for and another link delivered
// first (a chunk asked again): those are owed, and the task refuses them.
_bool BTPieceDelivery::RefuseUnaskedPiece(_dword length, _dword task, _dword offset, _dword connection)
{
    const BTTask* target = mTasks.GetTask(task);
    if (target == _null || target->mSize == BTTask::_SIZE_UNKNOWN || target->Finished() ||
        mTasks.AwaitsPiece(*target, connection, offset) || mTasks.RepeatsAskedData(*target, connection, offset))
        return _false;
    mRefusedBytes += length;
    return _true;
}

// The first piece makes the file's stream; a task whose stream cannot be
// made waits and starts again later.
void BTPieceDelivery::AcceptChunkData(BTTask& task, const _byte* data, _dword offset, _dword length,
                                      _dword connection)
{
    // A piece no chunk awaits (one repeating bytes another link delivered)
    // makes no stream.
    if (task.mDataStream == _null && !mTasks.AwaitsPiece(task, connection, offset))
    {
        mRefusedBytes += length;
        return;
    }
    if (task.mDataStream == _null)
        task.mDataStream = mHost.CreateTaskStream(task);
    if (task.mDataStream == _null)
    {
        mRefusedBytes += length;
        return mTasks.HoldBack(task);
    }
    if (!mTasks.OnChunkData(task, connection, data, offset, length))
        mRefusedBytes += length;
}

}
