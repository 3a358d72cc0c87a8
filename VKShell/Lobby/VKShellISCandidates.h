// The index servers that the launcher asks the lobby framework to try, in
// order: the developer options' isaddress lines when there are any; else the
// lobby's default index server (the framework's setting, a literal address,
// so no name server is asked) on the launcher's two ports, then the cached
// list's usable lines.
#pragma once

#include "Common/TessikTypes.h"
#include "Source/Network/Sockets/Address.h"

class VKShellContext;

namespace VKShellISCandidates
{

enum
{
    _MAX_CANDIDATES = 64,
    _DEFAULT_PORT = 7788,
    _SECOND_DEFAULT_PORT = 8088,
};

// Fills list with at most _MAX_CANDIDATES candidates and returns their
// number. The defaults and the cached lines are TCP whatever their text says;
// isaddress lines keep the type they were given. Needs the network manager
// (its address parser); none without it.
_dword Collect(const VKShellContext& context, Tessik::Address (&list)[_MAX_CANDIDATES]);

}
