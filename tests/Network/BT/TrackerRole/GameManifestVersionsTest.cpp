// The tracker's game-manifest version table: version numbers, ordering,
// "latest", package names and registration from manifests through the
// resource manager.
#include "Source/Common/Files/ScopedCurrentDir.h"
#include "Source/Network/BT/TrackerRole/IGameManifestVersions.h"
#include "Source/Storage/Manager/ResourceManager.h"

#include "tests/Network/BT/Support/ManifestWriter.h"
#include "tests/Support/DebugOutputCapture.h"
#include "tests/Support/TestProcess.h"

#include <gtest/gtest.h>

#include <string.h>

#include <memory>
#include <string>
#include <vector>

using Tessik::GameMainManifestInfo;
using Tessik::GameManifestVersion;
using Tessik::GameManifestVersionArray;
using Tessik::IGameManifestVersions;
using Tessik::MD5Code;

namespace
{

// CreateGameManifestVersions hands over a bare pointer; wrapping it here gives each test its own
// table and deletes it at the end.
std::unique_ptr<IGameManifestVersions> NewTable()
{
    return std::unique_ptr<IGameManifestVersions>(Tessik::CreateGameManifestVersions());
}

// Keeps the table's order, so that comparing the result checks the sorting as well as the content.
std::vector<_dword> NumbersOf(const GameManifestVersionArray& versions)
{
    std::vector<_dword> numbers;
    for (_dword index = 0; index < versions.Number(); index++)
        numbers.push_back(versions[index].mNumber);
    return numbers;
}

std::vector<std::wstring> PackagesOf(const GameMainManifestInfo& info)
{
    std::vector<std::wstring> names;
    for (_dword index = 0; index < info.mPackages.Number(); index++)
        names.push_back((const _char*) info.mPackages[index]);
    return names;
}

MD5Code HashOf(_dword word)
{
    MD5Code hash;
    hash.mA = word;
    return hash;
}

// The info holds its checksum as raw bytes; copying them into an MD5Code allows a comparison with
// ==. The copy takes the size of MD5Code, so the byte field must be at least as long.
MD5Code HashOf(const GameMainManifestInfo& info)
{
    MD5Code hash;
    memcpy(&hash, info.mHash, sizeof(hash));
    return hash;
}

}

TEST(GameManifestVersionNumber, RoundsTheTextTimesAThousand)
{
    const struct
    {
        const wchar_t* mText;
        _dword mNumber;
    } cases[] = {
        { L"1.025", 1025 }, { L"2.1", 2100 }, { L"1.2", 1200 }, { L"1.200", 1200 }, { L"1.9996", 2000 },
        { L"1.0004", 1000 }, { L"0", 0 }, { L"12.345", 12345 }, { L"", 0 }, { L"latest", 0 },
        { L"-1.5", 0 }, { L"inf", 0 }, { L"nan", 0 }, { L"1e30", 0 },
    };
    for (const auto& each : cases)
        EXPECT_EQ(each.mNumber, Tessik::GameManifestVersionNumber(each.mText)) << each.mText;
}

TEST(GameManifestVersions, KeepsVersionsHighestFirstInAnyOrderOfArrival)
{
    const std::vector<std::vector<const wchar_t*>> orders = {
        { L"1.1", L"1.25", L"1.3" }, { L"1.3", L"1.1", L"1.25" }, { L"1.25", L"1.3", L"1.1" },
    };
    for (const auto& order : orders)
    {
        auto table = NewTable();
        GameManifestVersionArray* versions = table->FindProductVersions(L"VK", 1);
        ASSERT_NE(nullptr, versions);
        for (const wchar_t* text : order)
            ASSERT_NE(nullptr, table->FindVersion(text, *versions, 1));
        // The order is that of the numbers, not of the digits after the dot: 1.25 is 1250 and
        // ranks below 1.3, which is 1300.
        EXPECT_EQ((std::vector<_dword>{ 1300, 1250, 1100 }), NumbersOf(*versions));
        for (const wchar_t* latest : { L"latest", L"LATEST", L"LaTeSt" })
        {
            // The selector works without the create flag and yields the highest entry, whose
            // version text is still the one it was created with.
            const GameManifestVersion* entry = table->FindVersion(latest, *versions, 0);
            ASSERT_NE(nullptr, entry) << latest;
            EXPECT_EQ(std::wstring(L"1.3"), (const _char*) entry->mInfo.mVersion);
        }
    }
}

