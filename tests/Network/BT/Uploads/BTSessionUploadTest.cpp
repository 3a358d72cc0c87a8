// A seeder's BT session serving a peer over a loopback link: what it shares
// is served in pieces, everything else (names that could leave the
// resources, names not shared, bytes outside the file) is refused while the
// link stays usable; unsharing, files without a checksum, the share table's
// answer to a file check, and the ageing of the served streams.
#include "tests/Network/BT/Support/BTSessionFixture.h"

#include "Source/Common/Hashing/MD5.h"
#include "Source/Network/BT/Messages/BTMessageBuilder.h"
#include "Source/Network/BT/Peers/BTPeerLink.h"
#include "Source/Storage/Manager/ResourceManagerFactory.h"

#include <stdio.h>
#include <string.h>

#include <windows.h>

using namespace Tessik;
using BTTest::BTSessionFixture;
using BTTest::Bytes;
namespace Build = Tessik::BTMessageBuilder;

namespace
{

const _dword _SEEDER = 40;
const _dword _PEER = 41;
const _dword _FILE_SIZE = 0x50000;

void WriteFileBytes(const _char* name, _dword size)
{
    std::string bytes(size, '\0');
    for (_dword i = 0; i < size; i++)
        bytes[i] = (char) (i * 13 % 241);
    FILE* file = _wfopen(name, L"wb");
    ASSERT_NE(nullptr, file);
    fwrite(bytes.data(), 1, size, file);
    fclose(file);
}

BTFileDataMessage HeaderOf(const Bytes& message)
{
    BTFileDataMessage header = {};
    memcpy(&header, message.data(), sizeof(header));
    return header;
}

// A seeder (logged in as a seeder: no upload budget) that shares data.bin,
// and a peer whose received packets the test records, linked to it.
class BTUploadTest : public BTSessionFixture
{
protected:
    void SetUp() override
    {
        BTSessionFixture::SetUp();
        mResources = CreateResourceManager();
        WriteFileBytes(L"data.bin", _FILE_SIZE);
        WriteFileBytes(L"other.bin", 4096);
        ::CreateDirectoryW(L"vkshell", nullptr);
        WriteFileBytes(L"vkshell\\shellconfig.cfg", 100);
        WriteFileBytes(L"x", 100);
        mSeeder = CreateSession(_SEEDER);
        mPeer = CreateSession(_PEER);
        RecordPackets(_PEER);
        const Address local = NetworkTest::Loopback(Address::_TYPE_TCP, 0);
        mSeeder->Login(0, 1, &local);  // hosts peer links; no tracker hears of it
        Address hosted = {};
        {
            ScopedLock lock(Lock());
            ASSERT_TRUE(mSeeder->GetHostAddress(BTSession::_LINK_PEER_IN, hosted));
            ASSERT_TRUE(mPeer->Connect(hosted, BTSession::_LINK_PEER_OUT,
                                       reinterpret_cast<_dword>(new BTPeerLink(hosted)), _SEEDER));
        }
        ASSERT_TRUE(Wait(*mPeer, [&] {
            return mPeer->GetGroupConnectionNumber(BTSession::_LINK_PEER_OUT) == 1 &&
                   mSeeder->GetGroupConnectionNumber(BTSession::_LINK_PEER_IN) == 1;
        }));
        ScopedLock lock(Lock());
        mOut = mPeer->GetGroupFirstConnection(BTSession::_LINK_PEER_OUT);
        ASSERT_TRUE(mResources->SearchResource(L"data.bin", &mSize, &mHash));
        ASSERT_TRUE(mSeeder->ShareFile(L"", L"data.bin", &mHash, mSize));
    }

    void TearDown() override
    {
        BTSessionFixture::TearDown();
        mResources->DeleteSingleton(1);
    }

    // A request on the peer's link to the seeder, or on link.
    void Request(_dword task, _dword offset, _dword length, const _char* file, const _char* product = L"",
                 _dword link = 0)
    {
        char message[1024];
        const _dword size = Build::BuildFileDataReq(message, sizeof(message), task, offset, length, product, file);
        ASSERT_NE(0u, size);
        ScopedLock lock(Lock());
        ASSERT_TRUE(mPeer->SendNow(link != 0 ? link : mOut, message, size));
    }

