// Received file data: the download budget that holds pieces back, and their
// delivery to the tasks.
#include "Source/Network/BT/Tasks/BTPieceDelivery.h"

#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Common/System/Clock.h"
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
    if (message.mFixed.mTaskID == 0)
        return;
    if (!mHost.AcceptsFileData())
        return SettleDroppedPiece(connection, message);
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
        const _bool parsed = BTMessageParser::ParseFileDataAck(held.mData, held.mLength, message);
        if (parsed && mHost.IsLinkConnected(held.mConnection))
            DeliverPiece(held.mConnection, message);
        else if (parsed)
            SettleDroppedPiece(held.mConnection, message);
        mHeldPieces.Release(held);
    }
}

// The link will not send a dropped piece again: what it owed for it is no
// longer waited for.
void BTPieceDelivery::SettleDroppedPiece(_dword connection, const BTMessageParser::FileDataAck& message)
{
    BTPeerLink* link = mHost.GetPeerLink(connection);
    if (link != _null)
        link->SettlePiece(message.mFixed.mTaskID, message.mFixed.mOffset, message.mFixed.mLength,
                          Clock::GetTickCount());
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

// Every piece first settles what it answers of the link's requests, so that
// a piece the task then refuses (its chunk was freed, or another link filled
// it first) leaves nothing owed. A piece whose chunk waits for it is taken
// even when its request was given up (it came late); a piece that answers no
// request and that no chunk awaits counts for nothing.
void BTPieceDelivery::DeliverFileData(_dword length, _dword task, _dword offset, const _byte* data, _dword connection)
{
    BTPeerLink* link = mHost.GetPeerLink(connection);
    if (link == _null)
        return;
    const _dword owed = link->mRequestedBytes;
    _dword bytes = link->SettlePiece(task, offset, length, Clock::GetTickCount());
    BTTask* target = GetRunningDownload(task);
    if (target != _null && RefuseUnaskedPiece(length, *target, offset, connection))
        target = _null;
    else if (target != _null && bytes == 0)
        bytes = length;
    if (bytes > 0)
    {
        mHost.SetLinkTimer(connection, bytes == owed ? _LINK_TIMER_ALL_RECEIVED : _LINK_TIMER_PARTLY);
        mHost.RecordDownload(connection, bytes);
    }
    if (target != _null && bytes > 0)
        AcceptChunkData(*target, data, offset, bytes, connection);
    if (link->mRequestedBytes <= BTPeerLink::_MORE_REQUESTS_BELOW)
        mTasks.RequestChunks(connection);
}

BTTask* BTPieceDelivery::GetRunningDownload(_dword id)
{
    BTTask* task = mTasks.GetTask(id);
    return task != _null && task->mSize != BTTask::_SIZE_UNKNOWN && !task->Finished() ? task : _null;
}

// A piece of a running download that no chunk awaits from this link is
// refused: nobody asked for it, or its chunk no longer waits for it.
_bool BTPieceDelivery::RefuseUnaskedPiece(_dword length, const BTTask& task, _dword offset, _dword connection)
{
    if (mTasks.AwaitsPiece(task, connection, offset))
        return _false;
    mRefusedBytes += length;
    return _true;
}

// The first piece makes the file's stream; a task whose stream cannot be
// made waits and starts again later.
void BTPieceDelivery::AcceptChunkData(BTTask& task, const _byte* data, _dword offset, _dword length,
                                      _dword connection)
{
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
