/*
 * Lists names from disk, from the manifest and from the folder tree, handing them to a callback
 * together with a running count. The disk methods share EnumerateDisk and take no lock, while the
 * manifest and tree methods hold mLock during the callbacks. BuildDirectoryTree fills the tree
 * from the manifest, and EnumerateDirectory reads it.
 */
#include "Source/Common/Files/FileFinder.h"
#include "Source/Common/Text/StringFormatter.h"
#include "Source/Storage/Manager/ResourceManager.h"

namespace Tessik
{

namespace
{

// Reports the entries of pattern (files, or else sub-folders) as folder + "\"
// + name; the number reported.
_dword EnumerateDisk(StringPtr pattern, StringPtr folder, _bool folders, IDataArchive::EnumerateCallback callback,
                     void* user1, void* user2)
{
    FileFinder finder;
    FileInfo info;
    _dword count = 0;
    for (_bool found = finder.FindFirst(pattern, info); found; found = finder.FindNext(info))
    {
        if (info.IsDotEntry() || info.IsFolder() != folders)
            continue;
        // Counted before the callback test, so a null callback still yields the number, and the
        // first entry reported carries 1.
        count++;
        if (callback == _null)
            continue;
        const String path =
            folder.Length() > 0
                ? StringFormatter::FormatString(L"%s\\%s", (const _char*) folder, (const _char*) info.mName)
                : info.mName;
        callback(path, count, user1, user2);
    }
    return count;
}

// The folder part of a pattern (before its last "\" or "/").
String FolderOfPattern(StringPtr pattern)
{
    // The largest _dword stands for "no separator yet". For "data\sub\*.txt" last ends at 8, and
    // the first 8 characters give "data\sub"; a plain "*.txt" gives an empty folder, so
    // EnumerateDisk reports bare names.
    _dword last = (_dword) -1;
    for (_dword index = 0; pattern[index] != 0; index++)
        if (pattern[index] == L'\\' || pattern[index] == L'/')
            last = index;
    return last == (_dword) -1 ? String() : String(pattern, last);
}

}

void ResourceManager::BuildDirectoryTree()
{
    ScopedLock lock(mLock);
    mTree.Build(mManifest);
}

_dword ResourceManager::EnumerateDiskFiles(const _char* pattern, EnumerateCallback callback, void* user1, void* user2)
{
    return EnumerateDisk(pattern, FolderOfPattern(pattern), _false, callback, user1, user2);
}

_dword ResourceManager::EnumerateDiskFolders(const _char* folder, EnumerateCallback callback, void* user1,
                                             void* user2)
{
    const String pattern = StringFormatter::FormatString(L"%s\\*.*", (const _char*) StringPtr(folder));
    return EnumerateDisk(pattern, folder, _true, callback, user1, user2);
}

_dword ResourceManager::EnumerateManifestByPattern(const _char* pattern, EnumerateCallback callback, void* user1,
                                                   void* user2)
{
    ScopedLock lock(mLock);
    // Logic names are looked up by lowercase keys, so the pattern is lowered to match them.
    String lowered(pattern);
    lowered.Lowercase();
    _dword count = 0;
    // The next node is read after the callback returns, so a callback must not remove the entry it
    // is given; EnumerateManifest is the walk that allows that.
    for (Manifest::Node* node = mManifest.GetHead(); node != _null; node = node->mNext)
    {
        if (!node->mElement.mLogicName.Match(lowered))
            continue;
        count++;
        if (callback != _null)
            callback(node->mElement.mLogicName, count, user1, user2);
    }
    return count;
}

_dword ResourceManager::EnumerateDirectory(const _char* folder, EnumerateCallback callback, void* user1, void* user2)
{
    ScopedLock lock(mLock);
    return mTree.EnumerateFolder(mManifest, folder, callback, user1, user2);
}

}
