// Running the tracker: the network and the BT session come up, the game
// versions are registered, the client links are hosted, and the tracker
// waits until the console asks it to stop.
#include "tools/Tracker/Tracker.h"

#include "tools/Common/ConsoleStop.h"
#include "tools/Common/FreePort.h"
#include "tools/Common/ToolEngine.h"
#include "tools/Common/ToolOutput.h"

#include "Source/Network/BT/Session/BTSession.h"
#include "Source/Network/BT/TrackerRole/IClientInfoLog.h"
#include "Source/Network/BT/TrackerRole/ITrackerRole.h"
#include "Source/Network/BT/TrackerRole/SeederAdmission.h"
#include "Source/Network/Core/INetworkManager.h"
#include "Source/Network/Core/NetworkManager.h"
#include "Source/Network/Sockets/AddressParser.h"
#include "Source/Network/Sockets/AddressText.h"

namespace TrackerTool
{

namespace
{

// The BT session of the tracker (the id clients name when they connect with
// a remote session id of their choice) and its link limit.
const _dword _SESSION_ID = 10;
const _dword _MAX_LINKS = 10240;

// Allows seeders on loopback and on every address of the options; 0 with an
// error line for an address that does not resolve.
_bool AdmitSeeders(Tessik::SeederAdmission& admission, const Options& options)
{
    admission.AllowLoopback(1);
    for (_dword index = 0; index < options.mSeederAddresses.Number(); index++)
    {
        const Tessik::Address address =
            Tessik::AddressParser::Resolve(Tessik::Address::_TYPE_TCP, options.mSeederAddresses[index], 0);
        if (address.mIP == 0)
        {
            ToolCommon::Print(L"bad seeder address %s\r\n", (const _char*) options.mSeederAddresses[index]);
            return _false;
        }
        admission.Allow(address.mIP);
    }
    return _true;
}

// The address of a host of the options: port 0 becomes a port the system
// chooses, one for every such host of the same IPv4 address and free for TCP
// and UDP alike (a client reaches the address it was given over both).
Tessik::Address ChooseHostPort(Tessik::INetworkManager& network, Tessik::Address address,
                               Tessik::Array<Tessik::Address>& chosen)
{
    if (address.mIP == 0 || address.mPort != 0)
        return address;
    for (_dword index = 0; index < chosen.Number(); index++)
    {
        if (chosen[index].mIP == address.mIP)
        {
            address.mPort = chosen[index].mPort;
            return address;
        }
    }
    address = ToolCommon::ChooseFreePortForBoth(network, address);
    if (address.mPort != 0)
        chosen.Append(address);
    return address;
}

// The first hosted UDP address also introduces the peers behind UDP that
// reach each other through the tracker; 0 when it cannot.
_bool OpenHelperRole(Tessik::INetworkManager& network, const Tessik::Address& address)
{
    if (!network.OpenNATHelper(address))
    {
        ToolCommon::Print(L"cannot introduce peers at udp://%s\r\n", Tessik::AddressText(address).Get());
        return _false;
    }
    ToolCommon::Print(L"[TRACKER] Introducing peers at udp://%s\r\n", Tessik::AddressText(address).Get());
    return _true;
}

// Hosts every address of the options; 2 for one without a resolved IPv4
// address or a port, 1 when one cannot be hosted, else 0.
int HostAll(Tessik::INetworkManager& network, Tessik::BTSession& session, const Options& options)
{
    Tessik::Array<Tessik::Address> chosen;
    _bool helper = _false;
    for (_dword index = 0; index < options.mHosts.Number(); index++)
    {
        const Tessik::StringPtr text = options.mHosts[index];
        const Tessik::Address address =
            ChooseHostPort(network, Tessik::AddressParser::Parse(Tessik::Address::_TYPE_TCP, text), chosen);
        if (address.mIP == 0 || address.mPort == 0)
        {
            ToolCommon::Print(L"bad host address %s\r\n", (const _char*) text);
            return 2;
        }
        if (!session.HostTrackerAt(0, address))
        {
            ToolCommon::Print(L"cannot host %s\r\n", (const _char*) text);
            return 1;
        }
        ToolCommon::Print(L"[TRACKER] Hosting %s://%s\r\n", Tessik::AddressText::SchemeOf(address),
                          Tessik::AddressText(address).Get());
        if (address.mType != Tessik::Address::_TYPE_UDP || helper)
            continue;
        if (!OpenHelperRole(network, address))
            return 1;
        helper = _true;
    }
    return 0;
}

void EnableClientLog(Tessik::IBTSession& face, Tessik::ITrackerRole& role, const Options& options)
{
    if (options.mClientLog.Length() == 0)
        return;
    role.GetClientInfoLog().SetFolder(options.mClientLog);
    face.EnableClientInfoLog(1);
}

int RunSession(Tessik::INetworkManager& network, Tessik::IResourceManager& resources, const void* given)
{
    const Options& options = *static_cast<const Options*>(given);
    Tessik::IBTSession* face = network.CreateBTSession(_SESSION_ID, _MAX_LINKS);
    Tessik::BTSession* session =
        face != nullptr ? Tessik::BTSession::Find(static_cast<Tessik::NetworkManager&>(network), _SESSION_ID) : nullptr;
    if (session == nullptr)
    {
        ToolCommon::Print(L"cannot create the tracker session\r\n");
        return 1;
    }
    // Nothing reaches the session before it hosts, so its role is set up
    // without the network lock.
    Tessik::ITrackerRole& role = session->GetTrackerRole();
    if (!AdmitSeeders(role.GetAdmission(), options))
        return 2;
    EnableClientLog(*face, role, options);
    const _dword versions = RegisterVersions(*face, resources, options.mVersions);
    ToolCommon::Print(L"[TRACKER] %u game versions registered from %s\r\n", versions,
                      (const _char*) options.mVersions);
    const int hosted = HostAll(network, *session, options);
    if (hosted != 0)
        return hosted;
    ToolCommon::Print(L"[TRACKER] Running\r\n");
    ToolCommon::ConsoleStop::Wait(ToolCommon::ConsoleStop::_WAIT_FOREVER);
    face->StopTracker();
    network.ReleaseBTSession(&face);
    return 0;
}

}

int Run(const Options& options)
{
    return ToolCommon::RunWithEngine(RunSession, &options);
}

}
