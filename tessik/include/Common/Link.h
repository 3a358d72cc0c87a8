// Tessik::Link: an intrusive doubly linked chain {head, tail, count}. The nodes
// belong to the caller: a Link only chains them, never allocates, and frees them
// only when its owner asks (DeleteNodes).
// Types that need more per node derive their node from Link<T>::Node and cast
// back (the pool, the hash table). Not thread-safe; the owner's lock guards it.
#pragma once

#include "Common/Assert.h"
#include "Common/TessikTypes.h"

namespace Tessik
{

template <typename T>
class Link
{
public:
    struct Node
    {
        T mElement;
        Node* mPrev;
        Node* mNext;

        Node() : mElement(), mPrev(_null), mNext(_null) {}
        explicit Node(const T& element) : mElement(element), mPrev(_null), mNext(_null) {}
    };

    Link() : mHead(_null), mTail(_null), mNumber(0) {}

    Node* GetHead() const { return mHead; }
    Node* GetTail() const { return mTail; }
    _dword Number() const { return mNumber; }

    // Links node after position; a null position puts it in front of the head
    // (in an empty chain it becomes head and tail). Asserts "node != _null".
    void InsertAfter(Node* position, Node* node)
    {
        TESSIK_ASSERT( node != _null );
        if (node == _null)
            return;
        node->mPrev = position;
        node->mNext = position != _null ? position->mNext : mHead;
        if (node->mNext != _null)
            node->mNext->mPrev = node;
        if (position != _null)
            position->mNext = node;
        if (node->mPrev == _null)
            mHead = node;
        if (node->mNext == _null)
            mTail = node;
        mNumber++;
    }

    // Links node in front of the head.
    void InsertHead(Node* node) { InsertAfter(_null, node); }
    // Links node behind the tail.
    void InsertTail(Node* node) { InsertAfter(mTail, node); }

    // Unlinks node from this chain and clears its two links. Asserts
    // "node != _null".
    void Remove(Node* node)
    {
        TESSIK_ASSERT( node != _null );
        if (node == _null)
            return;
        if (node->mPrev != _null)
            node->mPrev->mNext = node->mNext;
        if (node->mNext != _null)
            node->mNext->mPrev = node->mPrev;
        if (mHead == node)
            mHead = node->mNext;
        if (mTail == node)
            mTail = node->mPrev;
        node->mPrev = _null;
        node->mNext = _null;
        mNumber--;
    }

    // For an owner that made every node of this chain with new as an Owned (Node
    // or a type derived from it): deletes them all and empties the chain.
    template <typename Owned>
    void DeleteNodes()
    {
        for (Node* node = mHead; node != _null;)
        {
            Node* next = node->mNext;
            delete static_cast<Owned*>(node);
            node = next;
        }
        Reset();
    }

    // Forgets every node without touching them (the caller owns the nodes).
    void Reset()
    {
        mHead = _null;
        mTail = _null;
        mNumber = 0;
    }

private:
    Node* mHead;
    Node* mTail;
    _dword mNumber;
};

static_assert(sizeof(Link<_dword>) == 12, "Link is {head, tail, count}");
static_assert(sizeof(Link<_dword>::Node) == 12, "Link::Node is {element, previous, next}");

}
