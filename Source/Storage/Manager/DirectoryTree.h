// Tessik::DirectoryTree: the folders of the manifest's logic names as a tree
// (the root holds the empty text; files are not nodes), and the listing of a
// manifest folder's immediate sub-folders, from the tree when it is built,
// else by scanning the manifest. Not thread-safe: the resource manager's lock
// guards it.
#pragma once

#include "Common/TessikTypes.h"
#include "Common/Tree.h"
#include "Source/Common/Text/String.h"
#include "Source/Storage/Faces/IDataArchive.h"

namespace Tessik
{

class Manifest;

class DirectoryTree
{
public:
    typedef IDataArchive::EnumerateCallback EnumerateCallback;

    // Rebuilds the tree from every logic name of manifest, in list order.
    void Build(const Manifest& manifest);
    // 1 once Build ran.
    _bool IsBuilt() const { return mTree.Number() > 0; }
    // Reports each immediate sub-folder of folder as "folder\child" with its
    // 1-based count; the number reported. Without a tree, manifest is scanned.
    _dword EnumerateFolder(const Manifest& manifest, StringPtr folder, EnumerateCallback callback, void* user1,
                           void* user2) const;

private:
    typedef Tree<String>::Iterator Position;

    void Insert(StringPtr logicName);
    // The node of folder (lower-cased), followed from the root; invalid when a
    // component is missing.
    Position Find(StringPtr folder) const;
    _dword EnumerateChildren(Position node, StringPtr folder, EnumerateCallback callback, void* user1,
                             void* user2) const;
    static _dword ScanManifest(const Manifest& manifest, StringPtr folder, EnumerateCallback callback, void* user1,
                               void* user2);

    Tree<String> mTree;
};

}
