/*
 * Walks folder trees, either to delete them or to report their entries to a callback. DeleteDir
 * and DeleteEntry call each other to empty a tree from the bottom up. EnumerateFiles turns its
 * path into a search pattern and starts EnumerateTree, which reports a folder's files through
 * EnumerateDir and then calls itself for the sub-folders. One counter is passed by pointer through
 * the whole walk, and a _false from the callback ends all levels.
 */
#include "Source/Common/Files/FileFinder.h"
#include "Source/Common/Files/FileSystem.h"
#include "Source/Common/Text/StringFormatter.h"

#include <windows.h>

namespace Tessik
{

namespace
{

// folder "\" name, or name alone for an empty folder.
String JoinPath(StringPtr folder, StringPtr name)
{
    if (folder.Length() == 0)
        return String(name);
    return String(folder) + L"\\" + name;
}

// Removes one entry of a folder that is being deleted. A link is removed as an
// entry: what it points at is never touched.
_bool DeleteEntry(StringPtr folder, const FileInfo& entry)
{
    const String path = JoinPath(folder, entry.mName);
    // A link to a folder has to be removed with RemoveDirectoryW, a link to a file with
    // DeleteFileW.
    if (entry.IsLink())
        return entry.IsFolder() ? ::RemoveDirectoryW(path) != FALSE : ::DeleteFileW(path) != FALSE;
    if (entry.IsFolder())
        return FileSystem::DeleteDir(path);
    return FileSystem::Delete(path);
}

}

_bool FileSystem::DeleteDir(StringPtr folder)
{
    FileFinder finder;
    FileInfo entry;
    for (_bool found = finder.FindFirst(JoinPath(folder, L"*.*"), entry); found; found = finder.FindNext(entry))
    {
        // A failed entry does not stop the loop. It stays in the folder, so the final
        // RemoveDirectoryW fails and reports it.
        if (!entry.IsDotEntry())
            DeleteEntry(folder, entry);
    }
    // An open find handle keeps the folder in use, which would hinder its removal.
    finder.Close();
    ::SetFileAttributesW(folder, FILE_ATTRIBUTE_NORMAL);
    return ::RemoveDirectoryW(folder) != FALSE;
}

_bool FileSystem::EnumerateDir(StringPtr pattern, StringPtr relative, _dword* counter, EnumerateCallback callback,
                               void* user1, void* user2)
{
    if (pattern.Length() == 0)
        return _false;
    FileFinder finder;
    FileInfo entry;
    for (_bool found = finder.FindFirst(pattern, entry); found; found = finder.FindNext(entry))
    {
        if (entry.IsDotEntry() || entry.IsFolder())
            continue;
        (*counter)++;
        // The counter is raised before the call, so numbering starts at 1 and includes the entry
        // at which the callback stops.
        if (callback != _null && !callback(JoinPath(relative, entry.mName), *counter, user1, user2))
            return _false;
    }
    return _true;
}

_bool FileSystem::EnumerateTree(StringPtr path, StringPtr relative, _dword* counter, EnumerateCallback callback,
                                void* user1, void* user2, _bool files, _bool recurse)
{
    const String folder = StringFormatter::GetFilePath(path, _true);
    const String pattern = StringFormatter::GetFileName(path, _true, _false);
    if (files && !EnumerateDir(path, relative, counter, callback, user1, user2))
        return _false;
    FileFinder finder;
    FileInfo entry;
    // Sub-folder names need not match the file pattern, so with files every folder is searched.
    // For "data\*.txt" the walk goes on with "data\sub\*.txt" and reports "sub\x.txt". Without
    // files the pattern selects the folders themselves, and only matching ones are entered.
    const String search = files ? JoinPath(folder, L"*.*") : String(path);
    for (_bool found = finder.FindFirst(search, entry); found; found = finder.FindNext(entry))
    {
        if (entry.IsDotEntry() || !entry.IsFolder())
            continue;
        const String name = JoinPath(relative, entry.mName);
        if (!files)
        {
            (*counter)++;
            if (callback != _null && !callback(name, *counter, user1, user2))
                return _false;
        }
        // A link may lead out of the tree or back into it: it is not followed.
        if (recurse && !entry.IsLink() &&
            !EnumerateTree(JoinPath(JoinPath(folder, entry.mName), pattern), name, counter, callback, user1, user2,
                           files, recurse))
            return _false;
    }
    return _true;
}

_dword FileSystem::EnumerateFiles(StringPtr path, EnumerateCallback callback, void* user1, void* user2)
{
    String start(path);
    // Trailing separators are removed so that JoinPath does not double them: "data\" becomes
    // "data", then "data\*.*".
    start.TrimRight(L"\\/");
    const DWORD attributes = ::GetFileAttributesW(start);
    const _bool isFile = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    // A path with a wildcard or of an existing file is already a usable pattern. Anything else is
    // taken as a folder; if it does not exist, nothing matches and the result is 0.
    if (start.IndexOf(L'*') == (_dword) -1 && start.IndexOf(L'?') == (_dword) -1 && !isFile)
        start = JoinPath(start, L"*.*");
    _dword counter = 0;
    // The walk's result is dropped: after a stop by the callback, the count covers the files
    // reported up to then.
    EnumerateTree(start, L"", &counter, callback, user1, user2, _true, _true);
    return counter;
}

}
