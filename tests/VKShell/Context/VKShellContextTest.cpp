/*
 * These tests pin down how a version text packs into one number and back, how the context keeps
 * its lobby and local version lists, and what a new context holds. Versions travel as a packed
 * _dword, so the sorts and lookups compare plain integers and text appears again only through
 * FormatVersion. Each list test appends out of order and sorts before it looks at positions.
 */
#include "VKShell/Context/VKShellContext.h"

#include <gtest/gtest.h>

TEST(VKShellContext, VersionTextsParseAndFormat)
{
    // The part behind the point counts as thousandths: "1.5" gives minor 500 and comes back as
    // "1.500", while "1.007" gives minor 7. Empty or non-numeric text gives 0, not an error.
    struct Case { const _char* mText; _dword mMajor, mMinor; const _char* mFormatted; } cases[] = {
        { L"1.025", 1, 25, L"1.025" }, { L"1.5", 1, 500, L"1.500" }, { L"1.007", 1, 7, L"1.007" },
        { L"0.999", 0, 999, L"0.999" }, { L"2.015", 2, 15, L"2.015" }, { L"", 0, 0, L"0.000" },
        { L"abc", 0, 0, L"0.000" },
    };
    for (const Case& c : cases)
    {
        const _dword version = VKShellContext::ParseVersion(c.mText);
        EXPECT_EQ((c.mMajor << 16) | c.mMinor, version) << (const wchar_t*) c.mText;
        EXPECT_STREQ(c.mFormatted, (const _char*) VKShellContext::FormatVersion(version));
    }
}

TEST(VKShellContext, LobbyVersions)
{
    VKShellContext context;
    EXPECT_STREQ(L"latest", (const _char*) context.GetLatestVersion());
    // The major number sits in the upper 16 bits, so 0x2000F is 2 and 15, shown as "2.015".
    const _dword versions[] = { 0x10007, 0x10003, 0x2000F, 0x10005 };
    for (_dword version : versions)
        context.mLobbyVersions.Append(version);
    context.SortLobbyVersions();
    EXPECT_EQ(0x10003u, context.mLobbyVersions[0]);
    EXPECT_EQ(0x2000Fu, context.mLobbyVersions[3]);
    EXPECT_STREQ(L"2.015", (const _char*) context.GetLatestVersion());
    EXPECT_TRUE(context.IsLobbyVersion(0x10005));
    EXPECT_FALSE(context.IsLobbyVersion(0x10006));
    // Debug update overrides the list: 0x10005 is still in it, yet is now refused.
    context.mDebugUpdate = 1;
    EXPECT_FALSE(context.IsLobbyVersion(0x10005));
}

TEST(VKShellContext, LocalVersionsSortNewestFirst)
{
    VKShellContext context;
    const _dword versions[] = { 0x10001, 0x10009, 0x10004, 0x20000, 0x10002 };
    for (_dword version : versions)
        context.mLocalVersions.Append(LocalVersionEntry(version, L"m", L"d"));
    context.SortLocalVersions();
    for (_dword i = 1; i < context.mLocalVersions.Number(); i++)
        EXPECT_GT(VersionOf(context.mLocalVersions[i - 1]), VersionOf(context.mLocalVersions[i]));
}

TEST(VKShellContext, AFreshContextHasTheDefaults)
{
    VKShellContext context;
    EXPECT_EQ(_null, context.mDialog);
    EXPECT_EQ(0u, context.mManifestTaskID);
    EXPECT_EQ(0u, context.mGameMainTaskID);
    EXPECT_STREQ(L"VELKOR", (const _char*) context.mGameFolder);
    EXPECT_NE((_dword) -1, context.mNewsURLFormat.IndexOf(L"/news/index_%s.html"));
    EXPECT_GT(context.mStartFolder.Length(), 0u);
    EXPECT_EQ(_null, context.mFramework);
    EXPECT_EQ(_null, context.mGameMain);
    EXPECT_EQ(_null, context.mGameLibrary);
    EXPECT_EQ(0u, context.mLobbyVersions.Number());
}
