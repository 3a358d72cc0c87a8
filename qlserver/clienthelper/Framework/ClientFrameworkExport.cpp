// The export that makes a framework on the engine's own processor and link.
#include "qlserver/clienthelper/Framework/ClientFramework.h"

#include "qlserver/clienthelper/BP/BuddyClient.h"
#include "qlserver/clienthelper/CP/ChatClient.h"
#include "qlserver/clienthelper/MP/GameClient.h"

#include <new>

namespace
{

QLFC::QLIP::IQLIP* CreateLobbyProcessor()
{
    return QLFC::QLIP::CreateQLIPProcessor();
}

// Plain new throws when memory runs out, so this does not return null for that reason.
QLClientHelper1::ChatClient* CreateChatClient()
{
    return new QLClientHelper1::ChatClient();
}

QLClientHelper1::BuddyClient* CreateBuddyClient()
{
    return new QLClientHelper1::BuddyClient();
}

QLClientHelper1::GameClient* CreateGameClient()
{
    return new QLClientHelper1::GameClient();
}

// The entries are matched by position, so their order must follow the fields of FrameworkParts.
// The null holds the third place, and removing it would shift the three client makers.
const QLClientHelper1::FrameworkParts _ENGINE_PARTS = { CreateLobbyProcessor, QLClientHelper1::CreateIPCClient, _null,
                                                        CreateChatClient, CreateBuddyClient,
                                                        CreateGameClient };

}

extern "C" QLClientHelper1::IClientFramework* CreateClientFramework()
{
    // With nothrow, a failed allocation of the framework object gives null, which the caller has
    // to test for.
    return new (std::nothrow) QLClientHelper1::ClientFramework(_ENGINE_PARTS);
}
