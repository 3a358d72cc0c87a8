// Tessik::Pool: a fixed number of slots addressed by index; the slot index is
// the element's handle. Used slots are chained in insertion order. Add hands out
// free slots in rotation from the slot after the last one given, so a freed
// slot is not reused until the rotation comes round to it again (ids that rotate
// stay unique for a long time). Not thread-safe; the owner's lock guards it.
#pragma once

#include "Common/Assert.h"
#include "Common/Link.h"
#include "Common/NodeIterator.h"
#include "Common/Placeholder.h"
#include "Common/TessikTypes.h"

#include <new>

namespace Tessik
{

template <typename T>
class Pool
{
public:
    // The result of Add on a full pool.
    static constexpr _dword _INDEX_NONE = 0xFFFFFFFF;

    // {element, previous, next, mIndex}: mIndex is -1 for a free slot, else the
    // slot's own index.
    struct Node : public Link<T>::Node
    {
        int mIndex;

        Node() : mIndex(-1) {}
    };

    // A used slot, walked in insertion order.
    class Iterator : public NodeIterator<Node, T>
    {
    public:
        using NodeIterator<Node, T>::NodeIterator;

        _dword Index() const { return (_dword) this->mNode->mIndex; }
        // Moves to the slot used next after this one (invalid after the last).
        Iterator& operator++()
        {
            this->mNode = static_cast<Node*>(this->mNode->mNext);
            return *this;
        }
    };

    // A pool of size slots, made on first use. Asserts "size > 0".
    explicit Pool(_dword size) : mNodes(_null), mSize(size), mNextFree(0) { TESSIK_ASSERT( size > 0 ); }
    ~Pool() { delete[] mNodes; }

    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;

    // Used slots, and the fixed slot count.
    _dword Number() const { return mUsed.Number(); }
    _dword Size() const { return mSize; }
    // The used slot added first (invalid when empty).
    Iterator GetHead() const { return Iterator(static_cast<Node*>(mUsed.GetHead())); }

    // Copies element into the next free slot in rotation and returns the slot
    // index, or _INDEX_NONE (-1) with nothing changed when every slot is used.
    _dword Add(const T& element)
    {
        if (mUsed.Number() >= mSize)
            return _INDEX_NONE;
        MakeNodes();
        _dword index = mNextFree % mSize;
        while (mNodes[index].mIndex != -1)
            index = (index + 1) % mSize;
        Occupy(index, element);
        mNextFree = (index + 1) % mSize;
        return index;
    }

    // Copies element into the given free slot. Asserts "index < mSize" and
    // "mNodes[ index ].mIndex == -1"; returns 0 (nothing changed) when either fails.
    _bool Insert(const T& element, _dword index)
    {
        TESSIK_ASSERT( index < mSize );
        if (index >= mSize)
            return _false;
        MakeNodes();
        TESSIK_ASSERT( mNodes[ index ].mIndex == -1 );
        if (mNodes[index].mIndex != -1)
            return _false;
        Occupy(index, element);
        return _true;
    }

    // Frees the used slot index (its element is reset to a default value).
    void Remove(_dword index)
    {
        if (!IsUsedSlot(index))
            return;
        Node& node = mNodes[index];
        node.mIndex = -1;
        mUsed.Remove(&node);
        node.mElement = T();
    }

    // 1 when slot index is in range and used; no report.
    _bool Contains(_dword index) const { return index < mSize && mNodes != _null && mNodes[index].mIndex != -1; }

    // The element in used slot index; a slot that is not used gives scratch.
    T& operator[](_dword index) { return IsUsedSlot(index) ? mNodes[index].mElement : Placeholder<T>::Get(); }

private:
    void MakeNodes()
    {
        if (mNodes == _null)
            mNodes = new Node[mSize];
    }

    void Occupy(_dword index, const T& element)
    {
        Node& node = mNodes[index];
        node.mElement = element;
        node.mIndex = (int) index;
        mUsed.InsertTail(&node);
    }

    // Reports and refuses an index out of range, before first use or of a free slot.
    _bool IsUsedSlot(_dword index) const
    {
        TESSIK_ASSERT( index < mSize );
        TESSIK_ASSERT( mNodes != _null );
        if (index >= mSize || mNodes == _null)
            return _false;
        TESSIK_ASSERT( mNodes[ index ].mIndex != -1 );
        return mNodes[index].mIndex != -1;
    }

    Link<T> mUsed;
    Node* mNodes;
    _dword mSize;
    _dword mNextFree;
};

static_assert(sizeof(Pool<_dword>::Node) == 16, "Pool::Node is {element, previous, next, index}");
static_assert(sizeof(Pool<_dword>) == 24, "Pool is {head, tail, count, nodes, size, next free}");

}
