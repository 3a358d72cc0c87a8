/*
 * Collects a body in heap blocks that the object owns, then replays them into a stream. ReadBlock
 * adds a block only when bytes arrived, so an end or a failure leaves the list and mSize as they
 * were.
 */
#include "Source/Network/HTTP/HTTPBody.h"
#include "Source/Network/HTTP/HTTPConnection.h"
#include "Source/Storage/Faces/IDataStream.h"

namespace Tessik
{

HTTPBody::~HTTPBody()
{
    for (_dword index = 0; index < mBlocks.Number(); index++)
        delete mBlocks[index];
}

int HTTPBody::ReadBlock(HTTPConnection& connection)
{
    Block* block = new Block;
    block->mUsed = 0;
    const _bool read = connection.Read(block->mData, _BLOCK_BYTES, block->mUsed);
    if (!read || block->mUsed == 0)
    {
        delete block;
        return read ? 0 : _READ_FAILED;
    }
    mBlocks.Append(block);
    mSize += block->mUsed;
    return (int) block->mUsed;
}

_bool HTTPBody::WriteTo(IDataStream* stream) const
{
    // Blocks may be partly filled, so offsets follow mUsed: blocks of 100 and 4096 bytes go to 0
    // and 100.
    _dword offset = 0;
    for (_dword index = 0; index < mBlocks.Number(); index++)
    {
        const Block* block = mBlocks[index];
        if (!stream->WriteAt(block->mData, block->mUsed, offset))
            return _false;
        offset += block->mUsed;
    }
    return _true;
}

}
