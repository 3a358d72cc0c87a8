// Tessik::Mutex: a named Win32 mutex held by its handle (the launcher's
// single-instance mutex).
#pragma once

#include "Common/TessikTypes.h"
#include "Source/Common/Memory/AutoHandle.h"

namespace Tessik
{

class Mutex
{
public:
    Mutex() : mExisted(_false) {}

    // Closes a previous mutex, then creates the named mutex owned by the caller
    // (no security attributes). 1 on success. When a mutex of that name existed
    // already, the handle refers to it and it is not owned (see Existed).
    _bool Create(const _char* name);
    // Closes the mutex when there is one.
    void Close() { mHandle.Close(); }

    // 1 when the last Create found the mutex already made by another holder.
    _bool Existed() const { return mExisted; }
    // The mutex's handle, null when there is none; the mutex keeps owning it.
    void* GetHandle() const { return mHandle.Get(); }

private:
    AutoHandle mHandle;
    _bool mExisted;
};

}
