// Tessik::BTPieceDelivery: the file data that reaches the downloads of a BT
// session: the pieces that the download budget holds back (oldest first), the
// delivery of each piece to its task with the bookkeeping of what its link
// was asked for (a piece taken, refused or dropped settles what it answers),
// and the bytes that no task took. It works through the
// session's piece host and hands accepted pieces to the task manager. Runs
// under the network manager's lock.
#pragma once

#include "Common/TessikTypes.h"
#include "Source/Network/BT/Tasks/BTHeldPieces.h"

namespace Tessik
{

class BTTaskManager;
class BufferManager;
class IBTPieceHost;
struct BTTask;

namespace BTMessageParser
{
struct FileDataAck;
}

class BTPieceDelivery
{
public:
    enum
    {
        _LINK_TIMER_ALL_RECEIVED = 60000,
        _LINK_TIMER_PARTLY = 30000,
    };

    // Pieces for the tasks of tasks, held in buffers of buffers; all three
    // outlive the delivery.
    BTPieceDelivery(IBTPieceHost& host, BTTaskManager& tasks, BufferManager& buffers);

    // A file data piece (message 34) on the link of connection: delivered at
    // once, or held while the budget of this second is spent or earlier
    // pieces wait; a budget of 0 drops it.
    void OnFileDataAck(_dword connection, const void* data, _dword length);
    // Delivers held pieces in their order while the budget leaves room; a
    // piece whose link went is dropped. Every update.
    void DeliverHeldData();
    // Gives every held piece's buffer back (the session ends).
    void ReleaseHeld() { mHeldPieces.ReleaseAll(); }

    // Held file data pieces waiting for the download budget.
    _dword GetHeldNumber() const { return mHeldPieces.Number(); }
    // Bytes of file data that no task took.
    _dword GetRefusedBytes() const { return mRefusedBytes; }

private:
    BTPieceDelivery(const BTPieceDelivery&) = delete;
    BTPieceDelivery& operator=(const BTPieceDelivery&) = delete;

    _bool NextPieceWaits();
    void DeliverPiece(_dword connection, const BTMessageParser::FileDataAck& message);
    void DeliverFileData(_dword length, _dword task, _dword offset, const _byte* data, _dword connection);
    void SettleDroppedPiece(_dword connection, const BTMessageParser::FileDataAck& message);
    BTTask* GetRunningDownload(_dword id);
    _bool RefuseUnaskedPiece(_dword length, const BTTask& task, _dword offset, _dword connection);
    void AcceptChunkData(BTTask& task, const _byte* data, _dword offset, _dword length, _dword connection);

    IBTPieceHost& mHost;
    BTTaskManager& mTasks;
    BTHeldPieces mHeldPieces;
    _dword mRefusedBytes;
};

}
