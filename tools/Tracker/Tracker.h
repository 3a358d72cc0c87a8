// VKTracker: a tracker on the engine's tracker role. It hosts client links on
// the given addresses, registers every game version found in the versions
// folder (one sub-folder per product, holding the manifests and packs that
// the pack tool made), logs to the console and runs until it is stopped.
//
//   VKTracker --host tcp://127.0.0.1:PORT [--host udp://...] --versions FOLDER
//             [--seeder-address ADDRESS]... [--client-log FOLDER]
//
// Hosts at port 0 get a port the system chooses, the same one for every such
// host of one IPv4 address (so "--host tcp://127.0.0.1:0 --host
// udp://127.0.0.1:0" hosts both protocols at one port); every hosted address
// is printed as "[TRACKER] Hosting tcp://A.B.C.D:PORT". The first hosted UDP
// address also introduces peers behind UDP to each other (the NAT helper
// that clients of the tracker use): "[TRACKER] Introducing peers at
// udp://A.B.C.D:PORT". Then "[TRACKER] Running".
//
// Exit codes: 0 after a stop, 1 when the tracker could not start, 2 for a
// wrong command line.
#pragma once

#include "Common/Array.h"
#include "Common/TessikTypes.h"
#include "Source/Common/Text/String.h"
#include "tools/Common/ToolCommandLine.h"

namespace Tessik
{
class IBTSession;
class IResourceManager;
}

namespace TrackerTool
{

// What the command line asks for; addresses are kept as text until the
// network is up.
struct Options
{
    Tessik::Array<Tessik::String> mHosts;
    Tessik::String mVersions;
    Tessik::Array<Tessik::String> mSeederAddresses;
    Tessik::String mClientLog;
};

// Reads the arguments after the program name; 0 for an unknown option, an
// option without its value, or no host or versions folder.
_bool ReadOptions(const ToolCommon::CommandLine& line, Options& options);

// Starts the tracker and runs it until the console asks it to stop; the exit
// code (2 for an address of the options that is no address).
int Run(const Options& options);

// Mounts every product folder of folder, registers its manifests ("*.qlmf")
// with session and shares the version files, so that the tracker answers its
// clients' requests for peers of them; returns the number registered.
_dword RegisterVersions(Tessik::IBTSession& session, Tessik::IResourceManager& resources,
                        Tessik::StringPtr folder);

}
