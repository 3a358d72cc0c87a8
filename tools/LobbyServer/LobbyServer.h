// VKLobby: the lobby of a local deployment. Its index server (the lobby
// stand-in's) logs clients in, announces the file servers (the trackers that
// hand out the game files) and the game versions that the lobby accepts, and
// lists an account server that accepts every account's login and session; it
// logs to the console and runs until it is stopped.
//
//   VKLobby --file-server tcp://127.0.0.1:PORT [--file-server ...]...
//           --version MAJOR.MINOR [--version ...]... [--listen tcp://127.0.0.1:PORT]
//
// A version is written as the launcher shows it ("1.002": major 1, minor 2
// thousandths). --listen is where clients reach the index server over TCP;
// port 0 (the default, on 127.0.0.1) lets the system choose. Once it listens
// the console gets each file server and version, then
//   [LOBBY] Serving tcp://A.B.C.D:PORT
// and a line for every message a client sends it.
//
// Exit codes: 0 after a stop, 1 when it cannot listen, 2 for a wrong command
// line.
#pragma once

#include "Common/Array.h"
#include "Common/TessikTypes.h"
#include "Source/Common/Text/String.h"
#include "tools/Common/ToolCommandLine.h"

namespace LobbyServerTool
{

// What the command line asks for; addresses are kept as text until the
// network is up, versions in their packed form (major << 16 | minor).
struct Options
{
    Tessik::Array<Tessik::String> mFileServers;
    Tessik::Array<_dword> mVersions;
    Tessik::String mListen;
};

// Reads the arguments after the program name; 0 for an unknown or repeated
// option, an option without its value, a version that is no version, or no
// file server or version.
_bool ReadOptions(const ToolCommon::CommandLine& line, Options& options);

// The packed form of a version text "MAJOR.MINOR" with a major number up to
// 65535 and one to three digits of thousandths ("1.2" is 1.200); 0 for
// anything else and for version 0.000.
_dword ParseVersion(Tessik::StringPtr text);

// Serves the lobby until the console asks it to stop; the exit code (2 for
// an address of the options that is no address).
int Run(const Options& options);

}
