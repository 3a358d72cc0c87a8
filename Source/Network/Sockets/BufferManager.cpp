/*
 * Hands out memory blocks made of a header and data, and operation records that take over one
 * reference to the block they carry. Allocation tries a free list first and then the heap; the
 * last release goes the other way, back to the list unless it is full or the block is too large.
 * The three totals cover only what is in use, so they rise in the Alloc methods and fall in the
 * Release methods. Nothing here takes a lock, so the caller must hold one across each call.
 */
#include "Source/Network/Sockets/BufferManager.h"

#include "Source/Common/Diagnostics/Trace.h"

#include <new>

namespace Tessik
{

namespace
{

const _word _FAMILY_IPV4 = 2;   // AF_INET
const int _ADDRESS_LENGTH = 16; // sizeof( sockaddr_in )

}

BufferManager::BufferManager(NetworkStatistic& statistic)
    : mTotalBufferSize(0), mTotalBufferNumber(0), mTotalOperationNumber(0), mNetworkStatistic(statistic)
{
}

BufferManager::~BufferManager()
{
    while (mFreeBuffers.Number() > 0)
    {
        BufferCheck* linknode = mFreeBuffers.GetHead();
        mFreeBuffers.Remove(linknode);
        Memory::FreeData(linknode);
    }
    while (mFreeOperations.Number() > 0)
        Memory::Free(TakeNode());
}

// data must be an address that AllocBuffer returned, since the step back is blind: for data at
// 0x1018 the header is taken to be at 0x1000.
BufferCheck* BufferManager::HeaderOf(const void* data)
{
    return reinterpret_cast<BufferCheck*>(const_cast<_byte*>(static_cast<const _byte*>(data)) - sizeof(BufferCheck));
}

_bool BufferManager::IsLiveBuffer(const BufferCheck* linknode)
{
    TESSIK_ASSERT( linknode->mElement.mFlag == _BUFFER_FLAG );
    TESSIK_ASSERT( linknode->mElement.mRefCount > 0 );
    return linknode->mElement.mFlag == _BUFFER_FLAG && linknode->mElement.mRefCount > 0;
}

void* BufferManager::AllocBuffer(_dword bytes)
{
    BufferCheck* linknode = TakeFreeBuffer(bytes);
    if (linknode == _null)
        linknode = NewBuffer(bytes);
    if (linknode == _null)
        return _null;
    linknode->mElement.mRefCount = 1;
    mTotalBufferNumber++;
    mTotalBufferSize += linknode->mElement.mSize;
    return linknode->mElement.mData;
}

BufferCheck* BufferManager::TakeFreeBuffer(_dword bytes)
{
    // Only the head is tried, which is enough: NewBuffer makes no buffer below 1280 bytes and
    // KeepOrFree keeps none above, so each listed buffer holds exactly 1280. A request for 1281
    // therefore goes to NewBuffer.
    BufferCheck* linknode = mFreeBuffers.GetHead();
    if (linknode == _null || linknode->mElement.mSize < bytes)
        return _null;
    const BufferInfo& buffer = linknode->mElement;
    TESSIK_ASSERT( buffer.mFlag == _BUFFER_FLAG );
    TESSIK_ASSERT( buffer.mRefCount == 0 );
    mFreeBuffers.Remove(linknode);
    return linknode;
}

BufferCheck* BufferManager::NewBuffer(_dword bytes)
{
    const _dword size = bytes > _MAX_PACKET_SIZE ? bytes : (_dword) _MAX_PACKET_SIZE;
    // Guards the sum below against wrapping: 0xFFFFFFF0 + 24 would become 8, and the header alone
    // would overrun the block.
    if (size > 0xFFFFFFFF - sizeof(BufferCheck))
    {
        Trace::PrintError(L"Out of memory\r\n");
        return _null;
    }
    void* block = Memory::AllocateData(size + sizeof(BufferCheck));
    if (block == _null)
        return _null;
    BufferCheck* linknode = new (block) BufferCheck();
    linknode->mElement.mFlag = _BUFFER_FLAG;
    linknode->mElement.mData = linknode + 1;
    linknode->mElement.mSize = size;
    return linknode;
}

void BufferManager::AddRefBuffer(void* data)
{
    BufferCheck* linknode = HeaderOf(data);
    if (IsLiveBuffer(linknode))
        linknode->mElement.mRefCount++;
}

void BufferManager::ReleaseBuffer(void* data)
{
    BufferCheck* linknode = HeaderOf(data);
    TESSIK_ASSERT( linknode->mElement.mFlag == _BUFFER_FLAG );
    if (linknode->mElement.mFlag != _BUFFER_FLAG || linknode->mElement.mRefCount == 0)
        return;
    if (--linknode->mElement.mRefCount > 0)
        return;
    TESSIK_ASSERT( mTotalBufferNumber > 0 );
    TESSIK_ASSERT( mTotalBufferSize >= linknode->mElement.mSize );
    mTotalBufferNumber--;
    mTotalBufferSize -= linknode->mElement.mSize;
    // Comes last because it may free the header, whose size the totals still need.
    KeepOrFree(linknode);
}

void BufferManager::KeepOrFree(BufferCheck* linknode)
{
    if (linknode->mElement.mSize <= _MAX_PACKET_SIZE && mFreeBuffers.Number() < _MAX_FREE_NUMBER)
        mFreeBuffers.InsertHead(linknode);
    else
        Memory::FreeData(linknode);
}

// The result may hold stale bytes, so AllocOperation clears it before use. The cast from link to
// node relies on mLink being the first member.
OperationNode* BufferManager::TakeNode()
{
    Link<_dword>::Node* link = mFreeOperations.GetHead();
    if (link == _null)
        return static_cast<OperationNode*>(Memory::Allocate(sizeof(OperationNode)));
    mFreeOperations.Remove(link);
    return reinterpret_cast<OperationNode*>(link);
}

// Takes over the caller's reference to data instead of adding one; when the result is null the
// caller still has it and must release it.
NetworkOperation* BufferManager::AllocOperation(void* data, _dword length)
{
    OperationNode* node = TakeNode();
    if (node == _null)
        return _null;
    Memory::MemSet(node, 0, sizeof(OperationNode));
    NetworkOperation* operation = &node->mOperation;
    operation->mData = data;
    operation->mLength = length;
    operation->mAddressLength = _ADDRESS_LENGTH;
    operation->mAddress.mFamily = _FAMILY_IPV4;
    mTotalOperationNumber++;
    return operation;
}

NetworkOperation* BufferManager::AllocReceiveOperation()
{
    void* data = AllocBuffer(_MAX_PACKET_SIZE);
    if (data == _null)
        return _null;
    NetworkOperation* operation = AllocOperation(data, _MAX_PACKET_SIZE);
    if (operation == _null)
        ReleaseBuffer(data);
    return operation;
}

NetworkOperation* BufferManager::AllocGatherOperation(const Piece* pieces, _dword number, _bool copy)
{
    TESSIK_ASSERT( number > 0 && number <= _MAX_GATHER_PIECES );
    if (number == 0 || number > _MAX_GATHER_PIECES)
        return _null;
    if (!copy && number == 1)
    {
        void* data = const_cast<void*>(pieces[0].mData);
        // This reference belongs to the record, so the caller may drop its own while the send is
        // pending; it is taken back when no record can be had.
        AddRefBuffer(data);
        NetworkOperation* operation = AllocOperation(data, pieces[0].mLength);
        if (operation == _null)
            ReleaseBuffer(data);
        return operation;
    }
    _dword total = 0;
    for (_dword i = 0; i < number; i++)
        total += pieces[i].mLength;
    _byte* data = static_cast<_byte*>(AllocBuffer(total));
    if (data == _null)
        return _null;
    NetworkOperation* operation = AllocOperation(data, total);
    if (operation == _null)
    {
        ReleaseBuffer(data);
        return _null;
    }
    // The comma advances offset by the current piece before i moves on: lengths 100, 20 and 30
    // land at 0, 100 and 120 of the 150 bytes.
    for (_dword i = 0, offset = 0; i < number; offset += pieces[i].mLength, i++)
        Memory::MemCpy(data + offset, pieces[i].mData, pieces[i].mLength);
    return operation;
}

void BufferManager::ReleaseOperation(NetworkOperation*& operation)
{
    if (operation == _null)
        return;
    mNetworkStatistic.CountOperationFinished(operation->mType);
    if (operation->mData != _null)
        ReleaseBuffer(operation->mData);
    // The caller's pointer aims at mOperation, 12 bytes into the node, while the free list and the
    // heap both need the node's start.
    OperationNode* node = reinterpret_cast<OperationNode*>(reinterpret_cast<_byte*>(operation) - offsetof(OperationNode, mOperation));
    if (mFreeOperations.Number() < _MAX_FREE_NUMBER)
        mFreeOperations.InsertHead(&node->mLink);
    else
        Memory::Free(node);
    operation = _null;
    TESSIK_ASSERT( mTotalOperationNumber > 0 );
    if (mTotalOperationNumber > 0)
        mTotalOperationNumber--;
}

}
