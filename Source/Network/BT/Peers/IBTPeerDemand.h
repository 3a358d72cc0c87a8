// Tessik::IBTPeerDemand: what the connection manager asks of a session's
// downloads: how many tasks there are (it connects more peers only while
// there are some, and second links with two or more), and whether running
// downloads still need a peer's links (its drop pass spares such a peer).
// Called under the network manager's lock.
#pragma once

#include "Common/Array.h"
#include "Common/TessikTypes.h"

namespace Tessik
{

class IBTPeerDemand
{
public:
    // Tasks held.
    virtual _dword GetTaskNumber() const = 0;
    // 1 when an active task that is not pending has one of the connections
    // among its sharers.
    virtual _bool IsWantedPeer(const Array<_dword>& connections) const = 0;

protected:
    ~IBTPeerDemand() {}
};

}
