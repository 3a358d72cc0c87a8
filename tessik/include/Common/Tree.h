// Tessik::Tree: a tree of owned nodes {element, parent, next sibling, first
// child}; children are kept in insertion order. Not thread-safe; the owner's
// lock guards it.
#pragma once

#include "Common/Assert.h"
#include "Common/NodeIterator.h"
#include "Common/TessikTypes.h"

#include <new>

namespace Tessik
{

template <typename T>
class Tree
{
public:
    struct Node
    {
        T mElement;
        Node* mParent;
        Node* mNextSibling;
        Node* mFirstChild;

        Node(const T& element, Node* parent)
            : mElement(element), mParent(parent), mNextSibling(_null), mFirstChild(_null)
        {
        }
    };

    class Iterator : public NodeIterator<Node, T>
    {
    public:
        using NodeIterator<Node, T>::NodeIterator;

        Iterator Parent() const { return Iterator(this->mNode->mParent); }
        Iterator FirstChild() const { return Iterator(this->mNode->mFirstChild); }
        Iterator NextSibling() const { return Iterator(this->mNode->mNextSibling); }
    };

    Tree() : mNumber(0), mRootNode(_null) {}
    ~Tree() { Clear(); }

    Tree(const Tree&) = delete;
    Tree& operator=(const Tree&) = delete;

    // Nodes in the tree.
    _dword Number() const { return mNumber; }
    Iterator GetRoot() const { return Iterator(mRootNode); }

    // Makes the root node of an empty tree. Asserts "mRootNode == _null" and
    // "mNumber == 0"; a tree that has a root keeps it (the result is invalid).
    Iterator InsertRoot(const T& element)
    {
        TESSIK_ASSERT( mRootNode == _null );
        TESSIK_ASSERT( mNumber == 0 );
        if (mRootNode != _null)
            return Iterator();
        mRootNode = new Node(element, _null);
        mNumber = 1;
        return Iterator(mRootNode);
    }

    // Appends a new last child under iterator. Asserts "iterator.mNode != _null".
    Iterator InsertChild(const Iterator& iterator, const T& element)
    {
        TESSIK_ASSERT( iterator.mNode != _null );
        if (iterator.mNode == _null)
            return Iterator();
        Node* node = new Node(element, iterator.mNode);
        Node** slot = &iterator.mNode->mFirstChild;
        while (*slot != _null)
            slot = &(*slot)->mNextSibling;
        *slot = node;
        mNumber++;
        return Iterator(node);
    }

    // The first child of iterator whose element equals key (text by exact code
    // units), or an invalid iterator. Asserts "iterator.mNode != _null".
    template <typename Key>
    Iterator SearchChild(const Iterator& iterator, const Key& key) const
    {
        TESSIK_ASSERT( iterator.mNode != _null );
        if (iterator.mNode == _null)
            return Iterator();
        Node* child = iterator.mNode->mFirstChild;
        while (child != _null && !(child->mElement == key))
            child = child->mNextSibling;
        return Iterator(child);
    }

    // Deletes the node at iterator with its whole subtree and unlinks it from
    // its parent (or from the root); nulls the iterator.
    void DeleteNode(Iterator& iterator)
    {
        if (iterator.mNode == _null)
            return;
        Unlink(iterator.mNode);
        DeleteSubtree(iterator.mNode);
        iterator.mNode = _null;
    }

    // Deletes every node. Asserts "mNumber == 0" afterwards.
    void Clear()
    {
        if (mRootNode != _null)
            DeleteSubtree(mRootNode);
        mRootNode = _null;
        TESSIK_ASSERT( mNumber == 0 );
    }

private:
    void Unlink(Node* node)
    {
        if (node == mRootNode)
        {
            mRootNode = _null;
            return;
        }
        Node** slot = &node->mParent->mFirstChild;
        while (*slot != node)
            slot = &(*slot)->mNextSibling;
        *slot = node->mNextSibling;
    }

    // Deletes the children first, in sibling order, then the node itself.
    void DeleteSubtree(Node* node)
    {
        for (Node* child = node->mFirstChild; child != _null;)
        {
            Node* next = child->mNextSibling;
            DeleteSubtree(child);
            child = next;
        }
        delete node;
        TESSIK_ASSERT( mNumber > 0 );
        if (mNumber > 0)
            mNumber--;
    }

    _dword mNumber;
    Node* mRootNode;
};

}
