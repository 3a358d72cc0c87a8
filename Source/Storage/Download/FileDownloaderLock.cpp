/*
 * Keeps one process-wide finder pointer and calls it anew on each request, so no lock address is
 * cached.
 */
#include "Source/Storage/Download/FileDownloaderLock.h"

namespace Tessik
{

namespace
{

FileDownloaderLockFinder sFinder = _null;

}

void SetFileDownloaderLockFinder(FileDownloaderLockFinder finder)
{
    sFinder = finder;
}

CriticalSection* GetFileDownloaderLock()
{
    return sFinder != _null ? sFinder() : _null;
}

}
