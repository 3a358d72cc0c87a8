// Running the seeder: the network and the BT session come up, the versions
// folder is mounted and shared, the seeder logs in at its tracker and serves
// until the console asks it to stop, logging in again after a lost link with
// the peer links it hosts and the peers on them.
#include "tools/Seeder/Seeder.h"

#include "tools/Common/ConsoleStop.h"
#include "tools/Common/ToolAddressOption.h"
#include "tools/Common/ToolEngine.h"
#include "tools/Common/ToolOutput.h"
#include "tools/Common/VersionsFolder.h"

#include "Source/Network/BT/Session/BTSession.h"
#include "Source/Network/Core/NetworkManager.h"

namespace SeederTool
{

namespace
{

// The seeder's BT session: the id that peer lists name for a seeder, and its
// link limit.
const _dword _SESSION_ID = 10;
const _dword _MAX_LINKS = 10240;
// How often the seeder looks at its tracker link, in milliseconds.
const _dword _WATCH_STEP = 500;

// Mounts and shares the versions folder; the number of files shared.
_dword ShareVersions(Tessik::BTSession& session, Tessik::IResourceManager& resources, const Options& options)
{
    ToolCommon::VersionsFolder versions(options.mVersions);
    const _dword products = versions.Mount(resources);
    const _dword shared = versions.Share(session, resources);
    ToolCommon::Print(L"[SEEDER] %u files of %u products shared from %s\r\n", shared, products,
                      (const _char*) options.mVersions);
    return shared;
}

// Serves until a stop; 1 when the tracker link was lost for good.
int Serve(TrackerLink& link)
{
    while (!ToolCommon::ConsoleStop::Wait(_WATCH_STEP))
    {
        if (link.IsUp())
            continue;
        ToolCommon::Print(L"[SEEDER] The tracker link was lost; connecting again\r\n");
        if (!link.Connect())
            return 1;
    }
    return 0;
}

int RunSession(Tessik::INetworkManager& network, Tessik::IResourceManager& resources, const void* given)
{
    const Options& options = *static_cast<const Options*>(given);
    Tessik::Address tracker, listen;
    if (!ToolCommon::ReadAddress(options.mTracker, _false, tracker) || !ToolCommon::ReadAddress(options.mListen, _true, listen))
        return 2;
    Tessik::IBTSession* face = network.CreateBTSession(_SESSION_ID, _MAX_LINKS);
    Tessik::BTSession* session =
        face != nullptr ? Tessik::BTSession::Find(static_cast<Tessik::NetworkManager&>(network), _SESSION_ID) : nullptr;
    if (session == nullptr)
    {
        ToolCommon::Print(L"cannot create the seeder session\r\n");
        return 1;
    }
    if (ShareVersions(*session, resources, options) == 0)
        return 1;
    TrackerLink link(network, *session, tracker, listen);
    const int code = link.Connect() ? Serve(link) : 1;
    face->Logout();
    network.ReleaseBTSession(&face);
    return code;
}

}

int Run(const Options& options)
{
    return ToolCommon::RunWithEngine(RunSession, &options);
}

}
