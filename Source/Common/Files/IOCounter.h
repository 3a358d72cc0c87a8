// The I/O statistics of the foundation's file functions. Every open, read and
// write goes to the storage hook (Source/Common/Files/StorageHook.h), which counts it with
// the published resource manager; without a hook, nothing is counted.
#pragma once

#include "Common/TessikTypes.h"

namespace Tessik
{

class IOCounter
{
public:
    // One open (or seek) of a file.
    static void CountOpen();
    // One read of bytes bytes.
    static void CountRead(_dword bytes);
    // One write of bytes bytes.
    static void CountWrite(_dword bytes);
};

}
