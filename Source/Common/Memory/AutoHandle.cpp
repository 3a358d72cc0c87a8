/*
 * Keeps one Win32 handle. Closing clears the field, so a second Close or the destructor finds
 * nothing left to close.
 */
#include "Source/Common/Memory/AutoHandle.h"

#include <windows.h>

namespace Tessik
{

AutoHandle::AutoHandle(void* handle)
    : mHandle(handle)
{
}

AutoHandle::~AutoHandle()
{
    Close();
}

_bool AutoHandle::IsValid(void* handle)
{
    return handle != _null && handle != INVALID_HANDLE_VALUE;
}

void AutoHandle::Reset(void* handle)
{
    Close();
    mHandle = handle;
}

void AutoHandle::Close()
{
    if (IsValid(mHandle))
        ::CloseHandle(mHandle);
    mHandle = _null;
}

}
