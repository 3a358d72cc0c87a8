// The lock under which the process's file downloaders run and write their
// tasks' progress: the published network manager's. The resource downloader
// takes it around its calls into its file downloader and while it reads that
// progress (network manager before resource storage). Storage does not know
// the network: the network's distribution factory registers how the lock is
// found when the first network manager is made.
#pragma once

#include "Source/Common/Threads/Lock.h"

namespace Tessik
{

// The lock, or null while there is none.
typedef CriticalSection* (*FileDownloaderLockFinder)();

// Makes finder (null for none) the way GetFileDownloaderLock finds the lock.
// Before any file downloader runs.
void SetFileDownloaderLockFinder(FileDownloaderLockFinder finder);

// The lock, or null when no finder is registered or it finds none. Any thread.
CriticalSection* GetFileDownloaderLock();

}
