// QLFC::Utils::LSHash<T>: a chained hash table whose nodes come from a pool
// allocated in blocks: the first block at construction, a further block
// (1000 nodes unless told otherwise) whenever every node is in use. Elements
// are stored under a 32-bit key; each bucket chain is kept in ascending key
// order (a new node goes behind the nodes of equal or smaller key), and every
// node is also on one list in insertion order. T must be trivially copyable
// (the lobby tables hold pointers and plain records). Not thread-safe: the
// owner's lock guards it.
#pragma once

#include "Common/Link.h"
#include "Common/NodeIterator.h"
#include "Common/TessikTypes.h"
#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Common/Memory/Memory.h"

#include <new>
#include <type_traits>

namespace QLFC
{
namespace Utils
{

enum
{
    // Nodes added by each further allocation unless the owner chooses.
    LSHASH_GROW_NODES = 1000,
};

template <typename T>
class LSHash
{
    static_assert(std::is_trivially_copyable<T>::value, "LSHash holds plain elements");

public:
    // {element, list previous, list next, key, chain next}.
    struct Node : public Tessik::Link<T>::Node
    {
        _dword mKey;
        Node* mChainNext;
    };

    // An element in insertion order; Valid() means non-null.
    class Iterator : public Tessik::NodeIterator<Node, T>
    {
    public:
        using Tessik::NodeIterator<Node, T>::NodeIterator;

        _dword Key() const { return this->mNode->mKey; }
        // Moves to the element inserted next (invalid after the last).
        Iterator& operator++()
        {
            this->mNode = static_cast<Node*>(this->mNode->mNext);
            return *this;
        }
    };

    // A table of buckets chains (a zero count is taken as 1) with a first block
    // of initialNodes nodes and further blocks of growNodes.
    LSHash(_dword initialNodes, _dword buckets, _dword growNodes = LSHASH_GROW_NODES)
        : mBuckets(_null), mBucketNumber(buckets > 0 ? buckets : 1), mGrowNodes(growNodes), mCapacity(0),
          mAvailableNodes(_null)
    {
        if (mBucketNumber <= LSHASH_MAX_BUCKETS)
            mBuckets = static_cast<Node**>(Tessik::Memory::Allocate(mBucketNumber * sizeof(Node*)));
        if (mBuckets != _null)
            ClearBuckets();
        AllocateNodes(initialNodes);
    }
    ~LSHash()
    {
        FreeBlocks();
        Tessik::Memory::Free(mBuckets);
    }

    LSHash(const LSHash&) = delete;
    LSHash& operator=(const LSHash&) = delete;

    // Elements in the table, and the nodes allocated so far.
    _dword Number() const { return mList.Number(); }
    _dword Capacity() const { return mCapacity; }
    // The element inserted first (invalid when empty).
    Iterator GetHead() const { return Iterator(static_cast<Node*>(mList.GetHead())); }

    // Adds element under key and returns its position; invalid, with nothing
    // changed, when no node can be had (asserting "nodeNum > 0" when the table
    // grows by nothing, "_null != mAvailableNodes" when memory ran out).
    Iterator Insert(_dword key, const T& element)
    {
        if (mBuckets == _null || !TakeNodeAvailable())
            return Iterator();
        Node* node = mAvailableNodes;
        mAvailableNodes = node->mChainNext;
        node->mElement = element;
        node->mKey = key;
        LinkChain(node);
        mList.InsertTail(node);
        return Iterator(node);
    }

    // The first element under key for which match(element) is true, or an
    // invalid iterator. The chain is walked while its keys are smaller.
    template <typename Match>
    Iterator Find(_dword key, const Match& match) const
    {
        if (mBuckets == _null)
            return Iterator();
        for (Node* node = mBuckets[key % mBucketNumber]; node != _null && node->mKey <= key; node = node->mChainNext)
        {
            if (node->mKey == key && match(node->mElement))
                return Iterator(node);
        }
        return Iterator();
    }

    // The first element under key, or an invalid iterator.
    Iterator Find(_dword key) const
    {
        return Find(key, [](const T&) { return true; });
    }

    // Unlinks the element at iterator, returns its node to the pool and nulls
    // the iterator.
    void Remove(Iterator& iterator)
    {
        Node* node = iterator.mNode;
        if (node == _null)
            return;
        UnlinkChain(node);
        mList.Remove(node);
        node->mChainNext = mAvailableNodes;
        mAvailableNodes = node;
        iterator.mNode = _null;
    }

    // Returns every node to the pool; the blocks stay allocated.
    void Clear()
    {
        for (Iterator iterator = GetHead(); iterator.Valid();)
        {
            Iterator next = iterator;
            ++next;
            Remove(iterator);
            iterator = next;
        }
    }

private:
    static constexpr _dword LSHASH_MAX_BUCKETS = 0x3FFFFFFF / sizeof(Node*);

    typedef typename LSHash<T>::Node TableNode;

    // A block of nodes behind the link that chains the blocks.
    struct Block : public Tessik::Link<_dword>::Node
    {
        TableNode* Nodes() { return reinterpret_cast<TableNode*>(this + 1); }
    };

    // 1 when a node is free, after growing the pool by a block if none was.
    _bool TakeNodeAvailable()
    {
        if (mAvailableNodes == _null)
        {
            const _dword nodeNum = mGrowNodes;
            TESSIK_ASSERT( nodeNum > 0 );
            AllocateNodes(nodeNum);
            TESSIK_ASSERT( _null != mAvailableNodes );
        }
        return mAvailableNodes != _null;
    }

    // Adds a block of count nodes to the free list; nothing when count is 0,
    // too large or memory runs out.
    void AllocateNodes(_dword count)
    {
        if (count == 0 || count > (0xFFFFFFFF - sizeof(Block)) / sizeof(Node))
            return;
        void* memory = Tessik::Memory::Allocate(sizeof(Block) + count * sizeof(Node));
        if (memory == _null)
            return;
        Block* block = new (memory) Block();
        mBlocks.InsertTail(block);
        Node* nodes = block->Nodes();
        for (_dword i = 0; i < count; i++)
        {
            new (&nodes[i]) Node();
            nodes[i].mChainNext = mAvailableNodes;
            mAvailableNodes = &nodes[i];
        }
        mCapacity += count;
    }

    void FreeBlocks()
    {
        for (typename Tessik::Link<_dword>::Node* block = mBlocks.GetHead(); block != _null;)
        {
            typename Tessik::Link<_dword>::Node* next = block->mNext;
            Tessik::Memory::Free(block);
            block = next;
        }
        mBlocks.Reset();
    }

    void ClearBuckets()
    {
        for (_dword i = 0; i < mBucketNumber; i++)
            mBuckets[i] = _null;
    }

    // Links node behind the last node of its chain whose key is not greater.
    void LinkChain(Node* node)
    {
        Node** link = &mBuckets[node->mKey % mBucketNumber];
        while (*link != _null && (*link)->mKey <= node->mKey)
            link = &(*link)->mChainNext;
        node->mChainNext = *link;
        *link = node;
    }

    void UnlinkChain(Node* node)
    {
        Node** link = &mBuckets[node->mKey % mBucketNumber];
        while (*link != _null && *link != node)
            link = &(*link)->mChainNext;
        if (*link == node)
            *link = node->mChainNext;
    }

    Tessik::Link<T> mList;
    Node** mBuckets;
    _dword mBucketNumber;
    _dword mGrowNodes;
    _dword mCapacity;
    Tessik::Link<_dword> mBlocks;
    Node* mAvailableNodes;
};

}
}
