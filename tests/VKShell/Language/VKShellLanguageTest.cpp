// The UI string tables from the program's embedded language files: the offered
// languages under an allowed list, the tables of a language, en_eu's English
// tables, the fallbacks, and the key for a text that is missing or empty.
#include "VKShell/Context/VKShellContext.h"
#include "VKShell/Language/VKShellLanguage.h"

#include "Source/Common/Files/FileSystem.h"
#include "Source/Common/Files/ScopedCurrentDir.h"
#include "Source/Common/System/Singletons.h"
#include "Source/Storage/Faces/IResourceManager.h"
#include "Source/Storage/Manager/ResourceManagerFactory.h"
#include "tests/Support/TestProcess.h"
#include "tests/Support/WideText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using TestSupport::Text;

namespace
{

class VKShellLanguageTest : public ::testing::Test
{
protected:
    // The current folder becomes the scratch folder, so the relative Language path of a loose file
    // is found there and not in the directory the tests were started from.
    VKShellLanguageTest() : mInScratch(mScratch.Path()) {}

    void SetUp() override { mResources = Tessik::CreateResourceManager(); }
    void TearDown() override
    {
        // The language object is a member and outlives TearDown, so it lets go of its tables while
        // the resource manager still exists; the singletons follow.
        mLanguage.Release();
        Tessik::ReleaseAllSingletons();
    }

    // The display names offered under the allowed list.
    std::vector<std::wstring> Offered(const std::vector<int>& allowed)
    {
        LaunchSettings settings;
        // Clears whatever the settings start with, so that an empty argument really means an empty
        // allowed list.
        settings.mAllowedLanguages.RemoveAll();
        for (int id : allowed)
            settings.mAllowedLanguages.Append(id);
        Tessik::Array<LanguageEntry> languages;
        // Besides filling the array, this prepares mLanguage. The tests of the string tables call
        // Offered first and ignore its result, so the language list is loaded before a code is
        // looked up.
        mLanguage.LoadLanguageList(settings, languages);
        std::vector<std::wstring> names;
        for (_dword i = 0; i < languages.Number(); i++)
            names.push_back(Text(languages[i].mObject1) + L"=" + Text(languages[i].mObject2));
        return names;
    }

    std::wstring ShellUI(const wchar_t* key) const { return mLanguage.GetShellUIText(key).Text(); }
    std::wstring ClientHelper(const wchar_t* key) const { return mLanguage.GetClientHelperText(key).Text(); }

    // A loose table file under the current folder, read before the embedded ones.
    void WriteLooseFile(const wchar_t* name, const char* text) const
    {
        // Only the de_de folder is created, so name has to lie in it.
        Tessik::FileSystem::CreateDir((mScratch.Path() + L"\\Language\\de_de").Text());
        mScratch.WriteText(name, text);
        // Must come before LoadStringTables, or the loose file is not considered.
        mResources->SetLoadFromDisk(_true);
    }

    // Declared before mInScratch, which is built from its path; members are also destroyed in
    // reverse, so the scratch folder goes last.
    TestSupport::ScratchFolder mScratch;
    Tessik::ScopedCurrentDir mInScratch;
    Tessik::IResourceManager* mResources = nullptr;
    VKShellLanguage mLanguage;
};

}

// The order of the allowed ids has no effect: { 8, 1 } offers the same as { 1, 8 }, and { 1, 5, 4
// } puts de_de before zh_tw. An empty list means no restriction and offers all eight languages,
// but a list holding only the unknown id 9 offers none.
TEST_F(VKShellLanguageTest, TheAllowedListDecidesWhichLanguagesAreOfferedInTheListsOrder)
{
    const struct
    {
        std::vector<int> mAllowed;
        std::vector<std::wstring> mOffered;
    } cases[] = {
        { { 1, 8 }, { L"English US=en_us", L"T\u00fcrk\u00e7e=tr_tr" } },
        { { 8, 1 }, { L"English US=en_us", L"T\u00fcrk\u00e7e=tr_tr" } },
        { { 1, 5, 4 }, { L"English US=en_us", L"Deutsch=de_de", L"\u4e2d\u6587(\u7e41\u9ad4)=zh_tw" } },
        { { 2 }, { L"English EU=en_eu" } },
        { { 9 }, {} },
        { {}, { L"English US=en_us", L"English EU=en_eu", L"Deutsch=de_de", L"Fran\u00e7ais=fr_fr",
                L"Espa\u00f1ol=es_es", L"T\u00fcrk\u00e7e=tr_tr", L"\u4e2d\u6587(\u7b80\u4f53)=zh_cn",
                L"\u4e2d\u6587(\u7e41\u9ad4)=zh_tw" } },
    };
    for (const auto& each : cases)
        EXPECT_EQ(each.mOffered, Offered(each.mAllowed)) << each.mAllowed.size();
}

