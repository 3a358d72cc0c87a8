// The session's download slots: one task per product and file with a
// reference for each request, background mode that only ever spreads, files
// already in storage done at once, empty files stored without any transfer,
// tasks held for activation with the hold-for-check option, and a peer whose
// pieces are corrupt never getting its bytes into storage.
#include "tests/Network/BT/Support/BTPeerClientFixture.h"

#include "Source/Common/Files/TextReader.h"
#include "Source/Common/Hashing/MD5.h"
#include "Source/Common/System/Clock.h"
#include "Source/Network/BT/Peers/BTPeerLink.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Tessik;
using BTTest::ServingPeer;

namespace
{

class BTDownloadFileTest : public BTTest::BTPeerClientFixture
{
protected:
    _dword Download(const wchar_t* name, _dword size, _dword mode, float** progress = nullptr)
    {
        const MD5Code hash = FileHash(name, size);
        return mClient->DownloadFile(name, &hash, size, mode, progress);
    }
    BTTask* Task(_dword id)
    {
        ScopedLock lock(Lock());
        return mClient->GetTaskManager().GetTask(id);
    }
    // Connects the client to peer as a seeder and waits for the link.
    void ConnectSeeder(const ServingPeer& peer)
    {
        const _dword links = mClient->GetGroupConnectionNumber(BTSession::_LINK_PEER_OUT);
        {
            ScopedLock lock(Lock());
            const PeerEntry entry = { peer.mAddress, peer.mAddress, peer.mSession->GetSessionID() };
            ASSERT_TRUE(mClient->GetPeers().ConnectPeer(entry));
        }
        ASSERT_TRUE(WaitTicking(*mClient, [&] { return LinkTo(peer) != 0; }));
        ASSERT_EQ(links + 1, mClient->GetGroupConnectionNumber(BTSession::_LINK_PEER_OUT));
    }
    // The client's link to peer, 0 none; under the manager's lock.
    _dword LinkTo(const ServingPeer& peer)
    {
        for (_dword cid = mClient->GetGroupFirstConnection(BTSession::_LINK_PEER_OUT); cid != 0;
             cid = mClient->GetGroupNextConnection(cid))
        {
            const BTPeerLink* link = mClient->GetPeerLink(cid);
            if (link != nullptr && link->mAddress == peer.mAddress &&
                mClient->GetConnectionPhase(cid) == INetworkSession::_PHASE_CONNECTED)
                return cid;
        }
        return 0;
    }
    // Nothing is on its way between the client and peers that are not
    // black-listed: every request the client sent has reached its peer, and
    // every byte a peer answered has reached the client; no check or store
    // is running. Under the manager's lock.
    bool Settled(const std::vector<const ServingPeer*>& peers)
    {
        if (mClient->GetTaskManager().GetCompletionNumber() != 0)
            return false;
        for (const ServingPeer* peer : peers)
        {
            const _dword link = LinkTo(*peer);
            if (link != 0 && !mClient->GetPeers().GetBase().IsBlackListed(peer->mAddress) &&
                mClient->GetPeerLink(link)->mRequestedBytes != peer->mHeldBytes)
                return false;
        }
        return true;
    }
    bool Stored(_dword id)
    {
        ScopedLock lock(Lock());
        const BTTask* task = mClient->GetTaskManager().GetTask(id);
        return task != nullptr && task->mType == BTTask::_TYPE_DONE;
    }
};

TEST_F(BTDownloadFileTest, RequestsForOneFileShareATaskAndBackgroundModeOnlySpreads)
{
    struct Case
    {
        _dword mFirst, mSecond, mResult;
    };
    const Case cases[] = {
        { BTTask::_MODE_NORMAL, BTTask::_MODE_NORMAL, BTTask::_MODE_NORMAL },
        { BTTask::_MODE_NORMAL, BTTask::_MODE_BACKGROUND, BTTask::_MODE_BACKGROUND },
        { BTTask::_MODE_BACKGROUND, BTTask::_MODE_NORMAL, BTTask::_MODE_BACKGROUND },
    };
    _dword index = 0;
    for (const Case& c : cases)
    {
        const std::wstring name = L"vkgamemain\\shared" + std::to_wstring(index++) + L".bin";
        SCOPED_TRACE(name);
        float* first = nullptr;
        float* second = nullptr;
        const _dword id = Download(name.c_str(), 0x100, c.mFirst, &first);
        ASSERT_NE(0u, id);
        EXPECT_EQ(id, Download(name.c_str(), 0x100, c.mSecond, &second));
        EXPECT_EQ(first, second);
        ScopedLock lock(Lock());
        BTTask* task = mClient->GetTaskManager().GetTask(id);
        EXPECT_EQ(2u, task->mRefCount);
        EXPECT_EQ(c.mResult, task->mMode);
        EXPECT_TRUE(mClient->ReleaseTask(id));
        EXPECT_EQ(task, mClient->GetTaskManager().GetTask(id));
        EXPECT_TRUE(mClient->ReleaseTask(id));
        EXPECT_EQ(nullptr, mClient->GetTaskManager().GetTask(id));
    }
}

TEST_F(BTDownloadFileTest, AFileInStorageIsDoneAtOnce)
{
    const wchar_t* name = L"vkgamemain\\here.bin";
    ASSERT_TRUE(mResources->SaveResourceData(name, "abc", 3, nullptr));
    const _dword id = Download(name, 3, BTTask::_MODE_NORMAL);
    ScopedLock lock(Lock());
    const BTTask* task = mClient->GetTaskManager().GetTask(id);
    ASSERT_NE(nullptr, task);
    EXPECT_EQ((_dword) BTTask::_TYPE_DONE, task->mType);
    EXPECT_EQ(1.0f, task->Progress());
    EXPECT_TRUE(Log().HasEvent(L"activated " + std::wstring(name) + L" 3 " + std::to_wstring(id)));
    EXPECT_TRUE(Log().HasEvent(L"ready " + std::wstring(name) + L" 3 " + std::to_wstring(id)));
    EXPECT_EQ(0u, mClient->GetTaskManager().GetActiveNumber());
}

// A download asked by the name of a manifest entry takes the entry's stored
// name, size and checksum at its activation, and the file arrives.
TEST_F(BTDownloadFileTest, ADownloadByItsManifestNameTakesTheEntrysStoredNameSizeAndChecksum)
{
    const _dword size = 0x3000;
    const wchar_t* stored = L"vkgamemain\\listed.bin";
    const MD5Code hash = FileHash(stored, size);
    MD5Code content;
    MD5::Compute(mFile.data(), size, content);
    String text;
    text.Format(L"\xFEFFgamemain|$\r\nv1.0|#\r\nlisted.bin|%s|@%s|%u|vkgamemain\r\n",
                (const _char*) hash.ToString(), (const _char*) content.ToString(), size);
    TextReader manifest;
    manifest.Refer((const _char*) text, text.Length() * sizeof(_char));
    ASSERT_TRUE(mResources->LoadTextManifest(manifest, 0));
    AddSeeder(41, Address::_TYPE_UDP);

    const _dword id = mClient->DownloadResource(L"Listed.bin", BTTask::_MODE_NORMAL, nullptr);
    {
        ScopedLock lock(Lock());
        const BTTask* task = mClient->GetTaskManager().GetTask(id);
        ASSERT_NE(nullptr, task);
        EXPECT_EQ(std::wstring(stored), std::wstring(task->mRealName.Text()));
        EXPECT_EQ(size, task->mSize);
        EXPECT_TRUE(task->mHash == hash);
        EXPECT_EQ(std::wstring(L"product:"), std::wstring(task->mSearchKey.Text()));
        EXPECT_EQ(std::wstring(L"product:") + stored, std::wstring(task->mFullKey.Text()));
    }
    ASSERT_TRUE(WaitForFile(id));
    EXPECT_EQ(mFile.substr(0, size), StreamBytes(id));
}

TEST_F(BTDownloadFileTest, AnEmptyFileIsStoredWithoutAnyTransfer)
{
    const wchar_t* name = L"vkgamemain\\empty.bin";
    const _dword id = Download(name, 0, BTTask::_MODE_NORMAL);
    ASSERT_TRUE(WaitTicking(*mClient, [&] { return Log().HasEvent(L"ready " + std::wstring(name) + L" 0 " + std::to_wstring(id)); }));
    _dword size = 1;
    EXPECT_TRUE(mResources->SearchResource(name, &size, nullptr));
    EXPECT_EQ(0u, size);
    ScopedLock lock(Lock());
    EXPECT_EQ(0u, mClient->GetStatistics()->mDataDown);
    EXPECT_EQ(1u, mClient->GetStatistics()->mFiles);
}

TEST_F(BTDownloadFileTest, HoldForCheckActivatesNewTasksOnALaterUpdate)
{
    mClient->SetOptions(1, 1, 1);
    const wchar_t* name = L"vkgamemain\\held.bin";
    const _dword id = Download(name, 0x100, BTTask::_MODE_NORMAL);
    {
        ScopedLock lock(Lock());
        EXPECT_EQ(1u, mClient->GetTaskManager().GetPendingNumber());
        EXPECT_EQ(1u, mClient->GetTaskManager().GetTask(id)->mPending);
        EXPECT_FALSE(Log().HasEvent(L"activated " + std::wstring(name) + L" 256 " + std::to_wstring(id)));
    }
    ASSERT_TRUE(WaitTicking(*mClient, [&] { return Log().HasEvent(L"activated " + std::wstring(name) + L" 256 " + std::to_wstring(id)); }));
    ScopedLock lock(Lock());
    EXPECT_EQ(0u, mClient->GetTaskManager().GetPendingNumber());
    EXPECT_TRUE(mClient->GetTaskManager().IsActive(*mClient->GetTaskManager().GetTask(id)));
}

// The only source, a seeder (a bad file is only fetched again from seeders),
// corrupts every piece: the file it alone sent fails its check, the seeder is
// black-listed and its link closed, and storage never holds the file.
TEST_F(BTDownloadFileTest, APeerSendingCorruptPiecesIsBlackListedAndNothingIsStored)
{
    ServingPeer& flipper = AddSeeder(41, Address::_TYPE_UDP);
    flipper.mFlips = true;
    const _dword id = StartDownload(0x2000);
    ASSERT_TRUE(WaitTicking(*mClient, [&] { return mClient->GetPeers().GetBase().IsBlackListed(flipper.mAddress); }));
    ASSERT_TRUE(WaitTicking(*mClient, [&] { return mClient->GetGroupConnectionNumber(BTSession::_LINK_PEER_OUT) == 0; }));
    EXPECT_EQ(std::string(), StreamBytes(id));
    ScopedLock lock(Lock());
    const BTTask* task = mClient->GetTaskManager().GetTask(id);
    ASSERT_NE(nullptr, task);
    EXPECT_LT(task->Progress(), 1.0f);
    EXPECT_EQ(1u, task->mBadFile);
    EXPECT_EQ(0u, mClient->GetStatistics()->mFiles);
}

// An honest seeder and one that corrupts every piece both serve three files,
// one after the other: a file that fails with both senders is fetched again
// from one of them at a time, the more suspect first (a file that passes
// clears the honest one), so the corrupting one is found out by a file it
// alone sent and black-listed by the third file at the latest, and every
// file is stored as the honest seeder serves it.
TEST_F(BTDownloadFileTest, WithAnHonestAndACorruptingSeederOnlyTheCorruptingOneIsBlackListed)
{
    // Both are asked for the first file before either answers: however late
    // one link comes up, the other cannot bring that file alone.
    BTTest::HoldAnswersUntilEachIsAsked();
    const ServingPeer& honest = AddSeeder(41, Address::_TYPE_UDP);
    ServingPeer& flipper = AddSeeder(42, Address::_TYPE_UDP);
    flipper.mFlips = true;
    std::vector<_dword> ids;
    for (int file = 0; file < 3; file++)
    {
        SCOPED_TRACE(file);
        ids.push_back(StartDownload());
        ASSERT_TRUE(WaitForFile(ids.back()));
        EXPECT_EQ(mFile, StreamBytes(ids.back()));
    }
    ScopedLock lock(Lock());
    EXPECT_TRUE(mClient->GetPeers().GetBase().IsBlackListed(flipper.mAddress));
    EXPECT_FALSE(mClient->GetPeers().GetBase().IsBlackListed(honest.mAddress));
    EXPECT_EQ(3u, mClient->GetStatistics()->mFiles);
    EXPECT_FALSE(flipper.mAsked.empty());
}

// Two files fail together, each with data of an honest and a corrupting
// seeder, which are then equally suspect: one file is fetched again from each
// of them, so the corrupting one sends a file alone and is black-listed after
// that round, and the honest one is never. The seeders answer only when the
// test lets them, and the client knows the honest one's link first (newest
// links come first), so every step is the same in every run: each seeder is
// asked for one chunk of each file, and the honest one, asked first, would
// take every file fetched again if they were not spread.
TEST_F(BTDownloadFileTest, FilesThatFailTogetherFindTheCorruptingSeederOutInTheirNextRound)
{
    SetFileSize(2 * BTTask::_MAX_CHUNK);
    ServingPeer& flipper = AddSeeder(42, Address::_TYPE_UDP);
    flipper.mFlips = true;
    const ServingPeer& honest = AddSeeder(41, Address::_TYPE_UDP);
    ConnectSeeder(flipper);
    ConnectSeeder(honest);
    BTTest::HoldAnswers();
    std::vector<_dword> ids;
    {
        ScopedLock lock(Lock());
        ids = { StartDownload(), StartDownload() };
        const BTTask* first = mClient->GetTaskManager().GetTask(ids[0]);
        ASSERT_EQ(2u, first->mSharers.Number());
        ASSERT_EQ(LinkTo(honest), first->mSharers[0]) << "the honest seeder is asked first";
    }
    const std::vector<const ServingPeer*> peers = { &honest, &flipper };
    bool tied = false;
    for (int step = 0; step < 20 && !(Stored(ids[0]) && Stored(ids[1])); step++)
    {
        SCOPED_TRACE(step);
        {
            ScopedLock lock(Lock());
            BTTest::AnswerHeld();
        }
        ASSERT_TRUE(WaitTicking(*mClient, [&] { return Settled(peers); }));
        ScopedLock lock(Lock());
        const BTTaskManager& tasks = mClient->GetTaskManager();
        tied = tied || (tasks.GetBadDataCount(honest.mAddress) == 2 && tasks.GetBadDataCount(flipper.mAddress) == 2);
    }
    EXPECT_TRUE(tied) << "both files failed once with both seeders' data";
    for (_dword id : ids)
    {
        ASSERT_TRUE(Stored(id));
        EXPECT_EQ(mFile, StreamBytes(id));
    }
    ScopedLock lock(Lock());
    EXPECT_TRUE(mClient->GetPeers().GetBase().IsBlackListed(flipper.mAddress));
    EXPECT_FALSE(mClient->GetPeers().GetBase().IsBlackListed(honest.mAddress));
    EXPECT_EQ(2u, mClient->GetStatistics()->mFiles);
}

}
