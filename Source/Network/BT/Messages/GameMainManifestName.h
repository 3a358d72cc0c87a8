// The names under which a product's archive holds its game manifests.
#pragma once

#include "Common/TessikTypes.h"
#include "Source/Common/Text/String.h"

namespace Tessik
{

namespace GameMainManifestName
{

// 1 when path is a folder, "\" and a name that begins with a lower-case "g",
// reads "gamemain_v" at its start without regard to case and has exactly the
// extension "qlmf".
_bool IsManifestPath(StringPtr path);

}

}
