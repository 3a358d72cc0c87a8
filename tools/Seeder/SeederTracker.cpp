// The seeder's tracker link: connecting while the tracker may still be
// starting, hosting the peer links at the listen address and the seeder's
// login, which a later tracker link repeats for the same peer links.
#include "tools/Seeder/Seeder.h"

#include "tools/Common/FreePort.h"
#include "tools/Common/ToolOutput.h"

#include "Source/Common/Threads/Lock.h"
#include "Source/Network/BT/Session/BTSession.h"
#include "Source/Network/Core/INetworkManager.h"
#include "Source/Network/Sockets/AddressText.h"

#include <windows.h>

namespace SeederTool
{

namespace
{

// The tracker's session id; the id its clients name when they connect.
const _dword _TRACKER_SESSION = 10;
// How long the seeder tries to reach its tracker, the pause between tries,
// and the step of its polls, in milliseconds.
const _dword _REACH_WAIT = 60000;
const _dword _RETRY_PAUSE = 500;
const _dword _POLL_STEP = 50;
// Ports the system chose that were already taken for UDP are given up after
// this many.
const _dword _PORT_TRIES = 10;

// Polls condition until it holds or milliseconds have passed; its last answer.
template <typename Condition>
_bool PollFor(_dword milliseconds, Condition condition)
{
    const DWORD start = ::GetTickCount();
    while (!condition())
    {
        if (::GetTickCount() - start >= milliseconds)
            return condition();
        ::Sleep(_POLL_STEP);
    }
    return _true;
}

}

TrackerLink::TrackerLink(Tessik::INetworkManager& network, Tessik::BTSession& session,
                         const Tessik::Address& tracker, const Tessik::Address& listen)
    : mNetwork(network), mSession(session), mTracker(tracker), mListen(listen)
{
}

_bool TrackerLink::IsUp()
{
    return mSession.IsTrackerConnected();
}

_bool TrackerLink::Connect()
{
    const Tessik::AddressText tracker(mTracker);
    const _bool reached = PollFor(_REACH_WAIT, [&] {
        if (ConnectOnce())
            return true;
        ::Sleep(_RETRY_PAUSE);
        return false;
    });
    if (!reached)
    {
        ToolCommon::Print(L"[SEEDER] The tracker %s://%s cannot be reached\r\n",
                          Tessik::AddressText::SchemeOf(mTracker), tracker.Get());
        return _false;
    }
    ToolCommon::Print(L"[SEEDER] Connected to the tracker %s://%s\r\n", Tessik::AddressText::SchemeOf(mTracker),
                      tracker.Get());
    return LogIn();
}

// One connection attempt, settled when the link is up or gone.
_bool TrackerLink::ConnectOnce()
{
    if (!mSession.ConnectTracker(&mTracker, _TRACKER_SESSION))
        return _false;
    PollFor(_REACH_WAIT, [&] {
        return mSession.IsTrackerConnected() || mSession.GetGroupConnectionNumber(Tessik::BTSession::_LINK_TRACKER) == 0;
    });
    return mSession.IsTrackerConnected();
}

// A seeder hosts its peer links over TCP and UDP at one port; a port the
// system chose for TCP may be taken for UDP, so another is chosen then. A
// later login, on a new tracker link, keeps that port and the peers' links:
// the tracker learns the same address again.
_bool TrackerLink::LogIn()
{
    Tessik::Address hosted = {};
    if (mSession.GetHostAddress(Tessik::BTSession::_LINK_PEER_IN, hosted))
    {
        if (mSession.Login(0, 1, &hosted))
            return WaitForLoginAnswer();
        ToolCommon::Print(L"[SEEDER] The seeder's login could not be sent to the tracker\r\n");
        return _false;
    }
    for (_dword attempt = 0; attempt < _PORT_TRIES && IsUp(); attempt++)
    {
        const Tessik::Address listen = ToolCommon::ChooseFreePort(mNetwork, mListen);
        if (listen.mPort != 0 && mSession.Login(0, 1, &listen))
            return WaitForLoginAnswer();
        mSession.StopHost(Tessik::BTSession::_LINK_PEER_IN);
        if (mListen.mPort != 0)
            break;
    }
    ToolCommon::Print(L"[SEEDER] The seeder cannot host its peer links at %s\r\n",
                      Tessik::AddressText(mListen).Get());
    return _false;
}

// The tracker's answer names the seeder's connection there on the link that
// carried the login.
_bool TrackerLink::WaitForLoginAnswer()
{
    Tessik::CriticalSection& lock = *mNetwork.GetLock();
    const _bool answered = PollFor(_REACH_WAIT, [&] {
        Tessik::ScopedLock held(lock);
        const _dword tracker = mSession.GetGroupFirstConnection(Tessik::BTSession::_LINK_TRACKER);
        return tracker == 0 || mSession.GetConnectionUserData(tracker) != 0;
    });
    if (!answered || !IsUp())
    {
        ToolCommon::Print(L"[SEEDER] The tracker did not take the seeder's login\r\n");
        return _false;
    }
    Tessik::Address hosted = {};
    mSession.GetHostAddress(Tessik::BTSession::_LINK_PEER_IN, hosted);
    const Tessik::AddressText text(hosted);
    ToolCommon::Print(L"[SEEDER] Serving tcp://%s and udp://%s\r\n", text.Get(), text.Get());
    return _true;
}

}
