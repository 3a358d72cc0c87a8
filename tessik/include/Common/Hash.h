// Tessik::Hash: a chained hash table with a bucket count fixed at construction.
// Every element is also on one list in insertion order. Each bucket chain is
// held in ascending order of the stored hash values (equal hashes in insertion
// order), so a miss stops at the first larger hash. The key rules are those of
// Key.h: text keys hash without regard to case but match by exact code units.
// Not thread-safe; the owner's lock guards it.
#pragma once

#include "Common/Assert.h"
#include "Common/Key.h"
#include "Common/Link.h"
#include "Common/Pair.h"
#include "Common/Placeholder.h"
#include "Common/TessikTypes.h"

#include <new>

namespace Tessik
{

template <typename K, typename T>
class Hash
{
public:
    typedef typename KeyTraits<K>::Lookup Lookup;
    typedef typename Link<Pair<K, T>>::Node ListNode;

    // {key, value, list previous, list next, bucket previous, bucket next, hash}.
    struct Node : public ListNode
    {
        Node* mBucketPrev;
        Node* mBucketNext;
        _dword mHashCode;

        Node(Lookup key, const T& value, _dword code)
            : ListNode(Pair<K, T>(key, value)), mBucketPrev(_null), mBucketNext(_null), mHashCode(code)
        {
        }
    };

    // An element in insertion order; Valid() means non-null.
    class Iterator
    {
    public:
        Node* mNode;

        Iterator(Node* node = _null) : mNode(node) {}

        _bool Valid() const { return mNode != _null; }
        const K& Key() const { return mNode->mElement.mObject1; }
        T& operator*() const { return mNode->mElement.mObject2; }
        T* operator->() const { return &mNode->mElement.mObject2; }
        // Moves to the element inserted next (invalid after the last).
        Iterator& operator++()
        {
            mNode = static_cast<Node*>(mNode->mNext);
            return *this;
        }
    };

    // A table of size buckets. Asserts "size > 0" (a zero count is taken as 1).
    explicit Hash(_dword size) : mBuckets(_null), mSize(size > 0 ? size : 1)
    {
        TESSIK_ASSERT( size > 0 );
        mBuckets = new Node*[mSize]();
    }
    ~Hash()
    {
        Clear();
        delete[] mBuckets;
    }

    Hash(const Hash&) = delete;
    Hash& operator=(const Hash&) = delete;

    // Elements in the table, and the bucket count.
    _dword Number() const { return mList.Number(); }
    _dword BucketNumber() const { return mSize; }
    // The element inserted first (invalid when empty).
    Iterator GetHead() const { return Iterator(static_cast<Node*>(mList.GetHead())); }

    // Adds {key, value} without looking for an existing key; returns its position.
    Iterator Insert(Lookup key, const T& value)
    {
        Node* node = new Node(key, value, KeyTraits<K>::Code(key));
        LinkBucket(node);
        mList.InsertTail(node);
        return Iterator(node);
    }

    // The first element inserted under exactly key, or an invalid iterator.
    Iterator Find(Lookup key) const { return Iterator(FindNode(key)); }

    // The value under key, which must be present: asserts "element != _null"
    // (a missing key gives scratch).
    T& operator[](Lookup key)
    {
        Node* element = FindNode(key);
        TESSIK_ASSERT( element != _null );
        return element != _null ? element->mElement.mObject2 : Placeholder<T>::Get();
    }

    // Unlinks and frees the element at iterator and nulls the iterator.
    void Remove(Iterator& iterator)
    {
        if (iterator.mNode == _null)
            return;
        UnlinkBucket(iterator.mNode);
        mList.Remove(iterator.mNode);
        delete iterator.mNode;
        iterator.mNode = _null;
    }

    // Frees every element; the buckets stay.
    void Clear()
    {
        mList.template DeleteNodes<Node>();
        for (_dword i = 0; i < mSize; i++)
            mBuckets[i] = _null;
    }

private:
    Node* FindNode(Lookup key) const
    {
        const _dword code = KeyTraits<K>::Code(key);
        for (Node* node = mBuckets[code % mSize]; node != _null && node->mHashCode <= code; node = node->mBucketNext)
        {
            if (node->mHashCode == code && KeyTraits<K>::Compare(node->mElement.mObject1, key) == 0)
                return node;
        }
        return _null;
    }

    // Links node behind the last node of its bucket whose hash is not greater.
    void LinkBucket(Node* node)
    {
        Node** head = &mBuckets[node->mHashCode % mSize];
        Node* previous = _null;
        for (Node* next = *head; next != _null && next->mHashCode <= node->mHashCode; next = next->mBucketNext)
            previous = next;
        node->mBucketPrev = previous;
        node->mBucketNext = previous != _null ? previous->mBucketNext : *head;
        if (node->mBucketNext != _null)
            node->mBucketNext->mBucketPrev = node;
        if (previous != _null)
            previous->mBucketNext = node;
        else
            *head = node;
    }

    void UnlinkBucket(Node* node)
    {
        if (node->mBucketPrev != _null)
            node->mBucketPrev->mBucketNext = node->mBucketNext;
        else
            mBuckets[node->mHashCode % mSize] = node->mBucketNext;
        if (node->mBucketNext != _null)
            node->mBucketNext->mBucketPrev = node->mBucketPrev;
    }

    Link<Pair<K, T>> mList;
    Node** mBuckets;
    _dword mSize;
};

}
