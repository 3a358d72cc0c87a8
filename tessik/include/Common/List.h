// Tessik::List: a doubly linked list that owns its nodes: it allocates a node
// on insertion and frees it on removal, on Clear and in its destructor.
// Not thread-safe; the owner's lock guards it.
#pragma once

#include "Common/Assert.h"
#include "Common/Link.h"
#include "Common/NodeIterator.h"
#include "Common/TessikTypes.h"

#include <new>

namespace Tessik
{

template <typename T>
class List
{
public:
    typedef typename Link<T>::Node Node;

    class Iterator : public NodeIterator<Node, T>
    {
    public:
        using NodeIterator<Node, T>::NodeIterator;

        // Moves to the next element (invalid after the last).
        Iterator& operator++()
        {
            this->mNode = this->mNode->mNext;
            return *this;
        }
    };

    List() {}
    ~List() { Clear(); }

    List(const List&) = delete;
    List& operator=(const List&) = delete;

    _dword Number() const { return mLink.Number(); }
    // The first and the last element (invalid when empty).
    Iterator GetHead() const { return Iterator(mLink.GetHead()); }
    Iterator GetTail() const { return Iterator(mLink.GetTail()); }

    // Appends a copy of element and returns its position.
    Iterator InsertTail(const T& element)
    {
        Node* node = new Node(element);
        mLink.InsertTail(node);
        return Iterator(node);
    }

    // Unlinks and frees the element at iterator and nulls the iterator. Asserts
    // "iterator.Valid( )".
    void Remove(Iterator& iterator)
    {
        TESSIK_ASSERT( iterator.Valid( ) );
        if (!iterator.Valid())
            return;
        mLink.Remove(iterator.mNode);
        delete iterator.mNode;
        iterator.mNode = _null;
    }

    // Frees every node from the head; the list is empty afterwards.
    void Clear()
    {
        mLink.template DeleteNodes<Node>();
    }

private:
    Link<T> mLink;
};

static_assert(sizeof(List<_dword>) == 12, "List is a Link {head, tail, count}");

}
