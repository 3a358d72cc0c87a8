// VKTracker: a tracker on the engine's tracker role. It hosts client links on
// the given addresses, registers every game version found in the versions
// folder (one sub-folder per product, holding the manifests and packs that
// the pack tool made), logs to the console and runs until it is stopped.
//
//   VKTracker --host tcp://127.0.0.1:PORT [--host udp://...] --versions FOLDER
//             [--seeder-address ADDRESS]... [--client-log FOLDER]
//
// Exit codes: 0 after a stop, 1 when the tracker could not start, 2 for a
// wrong command line.
#pragma once

#include "Common/Array.h"
#include "Common/String.h"
#include "Common/TessikTypes.h"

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
_bool ReadOptions(int count, wchar_t** arguments, Options& options);

// Starts the tracker and runs it until the console asks it to stop; the exit
// code (2 for an address of the options that is no address).
int Run(const Options& options);

// Mounts every product folder of folder and registers its manifests ("*.qlmf")
// with session; returns the number registered.
_dword RegisterVersions(Tessik::IBTSession& session, Tessik::IResourceManager& resources,
                        Tessik::StringPtr folder);

}
