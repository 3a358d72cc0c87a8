// A client downloads one file from several peers at once: the connection
// manager dials the peers it knows (seeders over TCP and over reliable UDP,
// another client over reliable UDP), asks each whether it holds the file,
// and spreads the chunk requests over the links; the file's bytes reach the
// task's stream. A peer that sends pieces it was not asked for changes
// nothing.
#include "BTServingPeers.h"
#include "BTSessionFixture.h"

#include "Network/BT/BTPeerLink.h"
#include "Storage/IDataStream.h"
#include "Storage/IResourceManager.h"
#include "Storage/ResourceManagerFactory.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Tessik;
using BTTest::BTSessionFixture;
using BTTest::ServingPeer;

namespace
{

const _dword _CLIENT = 40;
const _dword _FILE_SIZE = 0x90000 + 0x1234;

std::string MakeFile()
{
    std::string file(_FILE_SIZE, '\0');
    for (_dword i = 0; i < _FILE_SIZE; i++)
        file[i] = (char) (i * 7 + i / 1024);
    return file;
}

// On loopback every link counts as local; these peers count as remote.
_bool NoLANLinks(BTSession&, _dword)
{
    return _false;
}

class BTDownloadTest : public BTSessionFixture
{
protected:
    void SetUp() override
    {
        BTSessionFixture::SetUp();
        mResources = CreateResourceManager();
        mFile = MakeFile();
        mClient = CreateSession(_CLIENT);
        mClient->SetMountPrefix(L"product");
        mClient->SetLANTest(NoLANLinks);
        ScopedLock lock(Lock());
        ASSERT_TRUE(mClient->Host(NetworkTest::Loopback(Address::_TYPE_UDP), BTSession::_LINK_PEER_IN));
    }

    void TearDown() override
    {
        BTSessionFixture::TearDown();
        BTTest::ClearServingPeers();
        mResources->DeleteSingleton(1);
    }

    ServingPeer& AddSeeder(_dword id, _word type, bool lies = false)
    {
        ServingPeer& peer = BTTest::AddServingPeer(*mManager, id, type, mFile, lies);
        const PeerEntry entry = { peer.mAddress, peer.mAddress, id };
        ScopedLock lock(Lock());
        EXPECT_TRUE(mClient->GetPeerBase().LearnSeeder(entry));
        return peer;
    }

    ServingPeer& AddClientPeer(_dword id, bool lies = false)
    {
        ServingPeer& peer = BTTest::AddServingPeer(*mManager, id, Address::_TYPE_UDP, mFile, lies);
        const PeerEntry entry = { peer.mAddress, peer.mAddress, id };
        ScopedLock lock(Lock());
        EXPECT_NE(nullptr, mClient->GetPeerBase().AddPeer(entry));
        return peer;
    }

    // Starts the download of the whole file; its id.
    _dword StartDownload()
    {
        ScopedLock lock(Lock());
        MD5Code hash;
        hash.mA = 0x1234;
        BTTask* task = mClient->GetTaskManager().CreateTask(BTTask::_TYPE_DOWNLOAD, BTTask::_MODE_NORMAL, L"product",
                                                            L"data\\file.bin", _FILE_SIZE, &hash);
        mClient->GetTaskManager().StartTask(*task);
        return task->mID;
    }

    bool WaitForFile(_dword id)
    {
        return Wait(*mClient, [&] {
            const BTTask* task = mClient->GetTaskManager().GetTask(id);
            return task != nullptr && task->Finished();
        });
    }

    std::string StreamBytes(_dword id)
    {
        ScopedLock lock(Lock());
        BTTask* task = mClient->GetTaskManager().GetTask(id);
        std::string bytes(_FILE_SIZE, '\0');
        if (task == nullptr || task->mDataStream == nullptr ||
            !task->mDataStream->ReadAt(&bytes[0], _FILE_SIZE, 0))
            return std::string();
        return bytes;
    }

    IResourceManager* mResources = nullptr;
    BTSession* mClient = nullptr;
    std::string mFile;
};

TEST_F(BTDownloadTest, AFileArrivesFromSeveralPeersAtOnceOverTCPAndUDP)
{
    std::vector<ServingPeer*> peers = { &AddSeeder(41, Address::_TYPE_TCP), &AddSeeder(42, Address::_TYPE_UDP),
                                        &AddClientPeer(43) };
    const _dword id = StartDownload();
    ASSERT_TRUE(WaitForFile(id));
    EXPECT_TRUE(StreamBytes(id) == mFile);
    ScopedLock lock(Lock());
    for (ServingPeer* peer : peers)
        EXPECT_GT(peer->mRequests, 0u) << "peer " << peer->mSession->GetSessionID();
    EXPECT_EQ(3u, mClient->GetGroupConnectionNumber(BTSession::_LINK_PEER_OUT));
    EXPECT_EQ(0u, mClient->GetRefusedBytes());
    const BTTask* task = mClient->GetTaskManager().GetTask(id);
    EXPECT_EQ(3u, task->mContributors.Number());
    EXPECT_EQ(_FILE_SIZE, mClient->GetStatistics()->mDataDown);
}

// The liar's pieces start chunks that other links were asked for: each is
// refused, and the file holds the honest bytes.
TEST_F(BTDownloadTest, PiecesNobodyAskedAPeerForAreRefused)
{
    AddSeeder(41, Address::_TYPE_UDP);
    AddClientPeer(42);
    ServingPeer& liar = AddClientPeer(43, true);
    const _dword id = StartDownload();
    ASSERT_TRUE(WaitForFile(id));
    EXPECT_TRUE(StreamBytes(id) == mFile);
    ScopedLock lock(Lock());
    EXPECT_GT(liar.mRequests, 0u);
    EXPECT_GT(mClient->GetRefusedBytes(), 0u);
}

}
