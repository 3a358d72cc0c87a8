// Test support: a game version of the sample game library in a versions
// folder, served by our tracker program (which registers it) and our seeder
// program (which shares it), both as processes of their own on loopback
// ports the system chose.
#pragma once

#include "Common/TessikTypes.h"
#include "Source/Common/Text/String.h"
#include "tests/Support/TestProcess.h"

namespace ShellTest
{

class VersionServers
{
public:
    // The manifest of the version, as the tracker names it.
    static const _char* const _MANIFEST;

    // Ends both programs.
    ~VersionServers();

    // Builds version 1.002 of product "VK_NDX_XJ" (the pack "vkgamemain.qlp"
    // of package vkgamemain and the manifest) under root\versions, starts the
    // tracker and then the seeder logged in at it; 1 once the seeder serves.
    _bool Start(const Tessik::String& root);
    // The tracker's port (0 before Start succeeded).
    _word TrackerPort() const { return mPort; }
    // "tracker: ... seeder: ..." of what the programs printed, for failures.
    std::string Outputs() const;

private:
    _bool BuildVersion(const Tessik::String& root);

    TestSupport::ChildProcess mTracker;
    TestSupport::ChildProcess mSeeder;
    _word mPort = 0;
};

}
