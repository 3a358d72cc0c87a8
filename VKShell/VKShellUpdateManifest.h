// The manifest in use as the update procedure measures it.
#pragma once

#include "Common/TessikTypes.h"

namespace VKShellUpdate
{

// The bytes of every entry of the manifest in use (total) and of those that no
// mounted archive holds (missing); both 0 without a resource manager.
void CountManifestFiles(_dword& total, _dword& missing);

}
