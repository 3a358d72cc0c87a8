// Tessik::BTPeerLink: the record of a peer link (its connection user data):
// the peer's public address, the chunk requests the peer was sent and has not
// answered in full with the bytes they still owe, the task the link was last
// given, how often the peer said that it lacks a file, the engine-clock
// second of the last request, and how fast the link delivers. The session
// frees it with the link.
#pragma once

#include "Common/Array.h"
#include "Common/TessikTypes.h"
#include "Source/Network/BT/Peers/BTLinkRate.h"
#include "Source/Network/Sockets/Address.h"

namespace Tessik
{

// One chunk request a link was sent: its next piece starts at mOffset of the
// file of task mTask, mOwed bytes of it have not come yet, and mHeardAt is
// the engine-clock millisecond of the request or of its last piece.
struct BTLinkRequest
{
    _dword mTask;
    _dword mOffset;
    _dword mOwed;
    _dword mHeardAt;
};

struct BTPeerLink
{
    enum
    {
        // A link with less asked of it than this is given more requests.
        _MORE_REQUESTS_BELOW = 0x30000,
    };

    Address mAddress;
    // What the requests still owe, together. Only the request calls below
    // change it, so that it never counts bytes that will not come.
    _dword mRequestedBytes;
    _dword mCurrentTask;
    _dword mMissCount;
    _dword mLastRequestTime;
    BTLinkRate mRate;
    // The requests not answered in full, oldest first.
    Array<BTLinkRequest> mRequests;

    explicit BTPeerLink(const Address& address)
        : mAddress(address), mRequestedBytes(0), mCurrentTask(0), mMissCount(0), mLastRequestTime(0),
          mRequests(8, 8)
    {
    }

    // A request for length bytes of task's file at offset went out at now.
    void AddRequest(_dword task, _dword offset, _dword length, _dword now);
    // A piece of length bytes at offset of task's file came at now, whether
    // it is then taken, refused or dropped: the bytes it settles of the
    // request whose next piece starts there (the oldest such); 0 for a piece
    // that answers no request.
    _dword SettlePiece(_dword task, _dword offset, _dword length, _dword now);
    // Gives up the requests none of whose bytes came for timeout ms before
    // now (a stamp after now counts as just heard); their bytes are no
    // longer waited for.
    void GiveUpSilentRequests(_dword now, _dword timeout);
    // Forgets every request: nothing is owed any more.
    void ForgetRequests();

private:
    void GiveUpRequest(_dword index);
};

}
