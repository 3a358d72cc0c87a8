// What a peer link owes: each piece settles the request it answers, whether
// its task then takes it or not; a request that hears nothing for 30 s is
// given up; and the outstanding count is always what the requests still owe.
#include "Source/Network/BT/Peers/BTPeerLink.h"

#include <gtest/gtest.h>

using namespace Tessik;

namespace
{

const _dword T = 0x12345;  // the time of the first request
const _dword _TIMEOUT = 30000;

Address Peer()
{
    Address address = {};
    address.mIP = 0x0100007F;
    address.mPort = 7001;
    return address;
}

// Two requests of task 7 (0x4000 at 0, 0x4000 at 0x8000) and one of task 8
// (0x2000 at 0), then one piece.
TEST(BTPeerLink, APieceSettlesOnlyTheRequestItAnswers)
{
    struct Case
    {
        const char* mName;
        _dword mTask, mOffset, mLength;
        _dword mSettled;
    } cases[] = {
        { "the front of a request", 7, 0, 0x400, 0x400 },
        { "a whole request", 7, 0x8000, 0x4000, 0x4000 },
        { "more than a request owes", 8, 0, 0x3000, 0x2000 },
        { "inside a request, where no piece is due", 7, 0x400, 0x400, 0 },
        { "the offset of another task's request", 8, 0x8000, 0x400, 0 },
        { "a task never asked", 9, 0, 0x400, 0 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        BTPeerLink link(Peer());
        link.AddRequest(7, 0, 0x4000, T);
        link.AddRequest(7, 0x8000, 0x4000, T);
        link.AddRequest(8, 0, 0x2000, T);
        EXPECT_EQ(0xA000u, link.mRequestedBytes);
        EXPECT_EQ(c.mSettled, link.SettlePiece(c.mTask, c.mOffset, c.mLength, T + 10));
        EXPECT_EQ(0xA000u - c.mSettled, link.mRequestedBytes);
    }
}

// The peer answers a request piece by piece: each piece is due where the
// last one ended, and the request is done with its last byte.
TEST(BTPeerLink, ARequestIsAnsweredPieceByPiece)
{
    BTPeerLink link(Peer());
    link.AddRequest(7, 0x1000, 0x1000, T);
    for (_dword offset = 0x1000; offset < 0x2000; offset += 0x400)
        EXPECT_EQ(0x400u, link.SettlePiece(7, offset, 0x400, T + 1));
    EXPECT_EQ(0u, link.mRequestedBytes);
    EXPECT_EQ(0u, link.mRequests.Number());
    EXPECT_EQ(0u, link.SettlePiece(7, 0x1000, 0x400, T + 2)) << "a copy that comes late owes nothing";
}

// A request is given up once it heard nothing for 30 s: since it was sent,
// or since its last piece. A time stamped after the look counts as just
// heard.
TEST(BTPeerLink, ARequestSilentFor30SecondsIsGivenUp)
{
    struct Case
    {
        const char* mName;
        _dword mPieceAt;  // 0: no piece
        _dword mLookAt;
        _dword mOwedAfter;
    } cases[] = {
        { "silent for a moment less", 0, T + _TIMEOUT - 1, 0x4000 },
        { "silent for 30 s", 0, T + _TIMEOUT, 0 },
        { "a piece 10 s in, 30 s before the look", T + 10000, T + 10000 + _TIMEOUT, 0 },
        { "a piece 10 s in, 29 s before the look", T + 10000, T + 39000, 0x3C00 },
        { "a look whose time was read before the request", 0, T - 5, 0x4000 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        BTPeerLink link(Peer());
        link.AddRequest(7, 0, 0x4000, T);
        if (c.mPieceAt != 0)
            link.SettlePiece(7, 0, 0x400, c.mPieceAt);
        link.GiveUpSilentRequests(c.mLookAt, _TIMEOUT);
        EXPECT_EQ(c.mOwedAfter, link.mRequestedBytes);
        EXPECT_EQ(c.mOwedAfter != 0 ? 1u : 0u, link.mRequests.Number());
    }
}

// Of two requests only the silent one goes; the other is still owed, and a
// late piece of the one given up settles nothing.
TEST(BTPeerLink, GivingUpOneRequestLeavesTheOthersOwed)
{
    BTPeerLink link(Peer());
    link.AddRequest(7, 0, 0x4000, T);
    link.AddRequest(7, 0x4000, 0x4000, T + 20000);
    link.GiveUpSilentRequests(T + _TIMEOUT, _TIMEOUT);
    EXPECT_EQ(0x4000u, link.mRequestedBytes);
    EXPECT_EQ(0u, link.SettlePiece(7, 0, 0x400, T + _TIMEOUT));
    EXPECT_EQ(0x400u, link.SettlePiece(7, 0x4000, 0x400, T + _TIMEOUT));
    link.ForgetRequests();
    EXPECT_EQ(0u, link.mRequestedBytes);
    EXPECT_EQ(0u, link.mRequests.Number());
}

}
