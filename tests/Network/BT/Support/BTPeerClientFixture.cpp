/*
 * Builds a download scene: a resource manager with one pack, a client session hosting peer links,
 * and serving peers that hand out a generated file. A test adds peers, starts a download with
 * StartDownload, waits with WaitForFile and compares StreamBytes with mFile. The session and task
 * state is reached under the manager's lock, while AddServingPeer takes that lock itself and is
 * therefore called before it.
 */
#include "tests/Network/BT/Support/BTPeerClientFixture.h"

#include "Source/Common/Files/ByteBuffer.h"
#include "Source/Storage/Faces/IDataStream.h"
#include "Source/Storage/Manager/ResourceManagerFactory.h"

namespace BTTest
{

using namespace Tessik;

namespace
{

// 594484 bytes, not a multiple of 1024: 580 full pieces and a last one of 564 bytes.
const _dword _FILE_SIZE = 0x90000 + 0x1234;

// The i / 1024 term makes neighbouring 1024-byte blocks differ, so a piece stored at the wrong
// place shows: byte 0 is 0, byte 1024 is 1.
std::string MakeFile(_dword size)
{
    std::string file(size, '\0');
    for (_dword i = 0; i < size; i++)
        file[i] = (char) (i * 7 + i / 1024);
    return file;
}

// On loopback every link counts as local; these peers count as remote.
_bool NoLANLinks(BTSession&, _dword)
{
    return _false;
}

}

void BTPeerClientFixture::SetUp()
{
    BTSessionFixture::SetUp();
    mResources = CreateResourceManager();
    // This mScratch is the fixture's own folder, not the private one of the base class that serves
    // as working folder.
    const std::wstring pack = std::wstring((const wchar_t*) mScratch.Path()) + L"\\vkgamemain.qlp";
    ASSERT_TRUE(mResources->CreatePackArchive(pack.c_str(), L"vkgamemain"));
    mFile = MakeFile(_FILE_SIZE);
    mClient = CreateSession(_CLIENT);
    mClient->SetMountPrefix(L"product");
    mClient->SetLANTest(NoLANLinks);
    ScopedLock lock(Lock());
    ASSERT_TRUE(mClient->Host(NetworkTest::Loopback(Address::_TYPE_UDP), BTSession::_LINK_PEER_IN));
}

void BTPeerClientFixture::TearDown()
{
    // The base teardown comes before the peers are cleared: a packet for a cleared peer would find
    // a null entry in OnServingPacket.
    BTSessionFixture::TearDown();
    ClearServingPeers();
    mResources->DeleteSingleton(1);
}

void BTPeerClientFixture::SetFileSize(_dword size)
{
    // Peers serve a copy taken when a peer is added, so a later change here does not reach them.
    mFile = MakeFile(size);
}

ServingPeer& BTPeerClientFixture::AddSeeder(_dword id, _word type, bool lies)
{
    ServingPeer& peer = AddServingPeer(*mManager, id, type, mFile, lies);
    const PeerEntry entry = { peer.mAddress, peer.mAddress, id };
    ScopedLock lock(Lock());
    EXPECT_TRUE(mClient->GetPeers().GetBase().LearnSeeder(entry));
    return peer;
}

ServingPeer& BTPeerClientFixture::AddClientPeer(_dword id, bool lies)
{
    ServingPeer& peer = AddServingPeer(*mManager, id, Address::_TYPE_UDP, mFile, lies);
    const PeerEntry entry = { peer.mAddress, peer.mAddress, id };
    ScopedLock lock(Lock());
    EXPECT_NE(nullptr, mClient->GetPeers().GetBase().AddPeer(entry));
    return peer;
}

_dword BTPeerClientFixture::StartDownload(_dword size)
{
    ScopedLock lock(Lock());
    BTTaskManager& tasks = mClient->GetTaskManager();
    // The current task number goes into the name, so the first download of a test is file0.bin and
    // the next file1.bin.
    const std::wstring name = L"vkgamemain\\data\\file" + std::to_wstring(tasks.GetTaskNumber()) + L".bin";
    const MD5Code hash = FileHash(name.c_str(), size);
    BTTask* task = tasks.CreateTask(BTTask::_TYPE_DOWNLOAD, BTTask::_MODE_NORMAL, L"product", name.c_str(),
                                    size != 0 ? size : (_dword) mFile.size(), &hash);
    tasks.StartTask(*task);
    return task->mID;
}

MD5Code BTPeerClientFixture::FileHash(const wchar_t* name, _dword size) const
{
    // Beyond the served file the checksum covers what is served.
    const _dword length = size != 0 && size < mFile.size() ? size : (_dword) mFile.size();
    // With the default file, size 1000 hashes 1000 bytes, while 0 and 700000 both hash all 594484.
    MD5Code hash;
    MD5::ComputeNamed(name, mFile.data(), length, hash);
    return hash;
}

bool BTPeerClientFixture::WaitForFile(_dword id)
{
    return WaitTicking(*mClient, [&] {
        // The task is looked up afresh at each poll; a missing one counts as not done yet.
        const BTTask* task = mClient->GetTaskManager().GetTask(id);
        return task != nullptr && task->mType == BTTask::_TYPE_DONE;
    });
}

std::string BTPeerClientFixture::StreamBytes(_dword id)
{
    String name;
    {
        ScopedLock lock(Lock());
        BTTask* task = mClient->GetTaskManager().GetTask(id);
        if (task == nullptr)
            return std::string();
        name = task->mRealName;
    }
    ByteBuffer buffer;
    if (!mResources->LoadResource(name, buffer, _true))
        return std::string();
    return std::string((const char*) buffer.GetData(), buffer.GetSize());
}

}
