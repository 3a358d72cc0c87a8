// System services: the language table, the DirectX version from the registry,
// time stamps, paths, the clipboard and the published system settings.
#include "Source/Common/System/Registry.h"
#include "Source/Common/System/System.h"

#include "tests/Support/TestProcess.h"

#include "tests/Support/WideText.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

using Tessik::System;

using TestSupport::Text;

namespace
{

// For its lifetime this process (and only this one) reads HKEY_LOCAL_MACHINE
// from a scratch key of the current user.
class RedirectedMachineKey
{
public:
    // Leftovers of a run that was cut short are removed first, so a test starts without a DirectX
    // key. The redirection is tried after the scratch key was made, and mKey is null if either
    // step failed.
    RedirectedMachineKey() : mKey(nullptr)
    {
        DeleteScratch();
        if (::RegCreateKeyExW(HKEY_CURRENT_USER, _SCRATCH, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &mKey, nullptr) !=
                ERROR_SUCCESS ||
            ::RegOverridePredefKey(HKEY_LOCAL_MACHINE, mKey) != ERROR_SUCCESS)
            mKey = nullptr;
    }
    // The redirection is lifted before the handle is closed and the keys are deleted, so
    // HKEY_LOCAL_MACHINE does not rest on a key that is going away.
    ~RedirectedMachineKey()
    {
        ::RegOverridePredefKey(HKEY_LOCAL_MACHINE, nullptr);
        if (mKey != nullptr)
            ::RegCloseKey(mKey);
        DeleteScratch();
    }
    bool IsActive() const { return mKey != nullptr; }

    // Call it after IsActive() has returned true. The key is made on the first call and opened on
    // later ones. The size is in bytes with the terminating null: 12 characters of "4.09.00.0904"
    // give 26.
    void SetDirectXVersion(const wchar_t* version, DWORD type = REG_SZ)
    {
        HKEY key = nullptr;
        ::RegCreateKeyExW(mKey, L"Software\\Microsoft\\DirectX", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
        ::RegSetValueExW(key, L"Version", 0, type, (const BYTE*) version, (DWORD) ((wcslen(version) + 1) * 2));
        ::RegCloseKey(key);
    }

private:
    static constexpr const wchar_t* _SCRATCH = L"Software\\VelkorTests\\Machine";

    // The scratch keys, innermost first.
    static void DeleteScratch()
    {
        // RegDeleteKeyW refuses a key that still has subkeys, so each key must come before its
        // parent. Results are ignored, since the keys may not exist.
        const wchar_t* const keys[] = {
            L"Software\\VelkorTests\\Machine\\Software\\Microsoft\\DirectX",
            L"Software\\VelkorTests\\Machine\\Software\\Microsoft",
            L"Software\\VelkorTests\\Machine\\Software",
            L"Software\\VelkorTests\\Machine",
            L"Software\\VelkorTests",
        };
        for (const wchar_t* key : keys)
            ::RegDeleteKeyW(HKEY_CURRENT_USER, key);
    }

    HKEY mKey;
};

}

// The low ten bits of a language id name the language and the rest the region. Regions share one
// result for English and Spanish, while Chinese splits: 0x0804 gives 3, the others 4. Ids without
// an entry, here 0x0411 and 0x0000, fall back to 1.
TEST(SystemLanguages, WindowsLanguageIdsMapOntoTheEngineTable)
{
    const struct
    {
        _dword mLangID;
        _dword mLanguage;
    } cases[] = {
        { 0x0404, 4 }, { 0x0804, 3 }, { 0x0C04, 4 }, { 0x1004, 4 }, { 0x0409, 1 }, { 0x0809, 1 },
        { 0x0407, 5 }, { 0x040A, 7 }, { 0x0C0A, 7 }, { 0x040C, 6 }, { 0x041F, 8 }, { 0x0411, 1 }, { 0x0000, 1 },
    };
    for (const auto& each : cases)
        EXPECT_EQ(each.mLanguage, System::GetLanguageFromLangID(each.mLangID)) << std::hex << each.mLangID;
}

TEST(SystemLanguages, CodesAreFoundExactlyAndIdsBackToTheirCodes)
{
    // The position matters: the code at index id - 1 belongs to that id, so "zh_cn" at index 2 is
    // language 3.
    const wchar_t* const codes[] = { L"en_us", L"en_eu", L"zh_cn", L"zh_tw", L"de_de", L"fr_fr", L"es_es", L"tr_tr" };
    for (_dword id = 1; id <= 8; id++)
    {
        const Tessik::Language* language = System::FindLanguage(codes[id - 1]);
        ASSERT_NE(nullptr, language) << codes[id - 1];
        EXPECT_EQ(id, language->mID);
        ASSERT_NE(nullptr, System::FindLanguageById(id));
        EXPECT_STREQ(codes[id - 1], System::FindLanguageById(id)->mCode);
    }
    // The search does not fold case or trim blanks, and 0 and 9 lie just outside the range of ids.
    EXPECT_EQ(nullptr, System::FindLanguage(L"EN_US"));
    EXPECT_EQ(nullptr, System::FindLanguage(L"en_us "));
    EXPECT_EQ(nullptr, System::FindLanguage(L""));
    EXPECT_EQ(nullptr, System::FindLanguageById(0));
    EXPECT_EQ(nullptr, System::FindLanguageById(9));
}

TEST(SystemDirectX, TheRegistryVersionTextGivesTheVersionNumber)
{
    RedirectedMachineKey machine;
    if (!machine.IsActive())
        GTEST_SKIP() << "the machine key cannot be redirected here";
    // Has to come before the first SetDirectXVersion, which creates the key.
    EXPECT_EQ(0u, System::GetDirectXVersion()) << "no key";

    // The whole text must match. One trailing blank turns version 5 into 0, and so does a build
    // number that is not in the list.
    const struct
    {
        const wchar_t* mText;
        _dword mVersion;
    } cases[] = {
        { L"4.08.01.0881", 1 }, { L"4.09.00.0900", 2 }, { L"4.09.00.0901", 3 }, { L"4.09.00.0902", 4 },
        { L"4.09.00.0904", 5 }, { L"4.09.00.0904 ", 0 }, { L"4.09.00.0905", 0 }, { L"", 0 },
    };
    for (const auto& each : cases)
    {
        machine.SetDirectXVersion(each.mText);
        EXPECT_EQ(each.mVersion, System::GetDirectXVersion()) << each.mText;
    }
    // The same text gave 5 as a string, so the type alone makes the difference.
    machine.SetDirectXVersion(L"4.09.00.0904", REG_BINARY);
    EXPECT_EQ(0u, System::GetDirectXVersion()) << "a value of another type";
}

TEST(SystemTime, TimeStampsHaveTheFormOfLogAndDumpNames)
{
    // Year, month, day of the week, day, hour, minute, second, milliseconds.
    const Tessik::SystemTime time = { 2009, 5, 4, 21, 10, 20, 30, 456 };
    // The day of the week, 4, does not appear in the text, and the milliseconds are padded to four
    // digits, 456 to 0456.
    EXPECT_EQ(L"2009-05-21 10-20-30(0456)", Text(System::GetTimeStamp(time)));

    // Room for ten characters and the terminating null, so the stamp is cut after the date and
    // still ends properly.
    wchar_t small[11];
    EXPECT_STREQ(L"2009-05-21", (const wchar_t*) System::FormatTimeStamp(small, 11, time));
}

TEST(SystemPaths, TheProcessAndItsModuleNameTheRunningExecutable)
{
    const std::wstring path = Text(System::GetProcessFileName());
    // "test_common.exe" has 15 characters, 16 with the backslash before it. The check keeps the
    // subtractions below from wrapping around and leaves at least one character for the folder.
    ASSERT_GT(path.size(), 16u);
    EXPECT_EQ(L"test_common.exe", path.substr(path.size() - 15));
    EXPECT_EQ(path, Text(System::GetModuleFileName(::GetModuleHandleW(nullptr))));
    EXPECT_EQ(path.substr(0, path.size() - 16), Text(System::GetProcessDir()));
    // No module is loaded at 0x10, and the answer is an empty text.
    EXPECT_EQ(L"", Text(System::GetModuleFileName((void*) 0x10)));
}

TEST(SystemPaths, TheTemporaryFolderComesWithoutTrailingBackslashes)
{
    TestSupport::ScratchFolder scratch;
    const std::wstring folder = Text(scratch.Path());
    wchar_t old[1024] = {};
    // The length is 0 when TMP was not set. The null passed further down then removes the variable
    // again, so the process gets back the state it had.
    const DWORD hadOld = ::GetEnvironmentVariableW(L"TMP", old, 1024);
    ::SetEnvironmentVariableW(L"TMP", (folder + L"\\\\").c_str());

    // Read while TMP ends in two backslashes, so cutting off a single one would not be enough.
    const std::wstring temp = Text(System::GetTempDir());

    ::SetEnvironmentVariableW(L"TMP", hadOld ? old : nullptr);
    EXPECT_EQ(folder, temp);
}

TEST(SystemFolders, TheSystemFolderIsTheOneThePlatformNamesAndHoldsItsPrograms)
{
    wchar_t expected[MAX_PATH];
    const UINT length = ::GetSystemDirectoryW(expected, MAX_PATH);
    ASSERT_GT(length, 0u);
    const std::wstring folder = Text(System::GetSystemDir());
    EXPECT_EQ(std::wstring(expected, length), folder);
    // Stops the test on an empty text, for which back() below would be undefined.
    ASSERT_FALSE(folder.empty());
    EXPECT_NE(L'\\', folder.back());
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesW((folder + L"\\rundll32.exe").c_str()));
}

