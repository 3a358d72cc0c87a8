/*
 * Wraps a Win32 event whose handle Create replaces; until Create has succeeded, Signal and Wait
 * return false at once instead of reaching the system.
 */
#include "Source/Common/Threads/Event.h"

#include <windows.h>

namespace Tessik
{

_bool Event::Create(_bool manualReset, const _char* name)
{
    mHandle.Close();
    const _char* systemName = name != _null && name[0] != 0 ? name : _null;
    // If another event already has this name, Windows opens that one and ignores the reset mode
    // and initial state given here.
    mHandle.Reset(::CreateEventW(_null, manualReset ? TRUE : FALSE, FALSE, systemName));
    return mHandle.IsValid();
}

_bool Event::Signal()
{
    return mHandle.IsValid() && ::SetEvent(mHandle.Get()) != FALSE;
}

_bool Event::Wait()
{
    return mHandle.IsValid() && ::WaitForSingleObject(mHandle.Get(), INFINITE) == WAIT_OBJECT_0;
}

}
