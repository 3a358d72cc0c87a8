/*
 * Each held piece owns a network buffer that goes back once: through Release after TakeOldest, or
 * through ReleaseAll while it is still queued.
 */
#include "Source/Network/BT/Tasks/BTHeldPieces.h"

#include "Source/Network/Sockets/BufferManager.h"

#include <string.h>

namespace Tessik
{

BTHeldPieces::BTHeldPieces(BufferManager& buffers) : mBuffers(buffers), mPieces(20, 10)
{
}

void BTHeldPieces::Hold(_dword connection, const _byte* data, _dword length)
{
    _byte* copy = static_cast<_byte*>(mBuffers.AllocBuffer(length));
    if (copy == _null)
        return;
    memcpy(copy, data, length);
    const Piece piece = { connection, copy, length };
    mPieces.Enqueue(piece);
}

_bool BTHeldPieces::TakeOldest(Piece& piece)
{
    if (mPieces.Number() == 0)
        return _false;
    // The caller now owns the buffer; the queue's entry was only a pointer to it.
    piece = mPieces.Front();
    mPieces.Dequeue();
    return _true;
}

void BTHeldPieces::Release(const Piece& piece)
{
    mBuffers.ReleaseBuffer(piece.mData);
}

void BTHeldPieces::ReleaseAll()
{
    while (mPieces.Number() > 0)
    {
        // The buffer goes back before Dequeue, which drops the entry holding its pointer.
        mBuffers.ReleaseBuffer(mPieces.Front().mData);
        mPieces.Dequeue();
    }
}

}
