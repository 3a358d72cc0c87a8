/*
 * Publishes the cache and the downloader for each test, takes both down again, and turns polls and
 * manifest loading into checked one-line calls.
 */
#include "tests/Storage/Download/Support/ResourceDownloaderFixture.h"
#include "Source/Common/Files/TextReader.h"
#include "Source/Common/System/Clock.h"
#include "Source/Storage/Cache/ResourceCacheFactory.h"
#include "Source/Storage/Download/ResourceDownloaderFactory.h"

namespace DownloadTest
{

ResourceDownloaderFixture::ResourceDownloaderFixture()
    : mCache(Tessik::CreateResourceCache()), mDownloader(Tessik::CreateResourceDownloader(&mFiles))
{
}

ResourceDownloaderFixture::~ResourceDownloaderFixture()
{
    // A test may delete the downloader itself, so it is deleted here only while one is still
    // published.
    if (Tessik::GetResourceDownloaderSingleton() != nullptr)
        mDownloader->DeleteSingleton(1);
    mCache->DeleteSingleton(1);
}

Tessik::DownloadTaskState ResourceDownloaderFixture::PollLater(_dword index, bool runCompletion)
{
    Tessik::Clock::AdvanceTestClock(101);
    return PollNow(index, runCompletion);
}

Tessik::DownloadTaskState ResourceDownloaderFixture::PollNow(_dword index, bool runCompletion)
{
    Tessik::DownloadTaskState state = {};
    // A refused poll marks the test failed but still returns, normally with the zeroed state.
    EXPECT_TRUE(mDownloader->GetDownloadTaskState(index, &state, runCompletion ? 1 : 0));
    return state;
}

void ResourceDownloaderFixture::LoadManifest(const std::string& text)
{
    Tessik::TextReader reader;
    reader.Refer(text.data(), (_dword) text.size());
    // ASSERT_TRUE leaves only this method; the calling test runs on after a failed load.
    ASSERT_TRUE(mResources->LoadTextManifest(reader, 0));
}

}
