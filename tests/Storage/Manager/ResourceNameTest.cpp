// Name services of the resource manager: resolution order, aliases, search
// paths, path maps, the product mount path and the per-thread resolve buffer.
#include "tests/Storage/Support/ResourceManagerFixture.h"

#include "tests/Support/DebugOutputCapture.h"

#include <gtest/gtest.h>

#include <string>

using StorageTest::ResourceManagerFixture;

namespace
{

// Checks how the resource manager turns a name from a caller into the name it looks up.
// ResolveName joins the single steps: alias expansion, lower case with backslashes, the manifest's
// real name and last the path maps. The other tests take aliases, search paths, path maps and the
// mount path one by one through their own methods. The resolved name lies in a buffer of the
// calling thread, so a test that needs it for longer copies it into a string.
class ResourceNameTest : public ResourceManagerFixture
{
};

// Carries the manager into the thread and the result out. The result is a string of its own
// because the resolve buffer belongs to the thread that ends.
struct OtherThread
{
    Tessik::ResourceManager* mManager;
    std::wstring mResolved;
};

DWORD WINAPI ResolveOnOtherThread(void* parameter)
{
    OtherThread& other = *static_cast<OtherThread*>(parameter);
    other.mResolved = other.mManager->ResolveName(L"Other\\Thread.txt");
    return 0;
}

}

TEST_F(ResourceNameTest, ResolutionExpandsAliasesLowersMapsManifestThenPathMaps)
{
    LoadText("ui\\logo.png|0|1|vkshell\r\n");
    mManager->AddAlias(L"UI", L"UI");
    mManager->AddPathMap(L"vkshell\\ui\\logo.png", L"Override\\Logo.png");
    struct Case
    {
        const wchar_t* mName;
        const wchar_t* mResolved;
    } cases[] = {
        { L"Data/Textures/A.DDS", L"data\\textures\\a.dds" },
        { L"ui\\logo.png", L"override\\logo.png" },
        { L"$<ui>/Logo.PNG", L"override\\logo.png" },
        { L"ui\\other.png", L"ui\\other.png" },
        { nullptr, L"" },
    };
    for (const Case& each : cases)
        EXPECT_EQ(std::wstring(each.mResolved), Resolve(each.mName)) << (each.mName ? each.mName : L"(null)");
    EXPECT_EQ(std::wstring(L"a\\b.txt"), std::wstring(mManager->ResolvePathName(L"A", L"B.txt")));
}

TEST_F(ResourceNameTest, AliasesExpandOnlyBehindADollar)
{
    // While no alias is defined the whole name resolves to nothing; once one exists, an unknown
    // alias drops out and the rest of the name stays.
    EXPECT_EQ(std::wstring(L""), Resolve(L"$<data>\\a.txt"));
    mManager->AddAlias(L"Data", L"packs\\data");
    EXPECT_EQ(std::wstring(L"packs\\data\\a.txt"), Resolve(L"$<data>\\a.txt"));
    EXPECT_EQ(std::wstring(L"\\a.txt"), Resolve(L"$<unknown>\\a.txt"));
    EXPECT_EQ(std::wstring(L"<data>\\a.txt"), Resolve(L"<data>\\a.txt"));
    EXPECT_EQ(std::wstring(L"packs\\data"), mManager->GetAlias(L"DATA"));
    mManager->AddAlias(L"data", L"other");
    EXPECT_EQ(std::wstring(L"other"), mManager->GetAlias(L"data"));
    mManager->RemoveAlias(L"data");
    EXPECT_EQ(std::wstring(L""), mManager->GetAlias(L"data"));
}

