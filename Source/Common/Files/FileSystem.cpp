/*
 * Implements whole-file operations and folder handling on top of File, ByteBuffer and the Win32
 * calls. Save, Copy and Move make the target's missing folders through CreateDir, which builds a
 * path level by level. IsWritable combines Save, Open and Delete into a probe. No state is kept
 * between calls, apart from the current directory, which belongs to the whole process and affects
 * every relative path.
 */
#include "Source/Common/Files/FileSystem.h"
#include "Source/Common/Files/ByteBuffer.h"
#include "Source/Common/Files/File.h"
#include "Source/Common/Memory/Memory.h"
#include "Source/Common/System/Math.h"
#include "Source/Common/Text/StringFormatter.h"

#include <windows.h>

namespace Tessik
{

namespace
{

const _dword _PATH_CHARACTERS = 1024;

_bool Exists(StringPtr path)
{
    return ::GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES;
}

_bool IsFolder(StringPtr path)
{
    const DWORD attributes = ::GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Creates the folders in front of the file name of path.
_bool CreateFolderOf(StringPtr path)
{
    const String folder = StringFormatter::GetFilePath(path, _true);
    return folder.Length() == 0 || FileSystem::CreateDir(folder);
}

_bool IsSeparator(_char character)
{
    return character == L'\\' || character == L'/';
}

// Creates the folder path unless something of that name exists.
_bool CreateMissingFolder(const String& path)
{
    // The last check covers a folder that someone else made between the first two steps. An
    // existing file of that name also passes here; creating the next level below it then fails.
    return Exists(path) || ::CreateDirectoryW(path, _null) || IsFolder(path);
}

}

_bool FileSystem::Open(StringPtr name, ByteBuffer& buffer)
{
    return buffer.LoadFile(name);
}

_bool FileSystem::Save(_dword size, const void* data, StringPtr name)
{
    File file;
    if (!file.Open(name, GENERIC_WRITE, FILE_SHARE_READ, CREATE_ALWAYS))
        return _false;
    return data != _null ? file.Write(data, size) : file.SetSize(size);
}

_bool FileSystem::GetFileSize(StringPtr name, _dword& size)
{
    File file;
    // Access 0 asks only for the file's metadata, so no right to read its contents is needed.
    return file.Open(name, 0, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING) && file.GetSize(size);
}

// Windows does not delete a read-only file, hence the change of attributes first.
_bool FileSystem::Delete(StringPtr name)
{
    ::SetFileAttributesW(name, FILE_ATTRIBUTE_NORMAL);
    return ::DeleteFileW(name) != FALSE;
}

_bool FileSystem::CreateTempFile(String& path)
{
    _char folder[MAX_PATH + 1];
    _char name[MAX_PATH + 1];
    const DWORD length = ::GetTempPathW(MAX_PATH + 1, folder);
    // A length above MAX_PATH is the size that would have been needed, not a path. With the unique
    // number 0, GetTempFileNameW picks a free name and creates the file itself.
    if (length == 0 || length > MAX_PATH || ::GetTempFileNameW(folder, L"tsk", 0, name) == 0)
        return _false;
    path = name;
    return _true;
}

_bool FileSystem::SetHidden(StringPtr name)
{
    return ::SetFileAttributesW(name, FILE_ATTRIBUTE_NORMAL | FILE_ATTRIBUTE_HIDDEN) != FALSE;
}

_bool FileSystem::DeleteEmptyDir(StringPtr folder)
{
    return ::RemoveDirectoryW(folder) != FALSE;
}

_bool FileSystem::Copy(StringPtr source, StringPtr target)
{
    // The source is checked first so that a missing one leaves no new folders at the target.
    if (!Exists(source) || !CreateFolderOf(target))
        return _false;
    return ::CopyFileW(source, target, FALSE) != FALSE;
}

_bool FileSystem::Move(StringPtr source, StringPtr target)
{
    if (!Exists(source) || !CreateFolderOf(target))
        return _false;
    // MOVEFILE_COPY_ALLOWED lets a file move to another volume, where Windows copies it and
    // deletes the source.
    return ::MoveFileExW(source, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED) != FALSE;
}

String FileSystem::GetCurrentDir()
{
    _char folder[_PATH_CHARACTERS];
    const DWORD length = ::GetCurrentDirectoryW(_PATH_CHARACTERS, folder);
    // On success the length excludes the terminator, so it is at most 1023; a larger value is the
    // buffer size needed, and the buffer then holds no usable path.
    if (length == 0 || length >= _PATH_CHARACTERS)
        return String();
    return String(folder, length);
}

String FileSystem::GetFullPath(StringPtr path)
{
    _char full[_PATH_CHARACTERS];
    const DWORD length = ::GetFullPathNameW(path, _PATH_CHARACTERS, full, _null);
    if (length == 0 || length >= _PATH_CHARACTERS)
        return String();
    return String(full, length);
}

_bool FileSystem::IsFolder(StringPtr path)
{
    // The qualifier selects the helper above; an unqualified call would find this method again and
    // recurse without end.
    return Tessik::IsFolder(path);
}

_bool FileSystem::SetCurrentDir(StringPtr folder)
{
    // The result of CreateDir is not checked, since SetCurrentDirectoryW fails anyway when the
    // folder is still missing.
    if (!IsFolder(folder))
        CreateDir(folder);
    return ::SetCurrentDirectoryW(folder) != FALSE;
}

_bool FileSystem::CreateDir(StringPtr path)
{
    const _dword length = path.Length();
    if (length == 0)
        return _false;
    if (IsFolder(path) || path[length - 1] == L':')
        return _true;
    // Creates each parent in turn. For "C:\a\b" the separator at 2 is skipped because it follows
    // the colon, the one at 4 makes "C:\a", and the call after the loop makes "C:\a\b". Starting
    // at 1 passes over a leading separator.
    for (_dword index = 1; index < length; index++)
    {
        if (IsSeparator(path[index]) && path[index - 1] != L':' && !CreateMissingFolder(String(path, index)))
            return _false;
    }
    // A path that ends in a separator was made by the last step of the walk.
    return ::CreateDirectoryW(path, _null) || IsFolder(path);
}

_bool FileSystem::IsWritable(StringPtr folder)
{
    const _bool existed = IsFolder(folder);
    // The random number and the process id keep probes of different processes apart. The name also
    // serves as the file's content.
    const String name = StringFormatter::FormatString(L"temp%.8x_%.8x", Math::Random() + 1, ::GetCurrentProcessId());
    const String path = folder.Length() > 0 ? String(folder) + L"\\" + name : name;
    const _dword bytes = name.SizeOfBytes();
    ByteBuffer readBack;
    const _bool written = Save(bytes, (const _char*) name, path) && Open(path, readBack);
    Delete(path);
    if (!existed)
        DeleteDir(folder);
    // The sizes are compared first, so the byte comparison cannot run past the data read back.
    return written && readBack.GetSize() == bytes && Memory::MemCmp(readBack.GetData(), (const _char*) name, bytes);
}

}