TEST(SystemClipboard, TextPutOnTheClipboardReadsBackAsUnicodeText)
{
    // The two characters outside ASCII would show a detour through a narrow code page.
    const wchar_t* text = L"Velkor \x00e9\x4e2d clipboard";
    if (!System::CopyToClipboard(text))
        GTEST_SKIP() << "no clipboard here";
    ASSERT_TRUE(::OpenClipboard(nullptr));
    // The handle stays the property of the clipboard, so it is locked and unlocked here but not
    // freed.
    HANDLE data = ::GetClipboardData(CF_UNICODETEXT);
    const wchar_t* held = data ? (const wchar_t*) ::GlobalLock(data) : nullptr;
    EXPECT_STREQ(text, held);
    if (data)
        ::GlobalUnlock(data);
    ::CloseClipboard();
}

TEST(SystemSettings, TheMouseSwapFlagIsTheFirstFieldOfThePublishedSettings)
{
    // With nothing published the answer is 0, the same as for buttons that are not swapped.
    EXPECT_EQ(0u, System::IsMouseButtonSwapped());
    // The second field stays 0, so reading the wrong one would fail the check for 1.
    _dword settings[2] = { 1, 0 };
    ASSERT_TRUE(Tessik::SingletonProxy::SetSingleton(settings, L"TessikSystem"));
    EXPECT_EQ(1u, System::IsMouseButtonSwapped());
    // Changed without publishing again: the flag must be read from the published memory at every
    // call and not be remembered.
    settings[0] = 0;
    EXPECT_EQ(0u, System::IsMouseButtonSwapped());
    // The settings are a local array, so they must be withdrawn before the test returns.
    Tessik::SingletonProxy::SetSingleton(nullptr, L"TessikSystem");
}
