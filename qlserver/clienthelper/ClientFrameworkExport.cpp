// The export that makes a framework on the engine's own processor and link.
#include "ClientFramework.h"

#include <new>

namespace
{

QLFC::QLIP::IQLIP* CreateLobbyProcessor()
{
    return QLFC::QLIP::CreateQLIPProcessor();
}

const QLClientHelper1::FrameworkParts _ENGINE_PARTS = { CreateLobbyProcessor, QLClientHelper1::CreateIPCClient, _null };

}

extern "C" QLClientHelper1::IClientFramework* CreateClientFramework()
{
    return new (std::nothrow) QLClientHelper1::ClientFramework(_ENGINE_PARTS);
}
