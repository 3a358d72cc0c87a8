// The lobby session's callbacks: plain functions that find the processor
// through the session's user data in the published network manager and hand
// each event to it.
#pragma once

#include "Common/TessikTypes.h"
#include "Source/Network/Core/INetworkManager.h"

namespace QLFC
{
namespace QLIP
{

// Names the processor's five event functions for session on manager.
void SetQLIPSessionCallbacks(Tessik::INetworkManager& manager, _dword session);

}
}
