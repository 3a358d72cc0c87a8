// The files of download tasks: names checked and lower-cased, duplicates,
// order, stale local copies, the manifest's needed entries, releases.
#include "Source/Common/System/Singletons.h"
#include "Source/Storage/Download/ResourceDownloaderFactory.h"
#include "tests/Storage/Download/Support/ResourceDownloaderFixture.h"

#include <gtest/gtest.h>

using DownloadTest::NamedChecksum;
using Tessik::DownloadFileState;
using Tessik::IResourceDownloader;
using Tessik::MD5Code;

namespace
{

class ResourceDownloaderFilesTest : public DownloadTest::ResourceDownloaderFixture
{
protected:
    std::wstring FileName(_dword id, _dword file)
    {
        DownloadFileState state = {};
        if (!mDownloader->GetDownloadFileState(mDownloader->GetDownloadTaskIndex(id), file, &state))
            return L"<none>";
        return state.mName;
    }
};

}

TEST_F(ResourceDownloaderFilesTest, UnsafeNamesAreRefusedAndEmptyOnesIgnored)
{
    const _dword id = mDownloader->CreateDownloadTask(L"t", 1, 0);
    struct Case
    {
        const _char* mName;
        _bool mResult;
    };
    // The first six names would leave the storage folder or reach something other than a plain
    // file: parent steps, a drive, a network share, an NTFS stream and a device name. The last
    // three have no file part, so the call succeeds without adding anything.
    const Case cases[] = {
        { L"..\\..\\windows\\x.dll", 0 }, { L"pack/../../x", 0 }, { L"C:\\x.bin", 0 }, { L"\\\\host\\x", 0 },
        { L"a:stream", 0 }, { L"con", 0 }, { L"", 1 }, { L"folder\\", 1 }, { L"folder/", 1 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.mResult, mDownloader->AddDownloadFile(id, c.mName, nullptr, 4, 1)) << (const wchar_t*) c.mName;
    // Separates "succeeded" from "requested": the three accepted names must not have reached the
    // file downloader either.
    EXPECT_TRUE(mFiles.mDownloads.empty());
    EXPECT_FALSE(mDownloader->AddDownloadFile(99, L"a.bin", nullptr, 4, 0));
    // The fake compares names exactly, so its lower-case entry matches "Refused.BIN" only if the
    // name was lower-cased before the request. The fake then returns task 0, which must surface as
    // a failed add.
    mFiles.mRefused.insert(L"refused.bin");
    EXPECT_FALSE(mDownloader->AddDownloadFile(id, L"Refused.BIN", nullptr, 4, 0));
    DownloadTest::ResourceDownloaderFixture::PollLater(0);
    // A file the downloader refused must not stay behind in the task, so even position 0 is empty.
    EXPECT_EQ(L"<none>", FileName(id, 0));
}

TEST_F(ResourceDownloaderFilesTest, DuplicatesAndOrderFollowTheInsertionFlag)
{
    const _dword sorted = mDownloader->CreateDownloadTask(L"sorted", 1, 0);
    // Without the flag the task sorts by lower-cased name and keeps one entry per name. The second
    // "b.bin" still returns true but makes no request, so four calls give three downloads: a.bin,
    // b.bin, c.bin.
    for (const _char* name : { L"b.bin", L"A.bin", L"b.bin", L"c.bin" })
        EXPECT_TRUE(mDownloader->AddDownloadFile(sorted, name, nullptr, 4, 0));
    EXPECT_EQ(3u, mFiles.mDownloads.size());
    EXPECT_EQ(L"a.bin", FileName(sorted, 0));
    EXPECT_EQ(L"b.bin", FileName(sorted, 1));
    EXPECT_EQ(L"c.bin", FileName(sorted, 2));

    const _dword ordered = mDownloader->CreateDownloadTask(L"ordered", 1, IResourceDownloader::_FLAG_INSERTION_ORDER);
    for (const _char* name : { L"b.bin", L"a.bin", L"b.bin" })
        EXPECT_TRUE(mDownloader->AddDownloadFile(ordered, name, nullptr, 4, 0));
    // The fake's list runs across both tasks: three requests from the sorted task plus three here,
    // because insertion order also keeps the repeated "b.bin".
    EXPECT_EQ(6u, mFiles.mDownloads.size());
    EXPECT_EQ(L"b.bin", FileName(ordered, 0));
    EXPECT_EQ(L"a.bin", FileName(ordered, 1));
    EXPECT_EQ(L"b.bin", FileName(ordered, 2));
}

TEST_F(ResourceDownloaderFilesTest, AStaleLocalCopyIsDeletedFirst)
{
    ASSERT_TRUE(mResources->SaveResourceData(L"stale.bin", "old", 3, nullptr));
    ASSERT_TRUE(mResources->SaveResourceData(L"fresh.bin", "new", 3, nullptr));
    MD5Code fresh;
    // Reads the checksum of the copy that was just stored, so the request for fresh.bin below
    // matches local storage exactly.
    ASSERT_TRUE(mResources->SearchResource(L"fresh.bin", nullptr, &fresh));
    const _dword id = mDownloader->CreateDownloadTask(L"t", 1, 0);
    // Has the right name but a different body from the stored "old", which is what makes the local
    // copy stale.
    const MD5Code other = NamedChecksum(L"stale.bin", "other");

    EXPECT_TRUE(mDownloader->AddDownloadFile(id, L"stale.bin", &other, 5, 1));
    EXPECT_TRUE(mDownloader->AddDownloadFile(id, L"fresh.bin", &fresh, 3, 1));
    // The fake never delivers any bytes, so stale.bin can only be gone because adding the file
    // deleted it. The matching copy has to survive the same call.
    EXPECT_FALSE(IsStored(L"stale.bin"));
    EXPECT_TRUE(IsStored(L"fresh.bin"));
    // Both files are passed on, including the one whose local copy already matches; adding a file
    // does not skip the request.
    ASSERT_EQ(2u, mFiles.mDownloads.size());
    EXPECT_EQ(other, mFiles.mDownloads[0].mChecksum);
    EXPECT_EQ(5u, mFiles.mDownloads[0].mSize);
}

TEST_F(ResourceDownloaderFilesTest, ManifestFilesAreTheNeededEntriesWithoutTheExcludedText)
{
    const MD5Code sum = NamedChecksum(L"pack\\data\\a.dat", "a");
    const std::string hex = DownloadTest::HexOf(sum);
    // The lines show the three things that decide an entry. "pack" is put before the name while
    // "*" adds no folder, a line without "needed" is left out, and ".pdb" is the excluded text.
    // The sizes 1 to 4 differ so that each request can be traced to its line; the shared checksum
    // could not do that.
    LoadManifest("data\\a.dat|" + hex + "|1|pack|needed\r\n" + "data\\b.dat|" + hex + "|2|pack\r\n" +
                 "game.pdb|" + hex + "|3|*|needed\r\n" + "c.txt|" + hex + "|4|*|needed\r\n");
    const _dword id = mDownloader->CreateDownloadTask(L"VKGameMain", 1, IResourceDownloader::_FLAG_INSERTION_ORDER);
    // Id 0 belongs to no task, since ids start at 1, so the call fails and requests nothing.
    EXPECT_FALSE(mDownloader->AddManifestFiles(0, L".pdb", 0));
    EXPECT_TRUE(mDownloader->AddManifestFiles(id, L".pdb", 0));

    ASSERT_EQ(2u, mFiles.mDownloads.size());
    EXPECT_EQ(L"pack\\data\\a.dat", mFiles.mDownloads[0].mName);
    EXPECT_EQ(sum, mFiles.mDownloads[0].mChecksum);
    EXPECT_EQ(1u, mFiles.mDownloads[0].mSize);
    EXPECT_EQ(L"c.txt", mFiles.mDownloads[1].mName);
    EXPECT_EQ(4u, mFiles.mDownloads[1].mSize);

    // Nothing excluded (and duplicates kept by the task's flag): every
    // needed entry again.
    EXPECT_TRUE(mDownloader->AddManifestFiles(id, L"", 0));
    // The second pass adds a.dat, game.pdb and c.txt to the two earlier requests, 2 + 3 = 5, which
    // puts game.pdb at position 3. Without the insertion flag the repeated names would be dropped.
    ASSERT_EQ(5u, mFiles.mDownloads.size());
    EXPECT_EQ(L"game.pdb", mFiles.mDownloads[3].mName);
}

TEST_F(ResourceDownloaderFilesTest, ReleasingATaskReleasesItsFilesResumingPausedOnes)
{
    const _dword id = mDownloader->CreateDownloadTask(L"t", 1, 0);
    EXPECT_TRUE(mDownloader->AddDownloadFile(id, L"a.bin", nullptr, 4, 0));
    EXPECT_TRUE(mDownloader->AddDownloadFile(id, L"b.bin", nullptr, 4, 0));
    EXPECT_TRUE(mDownloader->PauseDownloadTask(id));
    EXPECT_TRUE(mDownloader->ReleaseDownloadTask(id));
    // The fake numbers its tasks from 1 in request order, so 1 and 2 are a.bin and b.bin. Resumes
    // and releases go to separate lists, so this proves that both reached each file, not which
    // came first.
    EXPECT_EQ((std::vector<_dword>{ 1, 2 }), mFiles.mResumed);
    EXPECT_EQ((std::vector<_dword>{ 1, 2 }), mFiles.mReleased);
    // One lock and one unlock cover both files; a count of 2 would mean that the lock is taken per
    // file.
    EXPECT_EQ(1, mFiles.mActivationLocks);
    EXPECT_EQ(1, mFiles.mActivationUnlocks);
    EXPECT_EQ(0u, mDownloader->GetDownloadTaskNumber());
}

TEST_F(ResourceDownloaderFilesTest, QueriesGoToTheFileDownloaderAndTheRegistryHoldsTheDownloader)
{
    EXPECT_EQ(mDownloader, Tessik::GetResourceDownloaderSingleton());
    // While a downloader is published, creating one returns the existing object and the null
    // argument has no effect.
    EXPECT_EQ(mDownloader, Tessik::CreateResourceDownloader(nullptr));
    mDownloader->AddServer(L"127.0.0.1:7000");
    EXPECT_EQ(1u, mFiles.mServers.size());
    EXPECT_STREQ(L"tcp://127.0.0.1:7000", mDownloader->GetCurrentServer());
    mDownloader->SetMaxDownloadSpeed(51200);
    EXPECT_EQ(51200, mFiles.mMaxDownload);
    EXPECT_EQ(10000u, mDownloader->GetDownloadBytes(10));
    EXPECT_EQ(2.5f, mDownloader->GetDownloadSpeed(10));
    EXPECT_EQ(77u, mDownloader->GetTaskNumber());
    EXPECT_TRUE(mDownloader->RequestGameMainManifest(L"vk", L"latest"));
    EXPECT_EQ(7u, mDownloader->Update(7));
    // Tags are added out of order and one of them twice. The absent 3 lies between 2 and 5, so a
    // lookup that settled for the nearest tag would be caught.
    mDownloader->AddTag(5);
    mDownloader->AddTag(2);
    mDownloader->AddTag(5);
    EXPECT_TRUE(mDownloader->HasTag(2));
    EXPECT_TRUE(mDownloader->HasTag(5));
    EXPECT_FALSE(mDownloader->HasTag(3));

    // Deleting the downloader also destroys its file downloader and empties the registry, so
    // mDownloader must not be used after this.
    mDownloader->DeleteSingleton(1);
    EXPECT_TRUE(mFiles.mDestroyed);
    EXPECT_EQ(nullptr, Tessik::GetResourceDownloaderSingleton());
}

TEST_F(ResourceDownloaderFilesTest, WithoutAFileDownloaderNothingIsDownloaded)
{
    // The fixture's downloader has to go first, because creating one while it is published would
    // only return it again.
    mDownloader->DeleteSingleton(1);
    mDownloader = Tessik::CreateResourceDownloader(nullptr);
    const _dword id = mDownloader->CreateDownloadTask(L"t", 1, 0);
    // Adding files still succeeds without a file downloader; only the calls that need its answer
    // report empty text, zero or failure.
    EXPECT_TRUE(mDownloader->AddDownloadFile(id, L"a.bin", nullptr, 4, 0));
    EXPECT_TRUE(mDownloader->AddManifestFiles(id, L"", 0));
    EXPECT_STREQ(L"", mDownloader->GetCurrentServer());
    EXPECT_EQ(0u, mDownloader->GetDownloadBytes(10));
    EXPECT_FALSE(mDownloader->RequestGameMainManifest(L"vk", L"latest"));
    Tessik::DownloadTaskState state = {};
    EXPECT_FALSE(mDownloader->GetDownloadTaskState(0, &state, 1));
}
