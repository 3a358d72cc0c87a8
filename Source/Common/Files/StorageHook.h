// The few calls the foundation makes into resource storage, which lies above
// it: counting the I/O of the file functions, and putting the debug files of
// the libraries storage loaded in place for a call-stack walk. Storage
// registers its hook with this module's foundation when it publishes a
// resource manager; without a hook nothing is counted and no debug file is
// asked for.
#pragma once

#include "Common/TessikTypes.h"

namespace Tessik
{

class IStorageHook
{
public:
    // One open (or seek) of a file.
    virtual void CountOpen() = 0;
    // One read of bytes bytes.
    virtual void CountRead(_dword bytes) = 0;
    // One write of bytes bytes.
    virtual void CountWrite(_dword bytes) = 0;
    // Puts the debug files of every library storage loaded in place, so that
    // their frames get names.
    virtual void LoadAllLibraryDebugFile() = 0;
    // Removes those files again.
    virtual void FreeAllLibraryDebugFile() = 0;
};

class StorageHook
{
public:
    // Makes hook (null for none) this module's storage hook; it must live as
    // long as the module. Main thread, at start-up.
    static void Register(IStorageHook* hook);
    // This module's storage hook, or null. Any thread.
    static IStorageHook* Get();
};

}
