// The built launcher as the test programs find it.
#pragma once

#include "Source/Common/Text/String.h"

namespace VKShellTest
{

// The launcher executable of this build as a Windows path ("Z:\...").
Tessik::String LauncherExePath();
// Any path of the build as CMake hands it (a Unix path) as a Windows path.
Tessik::String BuildPath(const char* unixPath);

}
