// Tessik::NodeIterator: the position in a node-based container (list, pool,
// tree): a node pointer whose mElement is the element. Valid() means non-null.
// Each container derives its iterator from it and adds its own walks.
#pragma once

#include "Common/TessikTypes.h"

namespace Tessik
{

template <typename Node, typename T>
class NodeIterator
{
public:
    Node* mNode;

    NodeIterator(Node* node = _null) : mNode(node) {}

    _bool Valid() const { return mNode != _null; }
    T& operator*() const { return mNode->mElement; }
    T* operator->() const { return &mNode->mElement; }
};

}
