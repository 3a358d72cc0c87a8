// The pack tool as a program: building a pack and its manifest from a folder,
// listing it, checking it, and finding a damaged resource.
#include "tests/Storage/Support/ResourceManagerFixture.h"

#include "tests/Storage/Support/PackBytes.h"
#include "tests/Storage/Support/PackToolRun.h"

#include "Source/Common/System/Singletons.h"
#include "Source/Storage/Manager/ResourceManagerFactory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace
{

class PackToolTest : public StorageTest::StorageFixtureBase, public ::testing::Test
{
protected:
    void SetUp() override
    {
        Put(L"src\\a.txt", StorageTest::RepeatedText(2000));
        Put(L"src\\data\\noise.bin", mNoise);
        Put(L"src\\music.ogg", StorageTest::RepeatedText(500));
    }

    void Put(const std::wstring& name, const std::string& text)
    {
        ASSERT_TRUE(Tessik::FileSystem::Save((_dword) text.size(), text.data(), PathOf(name).c_str()));
    }

    // The tool's exit code, or -1 when it did not run to its end.
    int Run(const std::wstring& arguments) { return StorageTest::RunPackTool(arguments, mScratch.Path()); }

    const std::string mNoise = StorageTest::NoiseText(3000, 7);
};

}

TEST_F(PackToolTest, ABuiltPackChecksAgainstItsManifestInBothFormats)
{
    ASSERT_EQ(0, Run(L"build src game.qlp vkgamemain game.txt -name VKManifest -version 1.002 -needed"));
    ASSERT_EQ(0, Run(L"build src other.qlp vkgamemain game.bin -binary"));
    EXPECT_EQ(0, Run(L"list game.qlp"));
    EXPECT_EQ(0, Run(L"check game.qlp vkgamemain game.txt"));
    EXPECT_EQ(0, Run(L"check other.qlp vkgamemain game.bin"));
    const StorageTest::Bytes manifest = StorageTest::ReadBytes(PathOf(L"game.txt"));
    const std::string text(manifest.begin(), manifest.end());
    EXPECT_EQ(0u, text.find("VKManifest|$\r\nv1.002|#\r\n"));
    // Each entry lists the size as stored, which is what a download of it
    // moves: the repeated text packs.
    Tessik::IResourceManager* manager = Tessik::CreateResourceManager();
    ASSERT_TRUE(manager->OpenPackArchive(PathOf(L"game.qlp").c_str(), L"vkgamemain", 0, 0));
    _dword stored = 0;
    ASSERT_TRUE(manager->SearchResource(L"vkgamemain\\a.txt", &stored, nullptr));
    Tessik::ReleaseAllSingletons();
    EXPECT_LT(stored, 2000u);
    EXPECT_NE(std::string::npos, text.find("|" + std::to_string(stored) + "|vkgamemain|needed\r\n")) << text;
    // The manifest of another package has no entry in this pack.
    EXPECT_EQ(0, Run(L"check game.qlp otherpackage game.txt"));
}

TEST_F(PackToolTest, ADamagedResourceFailsTheCheck)
{
    ASSERT_EQ(0, Run(L"build src game.qlp vkgamemain game.txt"));
    StorageTest::Bytes pack = StorageTest::ReadBytes(PathOf(L"game.qlp"));
    // The noise does not pack: its bytes lie in the pack as they are.
    const StorageTest::Bytes noise(mNoise.begin(), mNoise.begin() + 64);
    const auto found = std::search(pack.begin(), pack.end(), noise.begin(), noise.end());
    ASSERT_NE(pack.end(), found);
    found[10] ^= 0xFF;
    StorageTest::WriteBytes(PathOf(L"game.qlp"), pack);
    EXPECT_EQ(1, Run(L"check game.qlp vkgamemain game.txt"));
}

TEST_F(PackToolTest, AWrongCommandLineIsRefused)
{
    EXPECT_EQ(2, Run(L""));
    EXPECT_EQ(2, Run(L"build src game.qlp"));
    EXPECT_EQ(2, Run(L"build src game.qlp pkg m.txt -unknown"));
    EXPECT_EQ(1, Run(L"list absent.qlp"));
}
