// The factory of the process's resource downloader.
#pragma once

#include "Source/Storage/Download/IResourceDownloader.h"

namespace Tessik
{

class IFileDownloader;

// The published resource downloader (GetResourceDownloaderSingleton); when
// there is none, a new one around fileDownloader (which it owns from then on;
// may be null), published under "TessikResourceDownloader" and released by
// ReleaseAllSingletons. Main thread.
IResourceDownloader* CreateResourceDownloader(IFileDownloader* fileDownloader);

}
