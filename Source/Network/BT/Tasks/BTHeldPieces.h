// Tessik::BTHeldPieces: the file data pieces that a BT session holds back
// while its download budget is spent, oldest first. Each is a copy in a
// network buffer of its own: the buffer a piece arrived in may be filled with
// later data before the piece's turn comes. Under the network manager's lock.
#pragma once

#include "Common/Queue.h"
#include "Common/TessikTypes.h"

namespace Tessik
{

class BufferManager;

class BTHeldPieces
{
public:
    // A held piece: the link it came on and its bytes (the message as it
    // arrived) in a network buffer.
    struct Piece
    {
        _dword mConnection;
        _byte* mData;
        _dword mLength;
    };

    explicit BTHeldPieces(BufferManager& buffers);

    _dword Number() const { return mPieces.Number(); }
    // Keeps a copy of the length bytes at data; nothing when the network has
    // no buffer for it.
    void Hold(_dword connection, const _byte* data, _dword length);
    // Takes the oldest piece out; its buffer goes back with Release. 0 when
    // none is held.
    _bool TakeOldest(Piece& piece);
    void Release(const Piece& piece);
    // Gives every held piece's buffer back.
    void ReleaseAll();

private:
    BTHeldPieces(const BTHeldPieces&) = delete;
    BTHeldPieces& operator=(const BTHeldPieces&) = delete;

    BufferManager& mBuffers;
    Queue<Piece> mPieces;
};

}
