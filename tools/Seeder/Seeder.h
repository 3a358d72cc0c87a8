// VKSeeder: a seeder on the engine's BT session. It shares every game version
// of the versions folder (laid out as the tracker's: one sub-folder per
// product, holding the manifests and packs that the pack tool made), logs in
// at the tracker as its seeder, serves the version files to every peer,
// logs to the console and runs until it is stopped. When the tracker link is
// lost it connects and logs in again, keeping its port and its peers' links.
//
//   VKSeeder --tracker tcp://127.0.0.1:PORT --versions FOLDER
//            [--listen tcp://127.0.0.1:PORT]
//
// --tracker may name udp:// instead. --listen is where peers reach it, over
// TCP and UDP at the same port; port 0 (the default, on 127.0.0.1) lets the
// system choose. Once the tracker has answered the login the console gets
//   [SEEDER] Serving tcp://A.B.C.D:PORT and udp://A.B.C.D:PORT
//
// Exit codes: 0 after a stop, 1 when it has nothing to share or cannot reach
// or log in at the tracker, 2 for a wrong command line.
#pragma once

#include "Common/TessikTypes.h"
#include "Source/Common/Text/String.h"
#include "Source/Network/Sockets/Address.h"
#include "tools/Common/ToolCommandLine.h"

namespace Tessik
{
class BTSession;
class INetworkManager;
}

namespace SeederTool
{

// What the command line asks for; addresses are kept as text until the
// network is up.
struct Options
{
    Tessik::String mTracker;
    Tessik::String mVersions;
    Tessik::String mListen;
};

// Reads the arguments after the program name; 0 for an unknown or repeated
// option, an option without its value, or no tracker or versions folder.
_bool ReadOptions(const ToolCommon::CommandLine& line, Options& options);

// Shares the versions folder and serves it until the console asks to stop;
// the exit code.
int Run(const Options& options);

// The seeder's side of its tracker link.
class TrackerLink
{
public:
    TrackerLink(Tessik::INetworkManager& network, Tessik::BTSession& session, const Tessik::Address& tracker,
                const Tessik::Address& listen);

    // Connects to the tracker (trying again while it is still starting, up
    // to a minute), hosts the peer links unless an earlier login did and
    // logs in as the seeder; 1 once the tracker answered the login.
    _bool Connect();
    // 1 while the tracker link is up.
    _bool IsUp();

private:
    _bool ConnectOnce();
    _bool LogIn();
    _bool WaitForLoginAnswer();

    Tessik::INetworkManager& mNetwork;
    Tessik::BTSession& mSession;
    Tessik::Address mTracker;
    Tessik::Address mListen;
};

}
