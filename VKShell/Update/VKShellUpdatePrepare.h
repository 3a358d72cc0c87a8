// The update procedure's first step on the downloader's side.
#pragma once

class VKShellContext;

namespace VKShellUpdate
{

// Shell thread, once the resource downloader exists: the product prefix
// "VK_NDX_XJ", the automatic download off, and in a standalone run the
// developer options' file servers handed to the downloader through the lobby
// link (VKShellLobby::AddFSAddress, which traces each), with the automatic
// download on when there is one and nobackdownload is off. Nothing without a
// downloader.
void PrepareDownloader(const VKShellContext& context);

}