    // Links the peer to the session hosting at hosted; the peer's link, 0
    // when it did not come up.
    _dword LinkPeerTo(BTSession& session, const Address& hosted)
    {
        _dword link = 0;
        {
            ScopedLock lock(Lock());
            if (!mPeer->Connect(hosted, BTSession::_LINK_PEER_OUT, reinterpret_cast<_dword>(new BTPeerLink(hosted)),
                                session.GetSessionID()))
                return 0;
            link = mPeer->GetLastConnectionID();
        }
        const bool up = WaitTicking(*mPeer, [&] {
            return mPeer->GetConnectionPhase(link) == INetworkSession::_PHASE_CONNECTED &&
                   session.GetGroupConnectionNumber(BTSession::_LINK_PEER_IN) == 1;
        });
        return up ? link : 0;
    }

    // The pieces received for task.
    std::vector<Bytes> PiecesOf(_dword task)
    {
        std::vector<Bytes> pieces;
        ScopedLock lock(Lock());
        for (const Bytes& message : Log().Received(BTMessage::_ID_FILE_DATA_ACK))
            if (HeaderOf(message).mTaskID == task)
                pieces.push_back(message);
        return pieces;
    }

    _dword BytesOf(_dword task)
    {
        _dword bytes = 0;
        for (const Bytes& piece : PiecesOf(task))
            bytes += HeaderOf(piece).mLength;
        return bytes;
    }

    bool WaitForBytes(_dword task, _dword bytes)
    {
        return WaitTicking(*mPeer, [&] {
            _dword received = 0;
            for (const Bytes& message : Log().Received(BTMessage::_ID_FILE_DATA_ACK))
                if (HeaderOf(message).mTaskID == task)
                    received += HeaderOf(message).mLength;
            return received >= bytes;
        });
    }

    IResourceManager* mResources = nullptr;
    BTSession* mSeeder = nullptr;
    BTSession* mPeer = nullptr;
    _dword mOut = 0;
    _dword mSize = 0;
    MD5Code mHash;
};

}

TEST_F(BTUploadTest, ASharedFileIsServedAsPiecesOfItsBytes)
{
    Request(1, 0x1000, 0x40000, L"DATA.BIN");
    ASSERT_TRUE(WaitForBytes(1, 0x40000));
    const std::vector<Bytes> pieces = PiecesOf(1);
    ASSERT_EQ(256u, pieces.size());
    for (size_t i = 0; i < pieces.size(); i++)
    {
        ASSERT_EQ(1040u, pieces[i].size()) << i;
        ASSERT_EQ(0x1000u + 1024 * i, HeaderOf(pieces[i]).mOffset) << i;
        const _dword first = 0x1000 + 1024 * i;
        ASSERT_EQ((char) (first * 13 % 241), pieces[i][16]) << i;
    }
    ScopedLock lock(Lock());
    EXPECT_EQ(0x40000u, mSeeder->GetStatistics()->mDataUp);
    EXPECT_EQ(1u, mSeeder->GetUploadStreamNumber());
}

// While pieces stream the session's update runs only every 100 ms, so a
// request that waited for it would idle the link: the engine clock stays
// still here, and the seeder never runs an update.
TEST_F(BTUploadTest, ARequestIsServedOnArrivalWithoutWaitingForAnUpdate)
{
    Request(2, 0, 0x10000, L"data.bin");
    ASSERT_TRUE(Wait(*mPeer, [&] { return BytesOf(2) >= 0x10000; }));
    EXPECT_EQ(64u, PiecesOf(2).size());
}

TEST_F(BTUploadTest, RequestsOutsideTheShareAreRefusedAndTheLinkServesOn)
{
    const struct
    {
        const _char* mFile;
        const _char* mProduct;
        _dword mOffset;
        _dword mLength;
    } cases[] = {
        { L"..\\x", L"", 0, 10 },
        { L"\\x", L"", 0, 10 },
        { L"c:x", L"", 0, 10 },
        { L"$alias\\x", L"", 0, 10 },
        { L".\\vkshell\\shellconfig.cfg", L"", 0, 10 },
        { L"vkshell\\shellconfig.cfg", L"", 0, 10 },  // on disk, never shared
        { L"other.bin", L"", 0, 10 },
        { L"data.bin", L"", _FILE_SIZE - 10, 100 },  // past the end
        { L"data.bin", L"", 0xFFFFFF00, 0x200 },     // offset and length wrap
        { L"data.bin", L"", 0x10, 0x7FFFFFFF },      // cut to one read, still past the end
        { L"data.bin", L"..", 0, 10 },
        { L"data.bin", L"other", 0, 10 },  // a name that only another product shares
    };
    _dword task = 100;
    for (const auto& c : cases)
        Request(task++, c.mOffset, c.mLength, c.mFile, c.mProduct);
    Request(1, 0, 1500, L"data.bin");
    ASSERT_TRUE(WaitForBytes(1, 1500));
    EXPECT_EQ(2u, PiecesOf(1).size());
    for (_dword refused = 100; refused < task; refused++)
        EXPECT_EQ(0u, BytesOf(refused)) << "case " << refused - 100;
    ScopedLock lock(Lock());
    EXPECT_EQ(1u, mSeeder->GetGroupConnectionNumber(BTSession::_LINK_PEER_IN));
    EXPECT_EQ(1500u, mSeeder->GetStatistics()->mDataUp);
}

