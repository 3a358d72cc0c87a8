/*
 * Queues send records first in, first out and joins a run of them into one buffer. Hold appends,
 * CountFront measures how many from the front go together, and TakeSend copies their bytes into
 * one record for its caller. The byte total follows the queue at each step.
 */
#include "Source/Network/Connections/TCPSendGather.h"

#include "Source/Common/Memory/Memory.h"

namespace Tessik
{

TCPSendGather::TCPSendGather(BufferManager& buffers) : mBufferManager(buffers), mHeld(64, 64), mHeldBytes(0)
{
}

TCPSendGather::~TCPSendGather()
{
    ReleaseAll();
}

void TCPSendGather::Hold(NetworkOperation* operation)
{
    mHeld.Enqueue(operation);
    mHeldBytes += operation->mLength;
}

_dword TCPSendGather::CountFront(_dword& bytes)
{
    _dword number = 0;
    bytes = 0;
    for (_dword slot = mHeld.FrontIndex(); slot != mHeld.RearIndex(); slot = mHeld.NextIndex(slot))
    {
        const _dword length = mHeld.At(slot)->mLength;
        // With 40000, 20000 and 10000 bytes held, the first two go (60000), as the third would
        // make 70000, past 65536.
        if (number > 0 && bytes + length > _MAX_GATHER_BYTES)
            break;
        bytes += length;
        number++;
    }
    return number;
}

NetworkOperation* TCPSendGather::TakeSend()
{
    if (IsEmpty())
        return _null;
    _dword bytes = 0;
    const _dword number = CountFront(bytes);
    NetworkOperation* gathered = mHeld.Front();
    if (number > 1)
    {
        // Both allocations precede the first dequeue, so a failure leaves queue and byte count
        // intact.
        void* data = mBufferManager.AllocBuffer(bytes);
        gathered = data != _null ? mBufferManager.AllocOperation(data, bytes) : _null;
        if (gathered == _null)
        {
            if (data != _null)
                mBufferManager.ReleaseBuffer(data);
            return _null;
        }
    }
    _byte* target = static_cast<_byte*>(gathered->mData);
    for (_dword i = 0; i < number; i++)
    {
        NetworkOperation* operation = mHeld.Front();
        mHeld.Dequeue();
        mHeldBytes -= operation->mLength;
        // A lone record passes to the caller uncopied, so it must not be released here.
        if (operation == gathered)
            continue;
        Memory::MemCpy(target, operation->mData, operation->mLength);
        target += operation->mLength;
        mBufferManager.ReleaseOperation(operation);
    }
    return gathered;
}

void TCPSendGather::ReleaseAll()
{
    while (!IsEmpty())
    {
        NetworkOperation* operation = mHeld.Front();
        mHeld.Dequeue();
        mBufferManager.ReleaseOperation(operation);
    }
    mHeldBytes = 0;
}

}
