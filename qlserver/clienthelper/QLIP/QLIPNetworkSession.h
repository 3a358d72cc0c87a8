// QLFC::QLIP::QLIPNetworkSession: the engine network session that the
// processor owns, and the network manager it comes from: the published one,
// or one made for the processor and released with it. Holds the session's kind
// (2 or 3) and id, which the processor's initialisation type chooses. Not
// thread-safe: the processor's thread owns it.
#pragma once

#include "Common/TessikTypes.h"
#include "Source/Network/Core/INetworkManager.h"
#include "Source/Network/Faces/INetworkSession.h"

namespace QLFC
{
namespace QLIP
{

class QLIPProcessor;

class QLIPNetworkSession
{
public:
    enum
    {
        _STATISTIC_INTERVAL = 1000, // ms of one statistics sample
        _STATISTIC_COUNT = 60,      // samples kept
    };

    QLIPNetworkSession();

    // Takes the network manager (making one when none is published), chooses
    // kind and id (initType 1 or 2: kind and id 2; 3: kind 3, the given id or
    // 3 for 0; larger: kind 3 and the given id) and creates the session with
    // its statistics; 0 when either cannot be had, with a manager made here
    // released again.
    _bool Open(_dword initType, _dword sessionID, _dword maxConnections);
    // Makes processor the session's user data and names the processor's
    // event functions as the session's callbacks.
    void DeliverTo(QLIPProcessor* processor);
    // Releases the session (its user data cleared first); kind and id become 0.
    void Close();
    // Releases the network manager when it was made here.
    void ReleaseManager();

    // Null until Open succeeded and after Close or ReleaseManager.
    Tessik::INetworkManager* Manager() const { return m_pManager; }
    Tessik::INetworkSession* Session() const { return m_pSession; }
    _dword Kind() const { return m_Kind; }
    _dword ID() const { return m_ID; }

private:
    _bool AttachManager();
    void ChooseKindAndID(_dword initType, _dword sessionID);
    _bool CreateSession(_dword maxConnections);

    Tessik::INetworkManager* m_pManager;
    _bool m_OwnsManager;
    Tessik::INetworkSession* m_pSession;
    _dword m_Kind;
    _dword m_ID;
};

}
}