// A request for more than one read is cut to it: its first 512 KiB are
// served, the rest never.
TEST_F(BTUploadTest, ARequestForMoreThanOneReadIsServedItsFirstHalfMegabyte)
{
    WriteFileBytes(L"large.bin", 0x90000);
    {
        ScopedLock lock(Lock());
        _dword size = 0;
        MD5Code hash;
        ASSERT_TRUE(mResources->SearchResource(L"large.bin", &size, &hash));
        ASSERT_TRUE(mSeeder->ShareFile(L"", L"large.bin", &hash, size));
    }
    Request(3, 0x100, 0x100000, L"large.bin");
    ASSERT_TRUE(WaitForBytes(3, 0x80000));
    Request(4, 0, 100, L"data.bin");
    ASSERT_TRUE(WaitForBytes(4, 100));
    const std::vector<Bytes> pieces = PiecesOf(3);
    ASSERT_EQ(512u, pieces.size());
    EXPECT_EQ(0x100u + 0x80000 - 1024, HeaderOf(pieces.back()).mOffset);
    EXPECT_EQ(0x80000u, BytesOf(3));
}

TEST_F(BTUploadTest, AnUnsharedFileIsNoLongerServed)
{
    {
        ScopedLock lock(Lock());
        EXPECT_EQ(1u, mSeeder->GetSharedFileNumber());
        EXPECT_FALSE(mSeeder->UnshareFile(L"Data.bin", &mHash, 0)) << "found, but no tracker to tell";
        EXPECT_EQ(0u, mSeeder->GetSharedFileNumber());
        EXPECT_TRUE(mSeeder->UnshareFile(L"data.bin", &mHash, 0)) << "unknown names are done at once";
        ASSERT_TRUE(mSeeder->ShareResource(L"", L"other.bin"));
    }
    Request(2, 0, 100, L"data.bin");
    Request(3, 0, 100, L"other.bin");
    ASSERT_TRUE(WaitForBytes(3, 100));
    EXPECT_EQ(0u, BytesOf(2));
}

TEST_F(BTUploadTest, AFileWithoutAChecksumIsNotShared)
{
    ScopedLock lock(Lock());
    const MD5Code zero;
    EXPECT_TRUE(mSeeder->ShareFile(L"", L"data.bin", &zero, (_dword) -1)) << "looked up: known";
    EXPECT_EQ(2u, mSeeder->GetSharedFileNumber());
    // Once an archive is mounted, names outside it are no longer found.
    ASSERT_TRUE(mResources->CreateMemArchive(L"mem", L"mem"));
    ASSERT_TRUE(mResources->SaveResourceData(L"mem\\zero.bin", "abcd", 4, nullptr));
    EXPECT_FALSE(mSeeder->ShareFile(L"", L"mem\\zero.bin", &zero, 4)) << "the resource manager knows no checksum";
    EXPECT_FALSE(mSeeder->ShareFile(L"", L"mem\\zero.bin", &mHash, (_dword) -1));
    EXPECT_FALSE(mSeeder->ShareResource(L"", L"mem\\zero.bin"));
    EXPECT_FALSE(mSeeder->ShareResource(L"", L"missing.bin"));
    EXPECT_EQ(2u, mSeeder->GetSharedFileNumber());
}