TEST(GameManifestVersions, FindsProductsIgnoringCaseAndCreatesOnlyWhenAsked)
{
    auto table = NewTable();
    EXPECT_EQ(nullptr, table->FindProductVersions(L"vk", 0));
    GameManifestVersionArray* created = table->FindProductVersions(L"Zeta", 1);
    table->FindProductVersions(L"alpha", 1);
    // Adding "alpha" may have moved the products, so the pointer from before is not used again but
    // looked up anew.
    created = table->FindProductVersions(L"ZETA", 0);
    ASSERT_NE(nullptr, created);
    EXPECT_EQ(created, table->FindProductVersions(L"zeta", 1));
    // "latest" stands for an existing entry and never makes one, so a product without versions
    // gives null even with the create flag set.
    EXPECT_EQ(nullptr, table->FindVersion(L"latest", *created, 1));
    EXPECT_EQ(nullptr, table->FindVersion(L"1.0", *created, 0));
    GameManifestVersion* entry = table->FindVersion(L"1.2", *created, 1);
    ASSERT_NE(nullptr, entry);
    // A new entry has size 0 until SetVersionFile fills it.
    EXPECT_EQ(0u, entry->mInfo.mSize);
    // "1.2" and "1.200" both become 1200, and entries are matched by that number, so the existing
    // one is returned and the count stays 1.
    EXPECT_EQ(entry, table->FindVersion(L"1.200", *created, 1));
    EXPECT_EQ(1u, created->Number());
    // Find never creates: an unknown product or version gives nothing.
    EXPECT_EQ(nullptr, table->Find(L"nothere", L"latest"));
    EXPECT_EQ(nullptr, table->Find(L"zeta", L"9.9"));
    EXPECT_EQ(nullptr, table->FindProductVersions(L"nothere", 0));
    table->Clear();
    // Clear drops the products themselves, not just their versions.
    EXPECT_EQ(nullptr, table->FindProductVersions(L"zeta", 0));
}

TEST(GameManifestVersions, PackageNamesStayUniqueAndInNameOrder)
{
    auto table = NewTable();
    GameManifestVersion* entry = table->FindVersion(L"1.0", *table->FindProductVersions(L"vk", 1), 1);
    // The names come as c, a, c, b: the repeated one is ignored and the others are put in their
    // place, whatever the order of arrival.
    for (const wchar_t* name : { L"pak_c", L"pak_a", L"pak_c", L"pak_b" })
        table->AddPackName(*entry, name);
    EXPECT_EQ((std::vector<std::wstring>{ L"pak_a", L"pak_b", L"pak_c" }), PackagesOf(entry->mInfo));
    table->SetVersionFile(*entry, HashOf(7), 321, L"gamemain_v1.qlmf", L"2026-12-19");
    const GameMainManifestInfo* found = table->Find(L"VK", L"1.000");
    // Find returns a pointer to the info inside the table, not to a copy, so it is only good for
    // as long as the entry stays where it is.
    ASSERT_EQ(&entry->mInfo, found);
    EXPECT_EQ(321u, found->mSize);
    EXPECT_EQ(HashOf(7), HashOf(*found));
    EXPECT_EQ(std::wstring(L"gamemain_v1.qlmf"), (const _char*) found->mFile);
    EXPECT_EQ(std::wstring(L"2026-12-19"), (const _char*) found->mDate);
}

namespace
{

// A resource manager of its own with the product folder "vk" of a scratch
// folder mounted under the product's mount path.
class GameManifestRegistration : public ::testing::Test
{
protected:
    GameManifestRegistration() : mManager(new Tessik::ResourceManager()), mInScratch(mScratch.Path()), mTable(NewTable())
    {
        mManager->SetMountMode(1);
        ::CreateDirectoryW(PathOf(L"vk").c_str(), nullptr);
        // The folder has to exist before it is mounted, hence the CreateDirectoryW just before.
        // The mount path equals the product name, which Register combines with the file name, as
        // in vk\gamemain_v1.1.qlmf.
        EXPECT_TRUE(mManager->OpenFileArchive(PathOf(L"vk").c_str(), L"vk"));
    }

    std::wstring PathOf(const std::wstring& name) const
    {
        return std::wstring((const _char*) mScratch.Path()) + L"\\" + name;
    }

    // Writes a binary manifest of version into the product folder.
    void WriteManifest(const wchar_t* file, const char* version, const std::vector<const char*>& packages)
    {
        // A fatal failure here leaves only this helper; the test that called it carries on and
        // reports the missing manifest in its own checks.
        ASSERT_TRUE(BTTest::WriteManifest(*mManager, PathOf(std::wstring(L"vk\\") + file), version, packages));
    }

