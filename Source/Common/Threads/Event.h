// Tessik::Event: a Win32 event object held by its handle.
#pragma once

#include "Common/TessikTypes.h"
#include "Source/Common/Memory/AutoHandle.h"

namespace Tessik
{

class Event
{
public:
    Event() {}

    // Closes a previous event, then creates one that is not signalled (no
    // security attributes; unnamed when name is null or empty). 1 on success.
    _bool Create(_bool manualReset, const _char* name);
    // Closes the event when there is one.
    void Close() { mHandle.Close(); }

    // Signals the event. 1 on success.
    _bool Signal();
    // Waits without a time limit; 1 when the event was signalled.
    _bool Wait();
    // The event's handle, null when there is none; the event keeps owning it.
    void* GetHandle() const { return mHandle.Get(); }

private:
    AutoHandle mHandle;
};

}
