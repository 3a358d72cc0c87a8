// Tessik::Link, Tessik::List and Tessik::Tree: chains kept consistent through
// insertion and removal at either end and in the middle, and subtree deletion.
#include "Common/Link.h"
#include "Common/List.h"
#include "Common/Tree.h"
#include "Source/Common/Text/String.h"

#include <gtest/gtest.h>

#include <vector>

using Tessik::Link;
using Tessik::List;
using Tessik::String;
using Tessik::Tree;

namespace
{

typedef Link<int>::Node IntNode;

// The elements head to tail, checked against the walk tail to head.
std::vector<int> Elements(const Link<int>& link)
{
    // Each element of the backward walk is put in front, so both lists read head to tail. A wrong
    // mPrev shows up as a difference even when the mNext chain is intact.
    std::vector<int> forward, backward;
    for (IntNode* node = link.GetHead(); node != _null; node = node->mNext)
        forward.push_back(node->mElement);
    for (IntNode* node = link.GetTail(); node != _null; node = node->mPrev)
        backward.insert(backward.begin(), node->mElement);
    EXPECT_EQ(forward, backward) << "the two directions disagree";
    EXPECT_EQ(forward.size(), link.Number());
    return forward;
}

}

TEST(ContainerLink, InsertAfterAtEitherEndAndInTheMiddle)
{
    // The link does not own its nodes. They are declared before it and so outlive it.
    IntNode a(1), b(2), c(3), d(4), e(5);
    Link<int> link;
    // A null predecessor is accepted on an empty link, where the node becomes head and tail at
    // once.
    link.InsertAfter(_null, &b); // empty: head and tail
    link.InsertAfter(&b, &d);    // new tail
    link.InsertAfter(&b, &c);    // middle
    link.InsertHead(&a);
    link.InsertTail(&e);
    link.InsertAfter(&e, _null); // reported, nothing linked
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4, 5}), Elements(link));
}

TEST(ContainerLink, RemoveRelinksAndClearsTheNode)
{
    struct Case
    {
        int removed;
        std::vector<int> expected;
    } cases[] = {{0, {2, 3}}, {1, {1, 3}}, {2, {1, 2}}};
    // The cases remove the head, the middle and the tail. The nodes are built anew each time
    // because the previous round unlinked one of them.
    for (const Case& c : cases)
    {
        IntNode nodes[] = {IntNode(1), IntNode(2), IntNode(3)};
        Link<int> link;
        for (IntNode& node : nodes)
            link.InsertTail(&node);
        link.Remove(&nodes[c.removed]);
        EXPECT_EQ(c.expected, Elements(link)) << c.removed;
        // A removed node keeps no pointer into the chain it left.
        EXPECT_EQ(_null, nodes[c.removed].mPrev);
        EXPECT_EQ(_null, nodes[c.removed].mNext);
    }
    // Removing the sole node must reset both ends; a head or tail left set would still point at a
    // node that is no longer linked.
    IntNode only(9);
    Link<int> link;
    link.InsertTail(&only);
    link.Remove(&only);
    EXPECT_EQ(_null, link.GetHead());
    EXPECT_EQ(_null, link.GetTail());
    EXPECT_EQ(0u, link.Number());
}

TEST(ContainerList, OwnsItsNodes)
{
    List<String> list;
    List<String>::Iterator first = list.InsertTail(L"one");
    list.InsertTail(L"two");
    List<String>::Iterator third = list.InsertTail(L"three");
    // Remove takes the node away and also resets the iterator passed to it, which is why the
    // second call below can recognise that there is nothing to remove.
    list.Remove(first);
    EXPECT_FALSE(first.Valid());
    list.Remove(first); // reported, nothing happens
    std::vector<std::wstring> texts;
    for (List<String>::Iterator it = list.GetHead(); it.Valid(); ++it)
        texts.push_back((const _char*) *it);
    EXPECT_EQ((std::vector<std::wstring>{L"two", L"three"}), texts);
    EXPECT_TRUE(*list.GetTail() == L"three");
    // The iterator from the insertion still names the same node after another element was removed.
    EXPECT_EQ(third.mNode, list.GetTail().mNode);
    list.Clear();
    EXPECT_EQ(0u, list.Number());
    EXPECT_FALSE(list.GetHead().Valid());
    list.InsertTail(L"after clear");
    EXPECT_EQ(1u, list.Number());
}

