/*
 * Presents a folder on disk as an archive whose resources are the files below it. OpenArchive
 * fixes the full folder path, and the calls that take a resource name pass it through
 * GetResourcePath, which checks it and joins it to that folder. The resource calls hold the
 * storage lock while they work, and opened streams are given the same lock. Opening the archive,
 * GetResourcePath and OpenTrustedResource do not take it themselves.
 */
#include "Source/Storage/Archives/FileArchive.h"

#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Common/Files/FileSystem.h"
#include "Source/Common/Files/PathValidator.h"
#include "Source/Common/Hashing/MD5.h"
#include "Source/Common/Text/StringFormatter.h"
#include "Source/Storage/Archives/FileStream.h"
#include "Source/Storage/AsyncIO/AsyncIOManager.h"
#include "Source/Storage/Faces/IResourceManager.h"
#include "Source/Storage/Names/ArchiveNames.h"

namespace Tessik
{

namespace
{

StringPtr FolderOrCurrent(StringPtr path)
{
    // An empty path stands for the current folder.
    return path.Length() > 0 ? path : StringPtr(L".");
}

// The path with every "/" made "\"; path is a 1024-character buffer or shorter.
String WithBackslashes(_char* path)
{
    for (_char* each = path; *each != 0; each++)
    {
        if (*each == L'/')
            *each = L'\\';
    }
    return String(path);
}

}

FileArchive::FileArchive(CriticalSection& storageLock) : mStorageLock(storageLock)
{
}

_bool FileArchive::CreateArchive(StringPtr path, StringPtr logicName)
{
    if (!FileSystem::CreateDir(FolderOrCurrent(path)))
        return _false;
    return OpenArchive(path, logicName);
}

_bool FileArchive::OpenArchive(StringPtr path, StringPtr logicName)
{
    const StringPtr folder = FolderOrCurrent(path);
    if (!FileSystem::IsFolder(folder))
        return _false;
    String full = FileSystem::GetFullPath(folder);
    if (full.Length() == 0)
        return _false;
    // Members change only after the checks above, so a failed open keeps the earlier names and
    // path.
    SetNames(folder, logicName);
    full.Lowercase();
    // JoinPath adds its own backslash, so a trailing one is cut: "C:\Data\" is kept as "c:\data".
    full.TrimRight(L'\\');
    mFullPath = full;
    return _true;
}

_bool FileArchive::GetResourcePath(StringPtr name, String& path) const
{
    // The name is checked before joining, so a refused name leaves path unchanged.
    return PathValidator::IsSafeName(name) && JoinPath(name, path);
}

IDataStream* FileArchive::OpenTrustedResource(StringPtr path)
{
    // An absolute path is used as given and any other is joined to the folder. Neither goes
    // through the name check of GetResourcePath, so the caller answers for the path.
    if (StringFormatter::IsAbsolutePath(path))
    {
        _char buffer[ArchiveNames::_NAME_BUFFER_SIZE];
        // WithBackslashes edits its argument in place, so it gets a copy and the caller's text
        // stays unchanged.
        StringFormatter::CopyString(path, (_dword) -1, buffer, ArchiveNames::_NAME_BUFFER_SIZE);
        return OpenStream(WithBackslashes(buffer), path);
    }
    String full;
    return JoinPath(path, full) ? OpenStream(full, path) : _null;
}

_dword FileArchive::GetType()
{
    return _TYPE_FILE;
}

_dword FileArchive::GetResourceNumber()
{
    ScopedLock lock(mStorageLock);
    // Without a callback the enumeration serves only for its count.
    return FileSystem::EnumerateFiles(mFullPath, _null, _null, _null);
}

IDataStream* FileArchive::OpenResource(const _char* name)
{
    ScopedLock lock(mStorageLock);
    String path;
    // The stream is opened by the full path but carries the name the caller asked for.
    return GetResourcePath(name, path) ? OpenStream(path, name) : _null;
}

// The checksum argument is not used. The file is saved before the call returns, and the flag is
// set on failure as well, so a caller waiting on it always gets a result.
_bool FileArchive::WriteResource(const _char* name, const void* data, _dword size, const MD5Code*,
                                 volatile _dword* flag)
{
    ScopedLock lock(mStorageLock);
    String path;
    const _bool saved = GetResourcePath(name, path) && FileSystem::Save(size, data, path);
    AsyncIOManager::SetFlag(flag, saved ? IResourceManager::_ASYNC_DONE_TRUE : IResourceManager::_ASYNC_DONE_FALSE);
    return saved;
}

_bool FileArchive::DeleteResource(const _char* name)
{
    ScopedLock lock(mStorageLock);
    String path;
    return GetResourcePath(name, path) && FileSystem::Delete(path);
}

_bool FileArchive::SearchResource(const _char* name, _dword* size, MD5Code* checksum)
{
    ScopedLock lock(mStorageLock);
    String path;
    // A folder of that name does not count as a resource.
    if (!GetResourcePath(name, path) || FileSystem::IsFolder(path))
        return _false;
    _dword bytes = 0;
    if (!FileSystem::GetFileSize(path, bytes))
        return _false;
    if (size != _null)
        *size = bytes;
    // A checksum that cannot be computed does not fail the search; the caller gets a default
    // MD5Code instead of an old value.
    if (checksum != _null && !FileSystem::GetNamedFileChecksum(path, name, *checksum))
        *checksum = MD5Code();
    return _true;
}

_dword FileArchive::EnumerateResource(EnumerateCallback callback, void* user1, void* user2, float* progress)
{
    ScopedLock lock(mStorageLock);
    SetProgressValue(progress, 0.0f);
    // The callback runs with the storage lock held. Progress is not passed on, so it goes from 0
    // to 1 with no steps between.
    const _dword number = FileSystem::EnumerateFiles(mFullPath, callback, user1, user2);
    SetProgressValue(progress, 1.0f);
    return number;
}

_bool FileArchive::JoinPath(StringPtr name, String& path) const
{
    // The 1 is for the backslash, and >= leaves room for the closing zero. With a 1024-character
    // buffer, a folder of 1000 and a name of 22 make 1023 and fit; a name of 23 is refused.
    if (mFullPath.Length() + 1 + name.Length() >= ArchiveNames::_NAME_BUFFER_SIZE)
    {
        Trace::PrintError(L"[RM] Resource path too long in %s\r\n", (const _char*) mFullPath);
        return _false;
    }
    _char buffer[ArchiveNames::_NAME_BUFFER_SIZE];
    StringFormatter::FormatBuffer(buffer, ArchiveNames::_NAME_BUFFER_SIZE, L"%s\\%s", (const _char*) mFullPath,
                                  (const _char*) name);
    // Slashes inside the name are turned as well, so "maps/a.dat" ends in "\maps\a.dat".
    path = WithBackslashes(buffer);
    return _true;
}

IDataStream* FileArchive::OpenStream(StringPtr path, StringPtr name)
{
    FileStream* stream = new FileStream(mStorageLock, name);
    // On success the caller owns the stream and ends it through Destroy.
    if (stream->Open(path))
        return stream;
    // The stream came from new, so flag 1 is passed to free its memory too.
    stream->Destroy(1);
    return _null;
}

}
