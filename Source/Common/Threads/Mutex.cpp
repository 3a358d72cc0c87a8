/*
 * Creates or opens a named mutex and notes whether the name existed already.
 */
#include "Source/Common/Threads/Mutex.h"

#include <windows.h>

namespace Tessik
{

_bool Mutex::Create(const _char* name)
{
    // The old handle goes first: while it is open, creating the same name again would report this
    // object's own mutex as already existing.
    mHandle.Close();
    mHandle.Reset(::CreateMutexW(_null, TRUE, name));
    mExisted = mHandle.IsValid() && ::GetLastError() == ERROR_ALREADY_EXISTS;
    return mHandle.IsValid();
}

}
