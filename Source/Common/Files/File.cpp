/*
 * Wraps a Win32 file handle for synchronous reading, writing, seeking and resizing. Open must
 * succeed before the other operations are of use, and it replaces a handle held before. The
 * handle's file position is shared state: Read, Write and WriteText advance it, Seek sets it, and
 * SetSize moves it for a moment and puts it back.
 */
#include "Source/Common/Files/File.h"
#include "Common/Assert.h"
#include "Source/Common/Files/FileSystem.h"
#include "Source/Common/Files/IOCounter.h"
#include "Source/Common/Memory/Memory.h"
#include "Source/Common/Text/StringFormatter.h"

#include <windows.h>

namespace Tessik
{

namespace
{

// Strips the class's own bits before the share word reaches Windows: 0x10000001 becomes share mode
// 1, with delete-on-close passed as a file flag instead.
const _dword _SHARE_MODE_MASK = 0x0FFFFFFF;
const _dword _WRITE_ACCESS = GENERIC_WRITE | GENERIC_ALL;

// Creates the folders in front of the file name of path.
void CreateFolderOf(StringPtr path)
{
    const String folder = StringFormatter::GetFilePath(path, _true);
    if (folder.Length() > 0)
        FileSystem::CreateDir(folder);
}

_bool MoveTo(HANDLE handle, _dword position)
{
    LARGE_INTEGER offset;
    // The 32-bit position is widened without a sign, so positions from 2 GiB up to just under 4
    // GiB stay positive.
    offset.QuadPart = position;
    return ::SetFilePointerEx(handle, offset, _null, FILE_BEGIN) != FALSE;
}

}

File::File() : mHandle(INVALID_HANDLE_VALUE)
{
}

File::~File()
{
    Close();
}

_bool File::Open(StringPtr name, _dword access, _dword share, _dword disposition)
{
    Close();
    if (disposition == CREATE_ALWAYS)
        CreateFolderOf(name);
    // Windows refuses write access to a read-only file, and CREATE_ALWAYS on a hidden one. The
    // result is ignored because the file may not exist yet.
    if ((access & _WRITE_ACCESS) != 0)
        ::SetFileAttributesW(name, FILE_ATTRIBUTE_NORMAL);
    IOCounter::CountOpen();
    DWORD flags = FILE_ATTRIBUTE_NORMAL;
    if ((share & _SHARE_DELETE_ON_CLOSE) != 0)
        flags |= FILE_FLAG_DELETE_ON_CLOSE;
    mHandle = ::CreateFileW(name, access, share & _SHARE_MODE_MASK, _null, disposition, flags, _null);
    return IsOpen();
}

void File::Close()
{
    if (!IsOpen())
        return;
    ::CloseHandle(mHandle);
    mHandle = INVALID_HANDLE_VALUE;
}

_bool File::IsOpen() const
{
    // Both values count as closed, since Win32 calls differ in which one they return on failure.
    return mHandle != INVALID_HANDLE_VALUE && mHandle != _null;
}

_bool File::Read(void* buffer, _dword n, _dword* count)
{
    if (n == 0)
        return _true;
    TESSIK_ASSERT(buffer != _null);
    if (buffer == _null)
        return _false;
    IOCounter::CountRead(n);
    DWORD read = 0;
    if (!::ReadFile(mHandle, buffer, n, &read, _null))
        return ::GetLastError() == ERROR_IO_PENDING;
    if (count != _null)
    {
        *count = read;
        return _true;
    }
    return read == n;
}

_bool File::Write(const void* buffer, _dword n)
{
    if (n == 0)
        return _true;
    TESSIK_ASSERT(buffer != _null);
    if (buffer == _null)
        return _false;
    IOCounter::CountWrite(n);
    DWORD written = 0;
    if (!::WriteFile(mHandle, buffer, n, &written, _null))
        return ::GetLastError() == ERROR_IO_PENDING;
    return written == n;
}

_bool File::WriteText(StringPtr text)
{
    char* ansi = StringFormatter::UnicodeToAnsi(text, _null, 0);
    if (ansi == _null)
        return _false;
    // The converted copy belongs to this method and is freed whether or not the write succeeds.
    const _bool written = Write(ansi, (_dword) ::lstrlenA(ansi));
    Memory::Free(ansi);
    return written;
}

_bool File::Seek(_dword position)
{
    IOCounter::CountOpen();
    return MoveTo(mHandle, position);
}

_bool File::SetSize(_dword size)
{
    LARGE_INTEGER zero, previous;
    zero.QuadPart = 0;
    // Moving by zero from the current position changes nothing but reports where the pointer
    // stands, for the way back.
    if (!::SetFilePointerEx(mHandle, zero, &previous, FILE_CURRENT))
        return _false;
    // SetEndOfFile cuts or extends at the file pointer, so the pointer has to move first. With the
    // pointer at 10 and size 100, the file ends at 100 and the pointer returns to 10.
    const _bool resized = MoveTo(mHandle, size) && ::SetEndOfFile(mHandle);
    ::SetFilePointerEx(mHandle, previous, _null, FILE_BEGIN);
    return resized;
}

_bool File::GetSize(_dword& size) const
{
    LARGE_INTEGER bytes;
    // A non-zero high part means 4 GiB or more, which a _dword cannot hold; size is then left
    // untouched.
    if (!::GetFileSizeEx(mHandle, &bytes) || bytes.HighPart != 0)
        return _false;
    size = bytes.LowPart;
    return _true;
}

}