TEST_F(ResourceNameTest, ExpandAliasStopsAtTheBufferSize)
{
    mManager->AddAlias(L"long", L"abcdefghijkl");
    _char buffer[8] = { 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x' };
    // Eight characters hold seven letters and the terminator, so the twelve letters of the alias
    // are cut after "g".
    EXPECT_EQ(std::wstring(L"abcdefg"), mManager->ExpandAlias(L"$<long>", buffer, 8));
    _char untouched[4] = { 'x', 'x', 'x', 0 };
    // Without a dollar the result is empty and the buffer is not written, so a caller must not
    // read the buffer instead of the result.
    EXPECT_EQ(std::wstring(L""), mManager->ExpandAlias(L"no dollar", untouched, 4));
    EXPECT_EQ(std::wstring(L"xxx"), untouched);
    EXPECT_EQ(std::wstring(L"a<b"), mManager->ExpandAlias(L"$a<b", buffer, 8));
}

TEST_F(ResourceNameTest, ANameOfTheBufferSizeIsRefusedNotCut)
{
    // 1023 characters and the terminator just fill the buffer of 1024.
    const std::wstring fits(1023, L'a');
    EXPECT_EQ(fits, Resolve(fits.c_str()));
    DebugOutputCapture capture;
    const std::wstring tooLong(1024, L'a');
    EXPECT_EQ(std::wstring(L""), Resolve(tooLong.c_str()));
    // The limit holds for the joined name too: 1023 characters, a separator and "b" make 1025.
    EXPECT_EQ(std::wstring(L""), std::wstring(mManager->ResolvePathName(fits.c_str(), L"b")));
    mManager->AddAlias(L"x", tooLong.c_str());
    EXPECT_EQ(std::wstring(L""), Resolve(L"$<x>"));
    EXPECT_TRUE(capture.Contains(L"[RM] Resource name refused: 1024 characters or more\r\n"));
}

TEST_F(ResourceNameTest, EachThreadKeepsItsOwnResolvedName)
{
    // This points into the main thread's buffer and is read only after the other thread has
    // resolved its name; one shared buffer would then hold "other\thread.txt".
    const _char* mine = mManager->ResolveName(L"Main\\Thread.txt");
    OtherThread other = { mManager.get(), L"" };
    HANDLE thread = ::CreateThread(nullptr, 0, ResolveOnOtherThread, &other, 0, nullptr);
    ASSERT_NE(nullptr, thread);
    ::WaitForSingleObject(thread, INFINITE);
    ::CloseHandle(thread);
    EXPECT_EQ(std::wstring(L"other\\thread.txt"), other.mResolved);
    EXPECT_EQ(std::wstring(L"main\\thread.txt"), mine);
}

TEST_F(ResourceNameTest, SearchPathsAreNormalisedAndCounted)
{
    // Both spellings become "data\textures" and share one place in the list with a count of 2, so
    // the first removal leaves the path there and the second takes it out.
    mManager->AddSearchPath(L"Data/Textures/");
    mManager->AddSearchPath(L"data\\textures");
    mManager->AddSearchPath(L"Fonts");
    mManager->RemoveSearchPath(L"DATA/TEXTURES");
    ASSERT_EQ(2u, mManager->GetSearchPathNumber());
    EXPECT_EQ(std::wstring(L"data\\textures"), mManager->GetSearchPath(0));
    EXPECT_EQ(std::wstring(L"fonts"), mManager->GetSearchPath(1));
    mManager->RemoveSearchPath(L"data\\textures");
    ASSERT_EQ(1u, mManager->GetSearchPathNumber());
    EXPECT_EQ(std::wstring(L"fonts"), mManager->GetSearchPath(0));
    EXPECT_EQ(std::wstring(L""), mManager->GetSearchPath(5));
}

TEST_F(ResourceNameTest, PathMapsReplaceWholeNamesOnly)
{
    mManager->AddPathMap(L"A/B.txt", L"first");
    mManager->AddPathMap(L"a\\b.txt", L"Second");
    EXPECT_EQ(std::wstring(L"second"), mManager->MapPath(L"A\\B.TXT"));
    // A name that merely begins with a mapped name is not touched.
    EXPECT_EQ(std::wstring(L"a\\b.txt.bak"), mManager->MapPath(L"a\\b.txt.bak"));
    mManager->RemovePathMap(L"a/b.txt");
    // Without a map the name comes back as it was given, with its capitals.
    EXPECT_EQ(std::wstring(L"A\\B.TXT"), mManager->MapPath(L"A\\B.TXT"));
}

TEST_F(ResourceNameTest, TheMountPathIsOneSafeFolderInMountModeOne)
{
    EXPECT_EQ(std::wstring(L""), mManager->GetMountPath(L"VKGame"));
    mManager->SetMountMode(1);
    EXPECT_EQ(std::wstring(L"VKGame\\"), mManager->GetMountPath(L"VKGame"));
    // Only a single plain folder name gives a path; parent folders, separators, a drive or an
    // empty name give an empty one.
    for (const wchar_t* hostile : { L"..", L"a\\b", L"c:", L"..\\..\\windows", L"" })
        EXPECT_EQ(std::wstring(L""), mManager->GetMountPath(hostile)) << hostile;
}
