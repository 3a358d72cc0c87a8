/*
 * Answers which sub-folders a manifest folder has. Build takes a snapshot of the logic names as a
 * tree, which later manifest changes reach only through another Build. EnumerateFolder follows the
 * folder's components down that tree and reports the children it finds, or falls back to
 * ScanManifest while no tree exists.
 */
#include "Source/Storage/Manager/DirectoryTree.h"
#include "Common/Array.h"
#include "Source/Common/Text/StringFormatter.h"
#include "Source/Storage/Manifests/Manifest.h"
#include "Source/Storage/Names/ResourceName.h"

namespace Tessik
{

void DirectoryTree::Build(const Manifest& manifest)
{
    mTree.Clear();
    TESSIK_ASSERT( mTree.Number( ) == 0 );
    // The root must exist before Insert, which starts from it. It also makes IsBuilt return 1 for
    // an empty manifest.
    mTree.InsertRoot(String());
    for (Manifest::Node* node = manifest.GetHead(); node != _null; node = node->mNext)
        Insert(node->mElement.mLogicName);
}

void DirectoryTree::Insert(StringPtr logicName)
{
    Position position = mTree.GetRoot();
    const _char* text = logicName;
    for (_dword slash = StringQuery::IndexOfChar(text, L'\\'); slash != (_dword) -1;
         slash = StringQuery::IndexOfChar(text, L'\\'))
    {
        const String component(text, slash);
        Position child = mTree.SearchChild(position, component);
        position = child.Valid() ? child : mTree.InsertChild(position, component);
        text += slash + 1;
    }
}

DirectoryTree::Position DirectoryTree::Find(StringPtr folder) const
{
    Array<String> components;
    StringFormatter::SplitString(folder, components, L"\\", _null);
    Position position = mTree.GetRoot();
    for (_dword index = 0; index < components.Number() && position.Valid(); index++)
        position = mTree.SearchChild(position, components[index]);
    return position;
}

_dword DirectoryTree::EnumerateChildren(Position node, StringPtr folder, EnumerateCallback callback, void* user1,
                                        void* user2) const
{
    _dword count = 0;
    for (Position child = node.FirstChild(); child.Valid(); child = child.NextSibling())
    {
        _char path[ResourceName::_MAX_LENGTH];
        // A child whose path cannot be joined is skipped before counting, so the counts passed to
        // the callback have no gaps.
        if (!ResourceName::JoinNormalised(folder, *child, path))
            continue;
        count++;
        if (callback != _null)
            callback(path, count, user1, user2);
    }
    return count;
}

_dword DirectoryTree::EnumerateFolder(const Manifest& manifest, StringPtr folder, EnumerateCallback callback,
                                      void* user1, void* user2) const
{
    const String lowered = ResourceName::Normalised(folder);
    if (!IsBuilt())
        return ScanManifest(manifest, lowered, callback, user1, user2);
    if (lowered.Length() == 0)
        return 0;
    const Position node = Find(lowered);
    return node.Valid() ? EnumerateChildren(node, lowered, callback, user1, user2) : 0;
}

_dword DirectoryTree::ScanManifest(const Manifest& manifest, StringPtr folder, EnumerateCallback callback,
                                   void* user1, void* user2)
{
    // Sub-folders met before, so that each is reported once.
    Array<String> reported;
    const _dword prefix = folder.Length() > 0 ? folder.Length() + 1 : 0;
    for (Manifest::Node* node = manifest.GetHead(); node != _null; node = node->mNext)
    {
        const String& logic = node->mElement.mLogicName;
        if (prefix > 0 && !ResourceName::IsMountPrefix(folder, logic))
            continue;
        const _dword slash = StringQuery::IndexOfChar((const _char*) logic + prefix, L'\\');
        // No further backslash means a file directly in the folder, not a sub-folder.
        if (slash == (_dword) -1)
            continue;
        const String path(logic, prefix + slash);
        _bool known = _false;
        for (_dword index = 0; index < reported.Number() && !known; index++)
            known = reported[index] == path;
        if (known)
            continue;
        reported.Append(path);
        if (callback != _null)
            callback(path, reported.Number(), user1, user2);
    }
    return reported.Number();
}

}
