// ToolCommon::RunWithEngine: how a tool that runs until it is stopped brings
// the engine up and down around its work.
#pragma once

#include "Common/TessikTypes.h"

namespace Tessik
{
class INetworkManager;
class IResourceManager;
}

namespace ToolCommon
{

// The work of a tool on the engine, given the tool's options; its exit code.
typedef int (*EngineWork)(Tessik::INetworkManager& network, Tessik::IResourceManager& resources,
                          const void* options);

// Listens for the console's stop, sends the engine's trace to the console
// (or, when the output is no console, to log files in the folder "Log"
// beside the program), creates the resource manager and the network manager,
// runs work and releases every engine singleton afterwards. The work's exit
// code; 1 when the stop cannot be listened for.
int RunWithEngine(EngineWork work, const void* options);

}