TEST_F(VKShellLanguageTest, WithoutAResourceManagerTheListIsEnglishAlone)
{
    // mResources must not be used after this. TearDown repeats the release, which has to do no
    // harm.
    Tessik::ReleaseAllSingletons();
    // Without a manager the allowed ids are not applied: 8 stands for tr_tr in the test above, yet
    // only a plain English entry appears. Loading tr_tr then reports en_us, and with no table to
    // read a text shows its key.
    EXPECT_EQ(std::vector<std::wstring>{ L"English=en_us" }, Offered({ 1, 8 }));
    EXPECT_EQ(L"en_us", Text(mLanguage.LoadStringTables(L"tr_tr")));
    EXPECT_EQ(L"SHELLUI_LOGIN", ShellUI(L"SHELLUI_LOGIN"));
}

TEST_F(VKShellLanguageTest, EachCodeLoadsItsTablesOrTheEnglishOnes)
{
    const struct
    {
        const wchar_t* mCode;
        // The code LoadStringTables reports as loaded. en_eu keeps its own code although its texts
        // are the English ones, while a fallback reports en_us.
        const wchar_t* mLoaded;
        const wchar_t* mLogin;
        const wchar_t* mDatabaseError;
    } cases[] = {
        { L"en_us", L"en_us", L"LOGIN", L"Database error." },
        { L"tr_tr", L"tr_tr", L"G\u0130R\u0130\u015e", L"Veritaban\u0131 hatas\u0131." },
        { L"en_eu", L"en_eu", L"LOGIN", L"Database error." },
        { L"de_de", L"en_us", L"LOGIN", L"Database error." },
        { L"EN_EU", L"en_us", L"LOGIN", L"Database error." },
        { L"xx_yy", L"en_us", L"LOGIN", L"Database error." },
    };
    // de_de is offered here, yet it has no embedded tables and falls back. EN_EU falls back as
    // well, because codes compare with their case.
    Offered({});
    // All codes go through the same object, so the English rows after tr_tr also show that the
    // Turkish texts were replaced.
    for (const auto& each : cases)
    {
        EXPECT_EQ(each.mLoaded, Text(mLanguage.LoadStringTables(each.mCode))) << each.mCode;
        EXPECT_EQ(each.mLogin, ShellUI(L"SHELLUI_LOGIN")) << each.mCode;
        EXPECT_EQ(each.mDatabaseError, ClientHelper(L"AP_E_DBError")) << each.mCode;
    }
}

TEST_F(VKShellLanguageTest, EveryTextTheWindowUsesIsThereInBothLanguages)
{
    const wchar_t* const keys[] = {
        L"SHELLUI_THEME1", L"SHELLUI_THEME2", L"SHELLUI_THEME3", L"SHELLUI_LAUNCHER_NOWVERSION",
        L"SHELLUI_GAME_NOWVERSION", L"SHELLUI_VERSION", L"SHELLUI_LOGIN", L"SHELLUI_USERNAME", L"SHELLUI_PASSWORD",
        L"SHELLUI_INSTPATH", L"SHELLUI_SAVEUSERNAME", L"SHELLUI_SAVEPASSWORD", L"SHELLUI_PUBLICPC",
        L"SHELLUI_ADDTOGROUP", L"SHELLUI_ADDSHORTCUT", L"SHELLUI_CHECKING", L"SHELLUI_DOWNLOADING",
        L"SHELLUI_LOADING", L"SHELLUI_UPDATEDL", L"SHELLUI_BACKDL", L"SHELLUI_REMAINTIME", L"SHELLUI_BADDIRECTX",
        L"SHELLUI_NOACCESS", L"SHELLUI_BADVERSION", L"SHELLUI_STARTING", L"SHELLUI_SWITCHLANG",
        L"SHELLUI_WAITSERVER", L"SHELLUI_WAITLOBBY",
    };
    Offered({});
    mLanguage.LoadStringTables(L"en_us");
    std::vector<std::wstring> english;
    for (const wchar_t* key : keys)
    {
        english.push_back(ShellUI(key));
        // A missing text comes back as its key, so a difference from the key proves that the table
        // has it.
        EXPECT_NE(key, english.back());
    }
    mLanguage.LoadStringTables(L"tr_tr");
    for (size_t i = 0; i < english.size(); i++)
    {
        EXPECT_NE(keys[i], ShellUI(keys[i]));
        // Being different from the English text rules out a silent fallback to the English tables.
        // A key whose Turkish wording equals the English one would therefore fail here.
        EXPECT_NE(english[i], ShellUI(keys[i])) << keys[i];
    }
}