TEST_F(BTUploadTest, AFileCheckIsAnsweredFromTheShareTable)
{
    MD5Code virtualHash;
    virtualHash.mA = 0x12345678;
    {
        ScopedLock lock(Lock());
        ASSERT_TRUE(mSeeder->ShareFile(L"vkob", L"nowhere\\virtual.bin", &virtualHash, 77));
    }
    const struct
    {
        const MD5Code* mHash;
        const _char* mKey;
        _dword mHas;
    } cases[] = {
        { &virtualHash, L"vkob:nowhere\\virtual.bin", 1 },  // only in the share table
        { &mHash, L"data.bin", 1 },                          // found by the resource manager
        { &virtualHash, L"other:nowhere\\virtual.bin", 0 },
        { &virtualHash, L"other.bin", 0 },  // a name and a hash of different files
        { &virtualHash, L"vkob:nowhere\\other.bin", 0 },  // the product's file of that hash has another name
    };
    const _dword count = sizeof(cases) / sizeof(cases[0]);
    _dword task = 10;
    for (const auto& c : cases)
    {
        char message[1024];
        const _dword size = Build::BuildResourceCheckReq(message, sizeof(message), task++,
                                                         reinterpret_cast<const _byte*>(c.mHash), c.mKey);
        ScopedLock lock(Lock());
        ASSERT_TRUE(mPeer->SendNow(mOut, message, size));
    }
    ASSERT_TRUE(WaitTicking(*mPeer, [&] { return Log().Received(BTMessage::_ID_RESOURCE_CHECK_ACK).size() == count; }));
    ScopedLock lock(Lock());
    for (const Bytes& answer : Log().Received(BTMessage::_ID_RESOURCE_CHECK_ACK))
    {
        BTResourceCheckAckMessage ack;
        memcpy(&ack, answer.data(), sizeof(ack));
        ASSERT_LT(ack.mTaskID - 10, count);
        EXPECT_EQ(cases[ack.mTaskID - 10].mHas, ack.mHas) << cases[ack.mTaskID - 10].mKey;
    }
}

// The answer leaves with the update that ends the seeder's pass, not at its
// flush interval, which never comes here.
TEST_F(BTUploadTest, AFileCheckIsAnsweredInThePassThatHandlesIt)
{
    char message[1024];
    const _dword size =
        Build::BuildResourceCheckReq(message, sizeof(message), 7, reinterpret_cast<const _byte*>(&mHash), L"data.bin");
    {
        ScopedLock lock(Lock());
        mSeeder->SetFlushInterval(NetworkSession::_FLUSH_NEVER);
        ASSERT_TRUE(mPeer->SendNow(mOut, message, size));
    }
    ASSERT_TRUE(WaitTicking(*mPeer, [&] { return Log().Received(BTMessage::_ID_RESOURCE_CHECK_ACK).size() == 1; }));
}

TEST_F(BTUploadTest, AServedStreamClosesAMinuteAfterItsLastUse)
{
    Request(1, 0, 100, L"data.bin");
    ASSERT_TRUE(WaitForBytes(1, 100));
    StartFreshSecond(*mSeeder);
    {
        ScopedLock lock(Lock());
        EXPECT_EQ(1u, mSeeder->GetUploadStreamNumber());
    }
    Clock::AdvanceTestClock(60000);
    StartFreshSecond(*mSeeder);
    ScopedLock lock(Lock());
    EXPECT_EQ(0u, mSeeder->GetUploadStreamNumber());
}

_bool NoLANLinks(BTSession&, _dword)
{
    return _false;
}

// Connection ids are reused, the lowest free one first: the link that
// follows a closed one takes its id. What the closed link asked for and the
// budget held back (of a link that is not local, where the budget holds)
// leaves with it; the new link is served only what it asks for itself.
TEST_F(BTUploadTest, AClosedLinksRequestsAreNotServedToTheLinkThatTakesItsId)
{
    Address hosted = {};
    _dword served = 0;
    {
        ScopedLock lock(Lock());
        ASSERT_TRUE(mSeeder->GetHostAddress(BTSession::_LINK_PEER_IN, hosted));
        served = mSeeder->GetGroupFirstConnection(BTSession::_LINK_PEER_IN);
        mSeeder->SetMaxUploadSpeed(1024);
        mSeeder->SetLANTest(NoLANLinks);
    }
    StartFreshSecond(*mSeeder);
    Request(1, 0, 4096, L"data.bin");
    ASSERT_TRUE(WaitForBytes(1, 1024));
    {
        ScopedLock lock(Lock());
        mPeer->Close(mOut, _true);
    }
    ASSERT_TRUE(WaitTicking(*mPeer, [&] { return mSeeder->GetGroupConnectionNumber(BTSession::_LINK_PEER_IN) == 0; }));
    const _dword second = LinkPeerTo(*mSeeder, hosted);
    ASSERT_NE(0u, second);
    {
        ScopedLock lock(Lock());
        ASSERT_EQ(served, mSeeder->GetGroupFirstConnection(BTSession::_LINK_PEER_IN)) << "the id came back";
    }
    Request(2, 0, 100, L"data.bin", L"", second);
    StartFreshSecond(*mSeeder);
    ASSERT_TRUE(WaitForBytes(2, 100));
    EXPECT_EQ(1024u, BytesOf(1));
}
