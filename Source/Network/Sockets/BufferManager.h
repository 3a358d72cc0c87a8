// Tessik::BufferManager: the network's pooled, reference-counted buffers and
// pooled operation records. A buffer's data sits right behind a 24-byte header
// (Tessik::BufferCheck) whose magic word catches foreign pointers and double
// releases; buffers come from the engine's data heap, apart from the records
// made while their bytes are in transit. Every operation runs under the
// network manager's lock.
#pragma once

#include "Common/Link.h"
#include "Common/TessikTypes.h"
#include "Source/Common/Memory/Memory.h"
#include "Source/Network/Sockets/NetworkOperation.h"
#include "Source/Network/Statistics/NetworkStatistic.h"

namespace Tessik
{

// The fields of a buffer header; the free-list links follow them.
struct BufferInfo
{
    _dword mFlag;      // _BUFFER_FLAG ("NTBF")
    void* mData;       // the data right behind the header
    _dword mSize;      // capacity in bytes
    _dword mRefCount;  // owners; 0 while on the free list
};

// The 24-byte header in front of every network buffer.
typedef Link<BufferInfo>::Node BufferCheck;

static_assert(sizeof(BufferCheck) == 24, "a buffer header is 24 bytes");

class BufferManager
{
public:
    static constexpr _dword _BUFFER_FLAG = Memory::_BUFFER_FLAG;

    enum
    {
        _MAX_PACKET_SIZE  = 1280,  // capacity of a receive buffer, and the largest kept
        _MAX_FREE_NUMBER  = 2048,  // buffers and operation nodes kept for reuse, each
        _MAX_GATHER_PIECES = 4,
    };

    // One piece of data to gather into a send.
    struct Piece
    {
        const void* mData;
        _dword mLength;
    };

    // Empty free lists; finished operations are counted in statistic.
    explicit BufferManager(NetworkStatistic& statistic);
    // Frees every buffer and node on the free lists.
    ~BufferManager();

    BufferManager(const BufferManager&) = delete;
    BufferManager& operator=(const BufferManager&) = delete;

    // A buffer of at least bytes (never below 1280) with one reference: the
    // head of the free list when it is large enough, else a new one. Returns its
    // data address, null when out of memory.
    void* AllocBuffer(_dword bytes);
    // Adds one owner to a live buffer; a bad header is reported, left as it is.
    void AddRefBuffer(void* data);
    // Drops one owner; the last release keeps the buffer for reuse when it is at
    // most 1280 bytes and fewer than 2048 are kept, else frees it. A count of 0
    // or a bad header (reported) leaves the buffer untouched.
    void ReleaseBuffer(void* data);

    // A zeroed record over data and length (address length 16, family IPv4);
    // null when out of memory.
    NetworkOperation* AllocOperation(void* data, _dword length);
    // A record over a new buffer of the maximal packet size.
    NetworkOperation* AllocReceiveOperation();
    // A record for sending the pieces: over the single piece itself when copy
    // is 0 (it must be a pooled buffer's data, which gains a reference for the
    // record), else over a new buffer holding them in order. At most 4 pieces.
    NetworkOperation* AllocGatherOperation(const Piece* pieces, _dword number, _bool copy);
    // Counts the operation as finished, releases its buffer, keeps or frees the
    // node and clears the caller's pointer. Null is ignored.
    void ReleaseOperation(NetworkOperation*& operation);

    _dword GetMaxPacketSize() const { return _MAX_PACKET_SIZE; }
    // Bytes and number of the buffers in use, and the records in use.
    _dword GetTotalBufferSize() const { return mTotalBufferSize; }
    _dword GetTotalBufferNumber() const { return mTotalBufferNumber; }
    _dword GetTotalOperationNumber() const { return mTotalOperationNumber; }
    // Buffers and nodes kept on the free lists.
    _dword GetFreeBufferNumber() const { return mFreeBuffers.Number(); }
    _dword GetFreeOperationNumber() const { return mFreeOperations.Number(); }

    // The header in front of a buffer's data.
    static BufferCheck* HeaderOf(const void* data);
    // 1 when the header carries the magic word and at least one owner; reports
    // a header that does not.
    static _bool IsLiveBuffer(const BufferCheck* linknode);

private:
    BufferCheck* TakeFreeBuffer(_dword bytes);
    BufferCheck* NewBuffer(_dword bytes);
    void KeepOrFree(BufferCheck* linknode);
    OperationNode* TakeNode();

    Link<BufferInfo> mFreeBuffers;
    Link<_dword> mFreeOperations;
    _dword mTotalBufferSize;
    _dword mTotalBufferNumber;
    _dword mTotalOperationNumber;
    NetworkStatistic& mNetworkStatistic;
};

}
