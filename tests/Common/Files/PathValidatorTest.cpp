// The one check of names from outside: what stays inside its folder passes,
// everything that could leave it or name something else is refused.
#include "Source/Common/Files/PathValidator.h"

#include <gtest/gtest.h>

#include <string>

using Tessik::PathValidator;

TEST(PathValidator, RelativeNamesInsideTheFolderPass)
{
    // Several of these come close to a refused form: "..hidden" only starts like a step to the
    // parent, "console.txt" and "com10" only start like device names, and a dollar sign is
    // accepted below the first folder though not at the start of a name.
    const wchar_t* const names[] = {
        L"VKGameMain.dll", L"vkshell\\shellui.txt", L"data/maps/level1.map", L"a.b.c", L"..hidden",
        L"my file.txt", L"console.txt", L"com10", L"\x4e2d\x6587.txt", L"data\\$cash.txt",
    };
    // Check returns null for a name that passes and something else for a refused one.
    for (const wchar_t* name : names)
        EXPECT_EQ(nullptr, PathValidator::Check(name)) << name;
}

TEST(PathValidator, NamesThatCouldLeaveTheFolderOrNameADeviceAreRefused)
{
    const std::wstring longComponent(256, L'x');
    std::wstring longName;
    // Each round adds ten characters, so the loop stops at 1030 and the name ends at 1033. Its
    // components are nine characters or fewer, so only the total length can be the reason for
    // refusal.
    while (longName.size() <= 1023)
        longName += L"abcdefghi\\";
    longName += L"end";
    // Windows drops trailing dots and spaces from a component, and a device name keeps its meaning
    // with an extension, hence forms such as "a\\.. \\b" and "con .txt".
    const std::wstring names[] = {
        L"",
        L"..",
        L"..\\outside.dll",
        L"a\\..\\..\\b",
        L"a/../b",
        L".\\a",
        L"a\\.",
        L"a\\.. \\b",
        L"a\\...",
        L"trailing. ",
        L"\\rooted",
        L"/rooted",
        L"\\\\server\\share\\file",
        L"C:\\Windows\\file",
        L"C:relative",
        L"file.txt:stream",
        L"a\\\\b",
        L"a\\",
        L"bad\x0001name",
        L"line\r\nend",
        L"wild*",
        L"what?",
        L"quote\"",
        L"pipe|",
        L"less<",
        L"CON",
        L"nul.txt",
        L"dir\\Aux.dat",
        L"COM1",
        L"lpt9.log",
        L"CONOUT$",
        L"con .txt",
        L"con.d\\x",
        L"$alias\\x",
        L"$root",
        longComponent,
        longName,
    };
    for (const std::wstring& name : names)
    {
        EXPECT_NE(nullptr, PathValidator::Check(name.c_str())) << name;
        EXPECT_FALSE(PathValidator::IsSafeName(name.c_str())) << name;
    }
    EXPECT_TRUE(PathValidator::IsSafeName(L"fine\\name.txt"));
}
