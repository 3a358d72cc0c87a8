/*
 * Log texts are appended as UTF-16 through a plain file handle that the caller keeps. Create turns
 * the invalid handle into null, and Write and Close accept null, so a log that failed to open is
 * simply skipped.
 */
#include "Source/Common/Diagnostics/LogFile.h"
#include "Source/Common/Text/String.h"

#include <windows.h>

namespace Tessik
{

namespace
{

const _char _BYTE_ORDER_MARK = 0xFEFF;

_bool WriteBytes(HANDLE file, const void* data, _dword size)
{
    DWORD written = 0;
    return ::WriteFile(file, data, size, &written, _null) && written == size;
}

// Moves to the start first, because SetEndOfFile cuts the file at the current position.
void RestartEmpty(HANDLE file)
{
    ::SetFilePointer(file, 0, _null, FILE_BEGIN);
    ::SetEndOfFile(file);
    WriteBytes(file, &_BYTE_ORDER_MARK, sizeof(_BYTE_ORDER_MARK));
}

}

void* LogFile::Create(const _char* path)
{
    HANDLE file = ::CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ, _null, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, _null);
    if (file == INVALID_HANDLE_VALUE)
        return _null;
    WriteBytes(file, &_BYTE_ORDER_MARK, sizeof(_BYTE_ORDER_MARK));
    return file;
}

void LogFile::Write(void* file, const _char* text, _dword maxSize)
{
    if (file == _null)
        return;
    DWORD high = 0;
    const DWORD size = ::GetFileSize(file, &high);
    // The size is tested before the new text is added: with maxSize 100, a file of 100 bytes still
    // grows, and the next write empties it.
    if (high != 0 || (size != INVALID_FILE_SIZE && size > maxSize))
        RestartEmpty(file);
    ::SetFilePointer(file, 0, _null, FILE_END);
    WriteBytes(file, text, StringQuery::Length(text) * sizeof(_char));
}

void LogFile::Close(void* file)
{
    if (file != _null)
        ::CloseHandle(file);
}

}
