// Test support of the resource downloader tests: a published downloader over
// a fake file downloader, storage in a scratch folder with a published
// resource cache (as the launcher has), and polls on the test clock.
#pragma once

#include "Source/Storage/Cache/IResourceCache.h"
#include "Source/Storage/Download/IResourceDownloader.h"
#include "tests/Storage/Download/Support/DownloadTestSupport.h"
#include "tests/Storage/Download/Support/FakeFileDownloader.h"

#include <string>

namespace DownloadTest
{

class ResourceDownloaderFixture : public StorageFixture
{
protected:
    ResourceDownloaderFixture();
    ~ResourceDownloaderFixture() override;

    // Moves the test clock past the poll interval and polls the task at index.
    Tessik::DownloadTaskState PollLater(_dword index, bool runCompletion = true);
    Tessik::DownloadTaskState PollNow(_dword index, bool runCompletion = true);
    // Loads text as the manifest.
    void LoadManifest(const std::string& text);

    Tessik::IResourceCache* mCache;
    FakeFileDownloader mFiles;
    Tessik::IResourceDownloader* mDownloader;
};

}
