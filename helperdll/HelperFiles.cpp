/*
 * Deletes a file or swaps one for another, waiting through the caller's RetryPolicy while
 * something still holds the target. Replace is the main path: it checks both names, waits until
 * the destination can be opened exclusively, renames it aside, brings the source in, and then
 * drops the aside file or renames it back. Nothing is shared between calls, so the order of those
 * steps alone keeps the old file recoverable.
 */
#include "helperdll/HelperFiles.h"
#include "helperdll/HelperCommand.h"

#include <windows.h>

namespace TessikHelper
{

namespace
{

const _char* const _ASIDE_SUFFIX = L".exeold";

_bool Exists(const _char* file)
{
    // A path whose attributes cannot be read counts as missing, whatever the reason.
    return ::GetFileAttributesW(file) != INVALID_FILE_ATTRIBUTES;
}

_bool IsPlainFile(const _char* file)
{
    const DWORD attributes = ::GetFileAttributesW(file);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

_bool IsNamed(const _char* file)
{
    return file != _null && file[0] != 0;
}

// 1 when the file can be opened for writing and deleting, sharing nothing: no
// other handle and no running image holds it.
_bool OpensExclusively(const _char* file)
{
    ::SetFileAttributesW(file, FILE_ATTRIBUTE_NORMAL);
    // A share mode of 0 makes the open fail while another handle is there. The attributes were
    // reset first because a read-only file refuses GENERIC_WRITE.
    HANDLE handle = ::CreateFileW(file, GENERIC_READ | GENERIC_WRITE | DELETE, 0, _null, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, _null);
    if (handle == INVALID_HANDLE_VALUE)
        return _false;
    ::CloseHandle(handle);
    return _true;
}

// destination + ".exeold" into aside (of _COMMAND_CHARACTERS + 8); 0 when the
// name does not fit.
_bool MakeAsideName(const _char* destination, _char* aside, _dword size)
{
    _dword length = 0;
    for (; destination[length] != 0; length++)
    {
        // The 8 covers the seven suffix characters and the terminator. With size 1032 a name of
        // 1024 characters still fits: the suffix fills 1024 to 1030 and the terminator takes 1031.
        if (length + 8 >= size)
            return _false;
        aside[length] = destination[length];
    }
    for (_dword index = 0; _ASIDE_SUFFIX[index] != 0; index++)
        aside[length++] = _ASIDE_SUFFIX[index];
    aside[length] = 0;
    return _true;
}

_bool MoveOrCopy(const _char* source, const _char* destination)
{
    return ::MoveFileW(source, destination) || ::CopyFileW(source, destination, FALSE);
}

}

_bool DeleteWaiting(const _char* file, const RetryPolicy& retry)
{
    for (_dword attempt = 1; Exists(file); attempt++)
    {
        ::SetFileAttributesW(file, FILE_ATTRIBUTE_NORMAL);
        // The second test accepts a file that something else removed between the two calls.
        if (::DeleteFileW(file) || !Exists(file))
            return _true;
        if (!retry.mPause(retry.mContext, attempt))
            return _false;
    }
    return _true;
}

_bool WaitUntilFree(const _char* file, const RetryPolicy& retry)
{
    // A folder cannot be opened this way, so it uses up the attempts and ends in 0.
    for (_dword attempt = 1; Exists(file) && !OpensExclusively(file); attempt++)
        if (!retry.mPause(retry.mContext, attempt))
            return _false;
    return _true;
}

_bool Replace(const _char* source, const _char* destination, const RetryPolicy& retry)
{
    _char aside[_COMMAND_CHARACTERS + 8];
    if (!IsNamed(source) || !IsNamed(destination) || !IsPlainFile(source) ||
        !MakeAsideName(destination, aside, _COMMAND_CHARACTERS + 8))
        return _false;
    if (!WaitUntilFree(destination, retry))
        return _false;
    const _bool hadOld = Exists(destination);
    // The replace flag lets a leftover aside file from an earlier run be overwritten.
    if (hadOld && !::MoveFileExW(destination, aside, MOVEFILE_REPLACE_EXISTING))
        return _false;
    if (!MoveOrCopy(source, destination))
    {
        // The flag is needed here too, as a failed copy may have left a partial destination. If
        // source and destination are the same file, the rename aside took both, and this brings it
        // back.
        if (hadOld)
            ::MoveFileExW(aside, destination, MOVEFILE_REPLACE_EXISTING);
        return _false;
    }
    // Only cleanup: a failed delete leaves the aside file behind but the result is still 1.
    if (hadOld)
        ::DeleteFileW(aside);
    return _true;
}

}