namespace
{

typedef Tree<String> TextTree;

// root
//   a
//     a1
//     a2
//       a21
//   b
//   c
//     c1
void BuildTree(TextTree& tree)
{
    TextTree::Iterator root = tree.InsertRoot(L"root");
    TextTree::Iterator a = tree.InsertChild(root, L"a");
    tree.InsertChild(a, L"a1");
    // The inner call runs first and returns the new node "a2", which then serves as the parent of
    // "a21". "c" and "c1" are made the same way.
    tree.InsertChild(tree.InsertChild(a, L"a2"), L"a21");
    tree.InsertChild(root, L"b");
    tree.InsertChild(tree.InsertChild(root, L"c"), L"c1");
}

// Steps from sibling to sibling and never descends, so grandchildren do not appear in the result.
std::vector<std::wstring> Children(TextTree::Iterator parent)
{
    std::vector<std::wstring> texts;
    for (TextTree::Iterator it = parent.FirstChild(); it.Valid(); it = it.NextSibling())
        texts.push_back((const _char*) *it);
    return texts;
}

}

TEST(ContainerTree, ChildrenKeepInsertionOrderAndAreFoundByText)
{
    TextTree tree;
    BuildTree(tree);
    EXPECT_EQ(8u, tree.Number());
    EXPECT_EQ((std::vector<std::wstring>{L"a", L"b", L"c"}), Children(tree.GetRoot()));
    TextTree::Iterator a = tree.SearchChild(tree.GetRoot(), L"a");
    ASSERT_TRUE(a.Valid());
    EXPECT_EQ((std::vector<std::wstring>{L"a1", L"a2"}), Children(a));
    EXPECT_EQ(tree.GetRoot().mNode, a.Parent().mNode);
    EXPECT_FALSE(tree.SearchChild(tree.GetRoot(), L"A").Valid()) << "exact code units";
    EXPECT_FALSE(tree.SearchChild(tree.GetRoot(), L"a1").Valid()) << "children only, not grandchildren";
    // A default-made iterator names no node, so the search has no parent to start from and returns
    // an invalid iterator.
    EXPECT_FALSE(tree.SearchChild(TextTree::Iterator(), L"a").Valid()) << "reported";
}

TEST(ContainerTree, DeleteNodeRemovesTheWholeSubtree)
{
    // The tree has 8 nodes. The subtree of "a" has 4 (a, a1, a2, a21), that of "b" 1 and that of
    // "c" 2, which leaves 4, 7 and 6. The three are also the first, middle and last sibling, so
    // each kind of relinking is covered.
    struct Case
    {
        const _char* child;
        _dword remaining;
        std::vector<std::wstring> children;
    } cases[] = {
        {L"a", 4, {L"b", L"c"}},
        {L"b", 7, {L"a", L"c"}},
        {L"c", 6, {L"a", L"b"}},
    };
    for (const Case& c : cases)
    {
        TextTree tree;
        BuildTree(tree);
        TextTree::Iterator node = tree.SearchChild(tree.GetRoot(), c.child);
        tree.DeleteNode(node);
        // The caller's iterator is reset, so it cannot be used to reach the deleted node.
        EXPECT_FALSE(node.Valid());
        EXPECT_EQ(c.remaining, tree.Number()) << (const wchar_t*) c.child;
        EXPECT_EQ(c.children, Children(tree.GetRoot()));
    }
}

TEST(ContainerTree, OneRootAndClear)
{
    TextTree tree;
    BuildTree(tree);
    // The refused root gives an invalid iterator, and the existing tree is left as it was.
    EXPECT_FALSE(tree.InsertRoot(L"second").Valid()) << "reported; the first root stays";
    EXPECT_TRUE(*tree.GetRoot() == L"root");
    tree.Clear();
    EXPECT_EQ(0u, tree.Number());
    EXPECT_FALSE(tree.GetRoot().Valid());
    EXPECT_TRUE(tree.InsertRoot(L"new").Valid());
    // DeleteNode changes the iterator it is given, so it gets a named one. Deleting the root takes
    // everything below it along and leaves the tree as empty as Clear does.
    TextTree::Iterator root = tree.GetRoot();
    tree.DeleteNode(root);
    EXPECT_EQ(0u, tree.Number());
    EXPECT_FALSE(tree.GetRoot().Valid());
}
