// The engine objects that the launcher's frame creates and releases, one step
// each, in the order of start-up and shutdown.
#pragma once

class VKShellContext;

namespace VKShellEngine
{

// Creates (or fetches the published) network manager, resource manager and
// resource cache; a missing one is reported and start-up goes on.
void CreateSingletons();
// The developer option debugresource: resources are read from the disk first.
void ApplyDebugResource(const VKShellContext& context);
// Creates the BT downloader and the resource downloader around it.
void CreateDownloaders();
// Mounts the launcher's own archive "VKShell" (pack, or folder under fastrun
// and nopackage) relative to the start folder.
void MountShellArchive(const VKShellContext& context);
// Unless a game library is loaded or debuglibrary is set, the game library is
// taken only from the mounted archives.
void RestrictLibrariesToArchives(const VKShellContext& context);
// Releases every engine singleton in the fixed order.
void ReleaseSingletons();

}
