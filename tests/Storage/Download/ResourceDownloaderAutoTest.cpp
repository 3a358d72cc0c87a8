// The automatic download: missing manifest entries fetched in the background,
// a few at a time, the end of the manifest reported, and a manifest replaced
// while the download runs.
#include "tests/Storage/Download/Support/ResourceDownloaderFixture.h"
#include "tests/Support/DebugOutputCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

const char* const _SUM = "00000000000000000000000000000001";

std::string Entry(const std::string& name, _dword size)
{
    return name + "|" + _SUM + "|" + std::to_string(size) + "|*|needed\r\n";
}

class ResourceDownloaderAutoTest : public DownloadTest::ResourceDownloaderFixture
{
protected:
    std::vector<std::wstring> Background() const
    {
        std::vector<std::wstring> names;
        for (const DownloadTest::FakeFileDownloader::Request& request : mFiles.mBackground)
            names.push_back(request.mName);
        return names;
    }
};

}

TEST_F(ResourceDownloaderAutoTest, MissingEntriesAreFetchedAFewAtATimeUntilTheEnd)
{
    ASSERT_TRUE(mResources->SaveResourceData(L"e1.bin", "here", 4, nullptr));
    LoadManifest(Entry("e1.bin", 4) + Entry("e2.bin", 0x70000) + Entry("e3.bin", 0x70000) + Entry("e4.bin", 10) +
                 Entry("e5.bin", 20));
    DebugOutputCapture capture;
    mDownloader->SetAutoDownload(1);
    EXPECT_EQ(1u, mDownloader->GetAutoDownload());
    EXPECT_TRUE(capture.Contains(L"[RD] Start auto download\r\n"));
    // The first two missing entries, whatever their sizes.
    EXPECT_EQ((std::vector<std::wstring>{ L"e2.bin", L"e3.bin" }), Background());
    EXPECT_EQ(0x70000u, mFiles.mBackground[0].mSize);

    // One file outstanding below 512 KiB: room for one more.
    mFiles.ReportBackgroundFile(1);
    EXPECT_EQ((std::vector<_dword>{ 1 }), mFiles.mReleased);
    EXPECT_EQ((std::vector<std::wstring>{ L"e2.bin", L"e3.bin", L"e4.bin" }), Background());
    mFiles.ReportBackgroundFile(2);
    EXPECT_EQ((std::vector<std::wstring>{ L"e2.bin", L"e3.bin", L"e4.bin", L"e5.bin" }), Background());
    EXPECT_EQ(0, mFiles.mFinishes);
    mFiles.ReportBackgroundFile(3);
    EXPECT_EQ(1, mFiles.mFinishes);
    EXPECT_EQ(4u, mFiles.mBackground.size());

    // Setting the same value again changes nothing.
    mDownloader->SetAutoDownload(1);
    EXPECT_EQ(4u, mFiles.mBackground.size());
}

TEST_F(ResourceDownloaderAutoTest, AManifestReplacedMeanwhileIsWalkedFromItsStart)
{
    LoadManifest(Entry("a.bin", 10) + Entry("b.bin", 10) + Entry("c.bin", 10));
    mDownloader->SetAutoDownload(1);
    EXPECT_EQ((std::vector<std::wstring>{ L"a.bin", L"b.bin" }), Background());

    mResources->ClearManifest();
    LoadManifest(Entry("x.bin", 10) + Entry("y.bin", 10) + Entry("z.bin", 10));
    mFiles.ReportBackgroundFile(2);
    EXPECT_EQ((std::vector<std::wstring>{ L"a.bin", L"b.bin", L"x.bin" }), Background());

    // Cleared for good: the next report finds nothing more to fetch.
    mResources->ClearManifest();
    mFiles.ReportBackgroundFile(1);
    mFiles.ReportBackgroundFile(3);
    EXPECT_EQ(3u, mFiles.mBackground.size());
    EXPECT_LE(1, mFiles.mFinishes);
}

TEST_F(ResourceDownloaderAutoTest, UnsafeManifestNamesAreNeverFetched)
{
    // The manifest itself refuses what would leave the folder; what it keeps
    // is checked once more before it reaches the file downloader.
    LoadManifest(Entry("..\\evil.bin", 10) + Entry("fine.bin", 10));
    mDownloader->SetAutoDownload(1);
    for (const std::wstring& name : Background())
        EXPECT_EQ(std::wstring::npos, name.find(L".."));
    EXPECT_EQ((std::vector<std::wstring>{ L"fine.bin" }), Background());
}