// The fallback for a single text is its key, not the English text: the empty SHELLUI_LOGIN shows
// its own name although en_us has "LOGIN" for it.
TEST_F(VKShellLanguageTest, AMissingOrEmptyTextShowsItsKey)
{
    WriteLooseFile(L"Language\\de_de\\ShellUI.txt", "SHELLUI_LOGIN = \"\"\r\nSHELLUI_VERSION = \"Fassung\"\r\n");
    // The second table is needed for de_de to load at all; the next test leaves it out.
    WriteLooseFile(L"Language\\de_de\\ClientHelper.txt", "AP_E_DBError = \"Datenbankfehler.\"\r\n");
    Offered({});
    EXPECT_EQ(L"de_de", Text(mLanguage.LoadStringTables(L"de_de")));
    EXPECT_EQ(L"Fassung", ShellUI(L"SHELLUI_VERSION"));
    EXPECT_EQ(L"SHELLUI_LOGIN", ShellUI(L"SHELLUI_LOGIN"));
    EXPECT_EQ(L"SHELLUI_NOSUCHKEY", ShellUI(L"SHELLUI_NOSUCHKEY"));
    EXPECT_EQ(L"Datenbankfehler.", ClientHelper(L"AP_E_DBError"));
    EXPECT_EQ(L"AP_E_TS_NotAvailable", ClientHelper(L"AP_E_TS_NotAvailable"));
    EXPECT_EQ(L"sHELLUI_VERSION", ShellUI(L"sHELLUI_VERSION")) << "keys compare by exact units";
}

// Only ShellUI.txt is written. The German table that could be read is not mixed with an English
// one: SHELLUI_VERSION gives "Version" and not "Fassung", and the reported code is en_us.
TEST_F(VKShellLanguageTest, ALanguageMissingOneOfItsTablesTakesBothEnglishOnes)
{
    WriteLooseFile(L"Language\\de_de\\ShellUI.txt", "SHELLUI_VERSION = \"Fassung\"\r\n");
    Offered({});
    EXPECT_EQ(L"en_us", Text(mLanguage.LoadStringTables(L"de_de")));
    EXPECT_EQ(L"Version", ShellUI(L"SHELLUI_VERSION"));
    EXPECT_EQ(L"Database error.", ClientHelper(L"AP_E_DBError"));
}

// The order of the fallback languages decides, not that of the allowed ids: { 8, 4, 2 } turns
// de_de into en_eu, and without the 2 the choice is zh_tw. The code stays as it is when the list
// is empty, when no fallback language is allowed, as with { 8 }, or when the code is unknown,
// which includes DE_DE in capitals.
TEST(VKShellLanguageRule, ADisallowedCodeBecomesTheFirstAllowedOfTheFallbackLanguages)
{
    const struct
    {
        std::vector<int> mAllowed;
        const wchar_t* mCode;
        const wchar_t* mKept;
    } cases[] = {
        { { 1, 8 }, L"de_de", L"en_us" },
        { { 1, 8 }, L"tr_tr", L"tr_tr" },
        { { 8, 4, 2 }, L"de_de", L"en_eu" },
        { { 8, 4 }, L"fr_fr", L"zh_tw" },
        { { 8 }, L"de_de", L"de_de" },
        { {}, L"de_de", L"de_de" },
        { { 1, 8 }, L"xx_yy", L"xx_yy" },
        { { 1, 8 }, L"DE_DE", L"DE_DE" },
    };
    for (const auto& each : cases)
    {
        // A new context for each case, because KeepLanguageAllowed changes the language code in
        // place.
        VKShellContext context;
        context.mLaunchSettings.mAllowedLanguages.RemoveAll();
        for (int id : each.mAllowed)
            context.mLaunchSettings.mAllowedLanguages.Append(id);
        context.mLaunchSettings.mLanguageCode = each.mCode;
        context.KeepLanguageAllowed();
        EXPECT_EQ(each.mKept, Text(context.mLaunchSettings.mLanguageCode)) << each.mCode << each.mAllowed.size();
    }
}
