// The engine objects that the launcher's frame creates and releases, one step
// each, in the order of start-up and shutdown.
#pragma once

class VKShellContext;

namespace VKShellEngine
{

// Creates (or fetches the published) network manager, resource manager and
// resource cache; a missing one is reported and start-up goes on.
void CreateSingletons();
// Creates the BT downloader and the resource downloader around it.
void CreateDownloaders();
// Mounts the launcher's own archive "VKShell" (pack, or folder under fastrun
// and nopackage) relative to the start folder.
void MountShellArchive(VKShellContext& context);
// Releases every engine singleton in the fixed order.
void ReleaseSingletons();

}
