// The link kinds of a BT session: every link of the session belongs to the
// connection group of its kind.
#pragma once

namespace Tessik
{

namespace BTLinkKind
{

enum
{
    _TRACKER_CLIENT = 1,  // a client at this session's tracker role
    _TRACKER = 2,         // this client's tracker link (at most one)
    _PEER_OUT = 3,        // an outgoing peer link
    _PEER_IN = 4,         // an incoming peer link
};

}

}
