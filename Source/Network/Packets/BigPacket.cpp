/*
 * Rebuilds a large payload from its parts in one pooled buffer. Start allocates the buffer and
 * stores the first piece, Add appends the rest in the order of the calls, and Unpack may swap the
 * finished content for its unpacked form. The index never exceeds the size, and the content is
 * complete when they are equal.
 */
#include "Source/Network/Packets/BigPacket.h"

#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Common/Files/Compression.h"
#include "Source/Common/Memory/Memory.h"

#include <zlib.h>

namespace Tessik
{

BigPacketAssembler::BigPacketAssembler(BufferManager& buffers)
    : mBufferManager(buffers), mIncompleteBuffer(_null), mIncompleteIndex(0), mIncompleteSize(0), mDivisionNumber(0)
{
}

BigPacketAssembler::~BigPacketAssembler()
{
    Clear();
}

void BigPacketAssembler::Clear()
{
    if (mIncompleteBuffer != _null)
        mBufferManager.ReleaseBuffer(mIncompleteBuffer);
    mIncompleteBuffer = _null;
    mIncompleteIndex = 0;
    mIncompleteSize = 0;
    mDivisionNumber = 0;
}

_bool BigPacketAssembler::Start(const _byte* body, _dword length, _dword maximum)
{
    // Comes before the checks, so a refused first part also ends the big packet in progress.
    Clear();
    if (length < sizeof(BigPacketHeader))
        return _false;
    const BigPacketHeader& header = *reinterpret_cast<const BigPacketHeader*>(body);
    const _dword content = length - sizeof(BigPacketHeader);
    if (header.mTotalSize == 0 || header.mTotalSize < content)
        return _false;
    // Tested before the allocation, so the peer's announced size cannot claim more than the limit.
    if (header.mTotalSize > maximum)
    {
        Trace::PrintError(L"[NK] Big packet of %u bytes refused (limit %u)\r\n", header.mTotalSize, maximum);
        return _false;
    }
    mIncompleteBuffer = static_cast<_byte*>(mBufferManager.AllocBuffer(header.mTotalSize));
    if (mIncompleteBuffer == _null)
        return _false;
    mIncompleteSize = header.mTotalSize;
    mDivisionNumber = header.mDivisionNumber;
    return Add(body + sizeof(BigPacketHeader), content);
}

_bool BigPacketAssembler::Add(const _byte* data, _dword length)
{
    // Compared with the space left because a sum could wrap: at index 900 of 1000, a length of
    // 0xFFFFFFF0 would add up to 884 and seem to fit.
    if (mIncompleteBuffer == _null || length > mIncompleteSize - mIncompleteIndex)
        return _false;
    TESSIK_ASSERT( mIncompleteIndex + length <= mIncompleteSize );
    Memory::MemCpy(mIncompleteBuffer + mIncompleteIndex, data, length);
    mIncompleteIndex += length;
    return _true;
}

_bool BigPacketAssembler::Unpack(_dword maximum)
{
    // Incomplete content also returns 1 and is left as it is, so success alone does not mean that
    // the content is complete.
    if (!IsComplete() || !Compression::IsCompressed(mIncompleteBuffer, mIncompleteSize))
        return _true;
    _dword stored = 0;
    Memory::MemCpy(&stored, mIncompleteBuffer + Compression::_SIGNATURE_SIZE, sizeof(stored));
    if (stored == 0 || stored > maximum)
    {
        Trace::PrintError(L"[NK] Compressed content of %u bytes refused (limit %u)\r\n", stored, maximum);
        return _false;
    }
    _byte* unpacked = static_cast<_byte*>(mBufferManager.AllocBuffer(stored));
    if (unpacked == _null)
        return _false;
    uLongf produced = stored;
    const int result = uncompress(unpacked, &produced, mIncompleteBuffer + Compression::_HEADER_SIZE,
                                  mIncompleteSize - Compression::_HEADER_SIZE);
    // A stream that ends early can still return Z_OK, so the produced size is compared too. On
    // failure the packed content stays in place.
    if (result != Z_OK || produced != stored)
    {
        mBufferManager.ReleaseBuffer(unpacked);
        return _false;
    }
    mBufferManager.ReleaseBuffer(mIncompleteBuffer);
    mIncompleteBuffer = unpacked;
    // Index and size change together, which keeps IsComplete true for the unpacked content.
    mIncompleteIndex = stored;
    mIncompleteSize = stored;
    return _true;
}

}
