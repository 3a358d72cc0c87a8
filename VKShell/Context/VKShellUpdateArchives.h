// The game version's archives: each package of a version mounted under its
// own logic name, as a pack file "<name>.qlp" or, under nopackage, as the
// folder of that name, created when missing. Packages already mounted are
// passed over.
#pragma once

#include "Common/TessikTypes.h"
#include "Source/Common/Text/String.h"
#include "Source/Storage/Download/GameMainManifestInfo.h"

class VKShellContext;

namespace VKShellUpdate
{

// Mounts one package (relative to the current folder); traces
// "[SHELL] Skip archive %s" when one of that logic name exists already.
void MountPackage(const VKShellContext& context, Tessik::StringPtr name);

// Mounts every package of a tracker's version record, last to first.
void MountArchives(const VKShellContext& context, const Tessik::GameMainManifestInfo& record);

// Mounts every package of the manifest in use, last to first.
void MountManifestPackages(const VKShellContext& context);

// The game folder (created when missing) becomes the current folder and is
// mounted under the logic name "." (opened, or created when open is 0),
// beside the memory archive "qltemp" that takes temporary game files.
void MountGameFolder(const VKShellContext& context, _bool open);

}
