// The PE-resource archive: a module read by file name without running its
// code or touching the current folder, a module handle of its own, the
// program itself, read-only slots and the enumeration.
#include "tests/Storage/Support/ResourceManagerFixture.h"

#include "Source/Common/Files/FileSystem.h"
#include "Source/Storage/Faces/IDataArchive.h"

#include "tests/Support/ScopedVariable.h"

#include <gtest/gtest.h>

#include <string>

using StorageTest::ResourceManagerFixture;

namespace
{

// Resolved once during static initialization, so the tests share one absolute path that a change
// of the current folder cannot affect.
const std::wstring sModulePath = StorageTest::FullPathOf(TESSIK_WIDEN(STORAGE_RESOURCE_MODULE_PATH));

class PEResArchiveTest : public ResourceManagerFixture
{
protected:
    const std::wstring& ModulePath() const { return sModulePath; }

    std::wstring CurrentFolder() const { return (const wchar_t*) Tessik::FileSystem::GetCurrentDir(); }
};

// Enumeration callback that appends "number:name;" to the string passed as user1, so a single
// comparison checks count, order and numbering together.
_bool Collect(const _char* name, _dword number, void* user1, void*)
{
    *static_cast<std::wstring*>(user1) += std::to_wstring(number) + L":" + name + L";";
    return _true;
}

}

TEST_F(PEResArchiveTest, AModuleReadByNameDoesNotRun)
{
    // The module leaves a file at this path once its code runs, which makes the absence of the
    // file the evidence that opening it ran nothing.
    TestSupport::ScopedVariable mark(L"VELKOR_RESOURCE_MODULE_MARK", PathOf(L"ran.mark").c_str());
    mScratch.CopyIn(ModulePath().c_str(), L"module.dll");
    const std::wstring before = CurrentFolder();
    ASSERT_TRUE(mManager->OpenPEResArchive(L"module.dll", L"mod", nullptr));
    EXPECT_EQ(before, CurrentFolder());
    EXPECT_EQ("hello from the module", Load(L"mod\\greeting"));
    // Both the mount name and the resource name match in another case than the one they were given
    // in.
    EXPECT_EQ("en|de", Load(L"MOD\\Languages"));
    // Checked after two loads, so it covers reading resources as well as opening the archive.
    EXPECT_FALSE(Exists(L"ran.mark"));
    // Removal goes by the module's file name, again in any case, and not by the mount name "mod".
    EXPECT_TRUE(mManager->RemoveArchive(L"MODULE.DLL"));
    // The mark does appear when the module really runs.
    HMODULE loaded = ::LoadLibraryW(PathOf(L"module.dll").c_str());
    ASSERT_NE(nullptr, loaded);
    ::FreeLibrary(loaded);
    EXPECT_TRUE(Exists(L"ran.mark"));
}

TEST_F(PEResArchiveTest, TheArchiveIsReadOnlyAndListsTheModulesResources)
{
    ASSERT_TRUE(mManager->OpenPEResArchive(ModulePath().c_str(), L"mod", nullptr));
    Tessik::IDataArchive* archive = mManager->FindArchive(L"mod");
    ASSERT_NE(nullptr, archive);
    EXPECT_EQ((_dword) Tessik::IDataArchive::_TYPE_PERES, archive->GetType());
    EXPECT_EQ(2u, archive->GetResourceNumber());
    EXPECT_FALSE(archive->WriteResource(L"new", "x", 1, nullptr, nullptr));
    EXPECT_FALSE(archive->DeleteResource(L"greeting"));
    std::wstring names;
    // Starts outside the range of a progress value, so the 1.0 expected below must have been
    // written by the enumeration.
    float progress = -1;
    EXPECT_EQ(2u, archive->EnumerateResource(Collect, &names, nullptr, &progress));
    // Names come back in upper case and the numbers start at 1.
    EXPECT_EQ(std::wstring(L"1:GREETING;2:LANGUAGES;"), names);
    EXPECT_EQ(1.0f, progress);
    _dword size = 0;
    Tessik::MD5Code untouched;
    // A marker value: the search reports the size but must leave the caller's checksum as it was.
    untouched.mA = 7;
    EXPECT_TRUE(archive->SearchResource(L"greeting", &size, &untouched));
    // "hello from the module" has 21 characters; no terminating null is counted.
    EXPECT_EQ(21u, size);
    EXPECT_EQ(7u, untouched.mA);
    // A check asks for each resource by its own name.
    EXPECT_TRUE(mManager->CheckPEResArchive(ModulePath().c_str(), L"mod"));
    ASSERT_TRUE(mManager->OpenPEResArchive(ModulePath().c_str(), L".", nullptr));
    // The same check passed before the module was opened again at L"."; after that its resources
    // no longer answer under L"mod".
    EXPECT_FALSE(mManager->CheckPEResArchive(ModulePath().c_str(), L"mod"));
}

TEST_F(PEResArchiveTest, AGivenHandleMustBeAModuleAndIsHeldByTheArchive)
{
    // An address where no module is loaded is refused.
    EXPECT_FALSE(mManager->OpenPEResArchive(L"bogus", L"b", (void*) 0x12340000));
    HMODULE loaded = ::LoadLibraryW(ModulePath().c_str());
    ASSERT_NE(nullptr, loaded);
    // With a handle given, the name is only a label: L"module" is no path to the file.
    ASSERT_TRUE(mManager->OpenPEResArchive(L"module", L"mod", loaded));
    ::FreeLibrary(loaded);
    // The archive's own reference keeps the module mapped.
    EXPECT_EQ("hello from the module", Load(L"mod\\greeting"));
    EXPECT_TRUE(mManager->RemoveAllArchives());
}

TEST_F(PEResArchiveTest, TheProgramItselfIsServedByItsOwnName)
{
    // L".EXE" with a null handle means the running program; mounted at L".", its resources need no
    // prefix.
    ASSERT_TRUE(mManager->OpenPEResArchive(L".EXE", L".", nullptr));
    EXPECT_EQ("0123456789", Load(L"StreamData"));
    // A resource without bytes counts as missing, both for loading and for searching.
    EXPECT_EQ("<missing>", Load(L"emptystream"));
    EXPECT_FALSE(mManager->SearchResource(L"emptystream", nullptr, nullptr));
    // The same program can be mounted a second time through its handle, under a label and prefix
    // of its own.
    ASSERT_TRUE(mManager->OpenPEResArchive(L"self", L"self", ::GetModuleHandleW(nullptr)));
    EXPECT_EQ("0123456789", Load(L"self\\streamdata"));
}
