// The factory of the HTTP file downloader.
#pragma once

#include "Source/Storage/Download/IFileDownloader.h"

namespace Tessik
{

// A new HTTP downloader without servers; the owner destroys it through slot 0.
IFileDownloader* CreateHTTPDownloader();

}