    // Members are destroyed in reverse order, so the table, the current directory guard and the
    // manager are gone before the scratch folder is.
    TestSupport::ScratchFolder mScratch;
    std::unique_ptr<Tessik::ResourceManager> mManager;
    Tessik::ScopedCurrentDir mInScratch;
    std::unique_ptr<IGameManifestVersions> mTable;
};

}

TEST_F(GameManifestRegistration, RecordsFileSizeChecksumAndPackagesOfEachVersion)
{
    // The packages are written as b, a so that the sorted list expected below can only come from
    // the registration.
    WriteManifest(L"gamemain_v1.1.qlmf", "1.1", { "pak_b", "pak_a" });
    WriteManifest(L"gamemain_v1.3.qlmf", "1.3", { "pak_c" });
    EXPECT_TRUE(mTable->Register(*mManager, L"VK", L"gamemain_v1.1.qlmf"));
    EXPECT_TRUE(mTable->Register(*mManager, L"vk", L"gamemain_v1.3.qlmf"));
    // Register loads the manifest into the manager to read it. Left there, its packages would mix
    // with those of the next manifest.
    EXPECT_EQ(0u, mManager->GetPackageNumber()) << "the manifest is cleared after registration";

    const GameMainManifestInfo* older = mTable->Find(L"vk", L"1.100");
    ASSERT_NE(nullptr, older);
    _dword size = 0;
    MD5Code hash;
    // The expected size and checksum are taken from the resource manager rather than written down,
    // so the test does not depend on the writer's exact output. The check against 0 rules out that
    // both sides are merely empty.
    ASSERT_TRUE(mManager->SearchResource(L"vk\\gamemain_v1.1.qlmf", &size, &hash));
    EXPECT_EQ(size, older->mSize);
    EXPECT_NE(0u, size);
    EXPECT_EQ(hash, HashOf(*older));
    EXPECT_EQ(std::wstring(L"gamemain_v1.1.qlmf"), (const _char*) older->mFile);
    EXPECT_EQ((std::vector<std::wstring>{ L"pak_a", L"pak_b" }), PackagesOf(*older));

    const GameMainManifestInfo* latest = mTable->Find(L"vk", L"Latest");
    ASSERT_NE(nullptr, latest);
    EXPECT_EQ(std::wstring(L"1.3"), (const _char*) latest->mVersion);
    EXPECT_EQ((std::vector<std::wstring>{ L"pak_c" }), PackagesOf(*latest));
}

TEST_F(GameManifestRegistration, TheSameVersionRegisteredTwiceKeepsTheFirstFile)
{
    WriteManifest(L"first.qlmf", "2.0", { "pak_a" });
    // "2.0" and "2.000" are both 2000 and so the same version. The second file lists more
    // packages, so any merge or replacement would be visible in the list.
    WriteManifest(L"second.qlmf", "2.000", { "pak_a", "pak_b", "pak_c" });
    EXPECT_TRUE(mTable->Register(*mManager, L"vk", L"first.qlmf"));
    // A repeated version is not an error: the call succeeds although it changes nothing.
    EXPECT_TRUE(mTable->Register(*mManager, L"vk", L"second.qlmf"));
    const GameMainManifestInfo* info = mTable->Find(L"vk", L"2");
    ASSERT_NE(nullptr, info);
    _dword size = 0;
    ASSERT_TRUE(mManager->SearchResource(L"vk\\first.qlmf", &size, nullptr));
    EXPECT_EQ(size, info->mSize);
    EXPECT_EQ(std::wstring(L"first.qlmf"), (const _char*) info->mFile);
    EXPECT_EQ((std::vector<std::wstring>{ L"pak_a" }), PackagesOf(*info));
    EXPECT_EQ(1u, mTable->FindProductVersions(L"vk", 0)->Number());
}

TEST_F(GameManifestRegistration, AMissingManifestRegistersNothing)
{
    DebugOutputCapture capture;
    EXPECT_FALSE(mTable->Register(*mManager, L"vk", L"absent.qlmf"));
    // Not even an empty product is left behind by the failed load, so the table looks as if
    // Register had never been called.
    EXPECT_EQ(nullptr, mTable->FindProductVersions(L"vk", 0));
    EXPECT_TRUE(capture.ContainsPart(L"resmgr->LoadManifest( mountpath )"));
}
