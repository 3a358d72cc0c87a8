// Tessik::TCPSendGather: the packets a TCP connection holds while its sends
// are in flight, and the one send that carries several of them in order: a
// stream needs no packet boundaries, so the packets queued behind a busy link
// leave in one system call instead of one each. Runs under the network lock.
#pragma once

#include "Common/Queue.h"
#include "Common/TessikTypes.h"
#include "Source/Network/Sockets/BufferManager.h"
#include "Source/Network/Sockets/NetworkOperation.h"

namespace Tessik
{

class TCPSendGather
{
public:
    enum
    {
        // Bytes one gathered send carries at most (a single larger packet
        // goes alone).
        _MAX_GATHER_BYTES = 64 * 1024,
    };

    explicit TCPSendGather(BufferManager& buffers);
    // Releases every held record.
    ~TCPSendGather();

    TCPSendGather(const TCPSendGather&) = delete;
    TCPSendGather& operator=(const TCPSendGather&) = delete;

    // Holds the record of one whole packet behind the others; it becomes the
    // gather's.
    void Hold(NetworkOperation* operation);
    // The next send of held packets, in order: the front record itself when it
    // is alone or nothing more fits beside it, else a record over a new buffer
    // holding as many front packets as fit in _MAX_GATHER_BYTES (their records
    // are released). Null when nothing is held, or when out of memory (then
    // nothing was taken).
    NetworkOperation* TakeSend();
    // Releases every held record.
    void ReleaseAll();

    _bool IsEmpty() const { return mHeld.Number() == 0; }
    _dword GetHeldNumber() const { return mHeld.Number(); }
    _dword GetHeldBytes() const { return mHeldBytes; }

private:
    // How many front records fit in one gathered send, and their bytes.
    _dword CountFront(_dword& bytes);

    BufferManager& mBufferManager;
    Queue<NetworkOperation*> mHeld;
    _dword mHeldBytes;
};

}
