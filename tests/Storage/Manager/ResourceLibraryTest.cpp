// Libraries through the resource manager: reference-counted loads from a
// loose file, from a checked temporary copy in the process's own folder or
// from memory; the manifest check of the bytes; the debug symbol files and
// what is left behind at shutdown.
#include "tests/Storage/Support/ResourceManagerFixture.h"

#include "Source/Common/Files/ByteBuffer.h"
#include "Source/Common/Files/FileSystem.h"
#include "Source/Common/Hashing/MD5.h"
#include "Source/Common/Modules/Library.h"
#include "Source/Common/System/System.h"
#include "Source/Common/Text/StringFormatter.h"
#include "Source/Storage/Manager/LibraryCopy.h"

#include "tests/Storage/Support/PackBytes.h"
#include "tests/Support/DebugOutputCapture.h"
#include "tests/Support/ScopedVariable.h"

#include <gtest/gtest.h>

#include <string>

using StorageTest::ResourceManagerFixture;
using Tessik::Library;
using Tessik::LibraryCopy;

namespace
{

// Loads a real DLL through the manager and calls its export, so that a pass means the code runs
// and not just that a pointer came back. The fixture first moves the temporary folder into the
// scratch, then works out where copies will land and saves the DLL into a memory archive. Each
// test picks a route with the switches: loose file, temporary copy or memory. Shutdown destroys
// the manager, after which the tests look at what is left on disk. LibraryCopy is also tested
// alone, without a manager.
const std::wstring sFixtureFolder = (const _char*) Tessik::System::GetProcessDir();

// SetUp asserts that this is not empty, so a DLL that could not be read shows up there and not as
// a failed load later.
std::string FixtureBytes()
{
    const StorageTest::Bytes bytes = StorageTest::ReadBytes(sFixtureFolder + L"\\LoaderExports.dll");
    return std::string(bytes.begin(), bytes.end());
}

std::string TextOf(const Tessik::String& text)
{
    return std::string((const wchar_t*) text, (const wchar_t*) text + text.Length());
}

std::string FileText(const Tessik::String& path)
{
    const StorageTest::Bytes bytes = StorageTest::ReadBytes((const _char*) path);
    return std::string(bytes.begin(), bytes.end());
}

typedef int (*IntFunction)();

// Gives -1 both for a null library and for an export that is not found. The DLL's own answer is
// 42, so neither failure can pass for it.
int Answer(const Library* library)
{
    IntFunction answer = library != nullptr ? (IntFunction) library->GetProcAddress(L"LoaderAnswer") : nullptr;
    return answer != nullptr ? answer() : -1;
}

// INVALID_FILE_ATTRIBUTES has every bit set, so without the first comparison a missing file would
// count as hidden.
bool IsHiddenFile(const Tessik::String& path)
{
    const DWORD attributes = ::GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_HIDDEN) != 0;
}

// Works for folders as well as files, which the check of the process's copy folder relies on.
bool PathExists(const Tessik::String& path)
{
    return ::GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES;
}

// The system's temporary folder is a fresh folder of the scratch for each
// test, so that files another process of the same id left in its copy
// folder change nothing here.
class ScratchTempFolder
{
public:
    // Members are set up in the order they are declared: the path, then the folder, then the TMP
    // variable that points to it. Windows looks at TMP first when asked for the temporary folder.
    explicit ScratchTempFolder(const Tessik::String& scratch)
        : mPath(scratch + L"\\temp"), mMade(Tessik::FileSystem::CreateDir(mPath)), mTmp(L"TMP", mPath)
    {
    }

    const Tessik::String mPath;
    const _bool mMade;

private:
    TestSupport::ScopedVariable mTmp;
};

class ResourceLibraryTest : public ResourceManagerFixture
{
protected:
    // One test also calls this by hand after replacing the manager, so it has to work on whatever
    // manager is current and must not count on running once.
    void SetUp() override
    {
        ASSERT_TRUE(mTemp.mMade);
        // Proves that the redirection took effect before anything is written to the temporary
        // folder.
        ASSERT_EQ(mTemp.mPath, Tessik::System::GetTempDir());
        ASSERT_FALSE(mBytes.empty());
        ASSERT_TRUE(mManager->CreateMemArchive(L"m", L"."));
        Save(L"LoaderExports.dll", mBytes);
    }

    void Save(const wchar_t* name, const std::string& bytes)
    {
        ASSERT_TRUE(mManager->SaveResourceData(name, bytes.data(), (_dword) bytes.size(), nullptr));
    }

    // Destroys the manager: every library goes, with its temporary files.
    void Shutdown() { mManager.reset(); }

    // Must stay above mCopy and mDebug. Their paths are worked out while the fixture is built and
    // depend on the temporary folder, so an earlier place for them would give paths outside the
    // scratch.
    const ScratchTempFolder mTemp{ mScratch.Path() };
    const std::string mBytes = FixtureBytes();
    const Tessik::String mCopy = LibraryCopy::GetPath(L"LoaderExports.dll", L".plb");
    const Tessik::String mDebug = LibraryCopy::GetPath(L"LoaderExports.dll", L".pdb");
};

}

// The count goes 1, 2 with the loads, then 1, 0 and 0 with the three frees: it stops at zero and
// does not wrap. The next load finds the same library again and counts from 1. Names match without
// regard to case.
TEST_F(ResourceLibraryTest, TwoLoadsShareOneLibraryThatOutlivesItsCount)
{
    mManager->SetLoadLibraryFromDisk(0);
    Library* first = mManager->LoadLibrary(L"LoaderExports.dll", 1);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first, mManager->LoadLibrary(L"loaderexports.DLL", 1));
    EXPECT_EQ(2u, mManager->GetLibraryReferences(first));
    mManager->FreeLibrary(first);
    mManager->FreeLibrary(first);
    mManager->FreeLibrary(first);
    EXPECT_EQ(0u, mManager->GetLibraryReferences(first));
    EXPECT_EQ(42, Answer(first)) << "nothing is unloaded before shutdown";
    EXPECT_EQ(first, mManager->LoadLibrary(L"LoaderExports.dll", 1));
    EXPECT_EQ(1u, mManager->GetLibraryReferences(first));
}

TEST_F(ResourceLibraryTest, ATemporaryCopyAndItsDebugFileAreHiddenInTheProcessFolderUntilShutdown)
{
    mManager->SetLoadLibraryFromDisk(0);
    // The symbols must be in the archive before the load, because it is the load that writes them
    // beside the copy.
    Save(L"LoaderExports.pdb", "symbols");
    // The copy's folder carries the process id, and the file name is in lower case with .plb in
    // place of .dll.
    EXPECT_NE((_dword) -1, mCopy.IndexOf(Tessik::StringFormatter::FormatString(
                               L"\\QLTEMP%u\\loaderexports.plb", Tessik::System::GetProcessId())));
    DebugOutputCapture capture;
    Library* library = mManager->LoadLibrary(L"LoaderExports.dll", 1);
    ASSERT_NE(nullptr, library);
    EXPECT_FALSE(library->IsFromMemory());
    EXPECT_EQ(42, Answer(library));
    EXPECT_TRUE(capture.Contains(std::wstring(L"[RM] Load Library From File ") + (const _char*) mCopy + L"\r\n"));
    EXPECT_TRUE(IsHiddenFile(mCopy));
    EXPECT_TRUE(IsHiddenFile(mDebug));
    EXPECT_EQ("symbols", FileText(mDebug));
    Shutdown();
    EXPECT_FALSE(PathExists(mCopy));
    EXPECT_FALSE(PathExists(mDebug));
    EXPECT_FALSE(PathExists(LibraryCopy::GetFolder())) << "the process's folder goes when it is empty";
}

// A process that ended without its shutdown left its copy behind, and a
// later process got the same id: only this process's own files go.
TEST_F(ResourceLibraryTest, ACopyThatAnEarlierProcessLeftInTheFolderStaysWithTheFolder)
{
    mManager->SetLoadLibraryFromDisk(0);
    // This manager did not write the file, so shutdown leaves it alone, and the folder stays
    // because it is not empty.
    const Tessik::String left = LibraryCopy::GetFolder() + L"vkgamemain.plb";
    ASSERT_TRUE(Tessik::FileSystem::Save(4, "left", left));
    ASSERT_NE(nullptr, mManager->LoadLibrary(L"LoaderExports.dll", 1));
    Shutdown();
    EXPECT_FALSE(PathExists(mCopy));
    EXPECT_EQ("left", FileText(left));
}

TEST_F(ResourceLibraryTest, WithoutTheCopyTheLibraryRunsFromMemory)
{
    // A copy needs both the caller's permission and the manager's option. Each case turns off one
    // of the two, and either is enough to send the load to memory.
    struct Case { _bool mAllowed; _bool mOption; } cases[] = { { 0, 1 }, { 1, 0 } };
    for (const Case& c : cases)
    {
        // A loaded library stays until shutdown, so without a new manager the second case would
        // get the library of the first.
        mManager.reset(new Tessik::ResourceManager());
        SetUp();
        mManager->SetLoadLibraryFromDisk(0);
        mManager->SetLibraryTempCopy(c.mOption, 0);
        DebugOutputCapture capture;
        Library* library = mManager->LoadLibrary(L"LoaderExports.dll", c.mAllowed);
        ASSERT_NE(nullptr, library);
        EXPECT_TRUE(library->IsFromMemory());
        EXPECT_EQ(42, Answer(library));
        EXPECT_TRUE(capture.Contains(L"[RM] Load Library From Memory LoaderExports.dll\r\n"));
        EXPECT_FALSE(PathExists(mCopy));
    }
}

// Loading from disk is left at its default here, which looks in the current folder before the
// archives.
TEST_F(ResourceLibraryTest, ALooseFileInTheCurrentFolderWinsAndWritesNoCopy)
{
    Put(L"LoaderExports.dll", mBytes);
    Library* library = mManager->LoadLibrary(L"LoaderExports.dll", 1);
    ASSERT_NE(nullptr, library);
    EXPECT_FALSE(library->IsFromMemory());
    // Asks the system which file the module at this base came from, so the route is proved by the
    // loader and not by the manager's own word.
    EXPECT_EQ(Tessik::FileSystem::GetCurrentDir() + L"\\LoaderExports.dll",
              Tessik::System::GetModuleFileName(library->GetBase()));
    EXPECT_FALSE(PathExists(mCopy));
}

// With the same default but no loose file, the presence of the copy shows that the bytes came from
// the archive.
TEST_F(ResourceLibraryTest, WithoutALooseFileTheArchivesServe)
{
    Library* library = mManager->LoadLibrary(L"LoaderExports.dll", 1);
    ASSERT_NE(nullptr, library);
    EXPECT_TRUE(PathExists(mCopy));
}

TEST_F(ResourceLibraryTest, ACopyThatCannotBeWrittenOrAMissingResourceGivesNone)
{
    mManager->SetLoadLibraryFromDisk(0);
    EXPECT_EQ(nullptr, mManager->LoadLibrary(L"Missing.dll", 1));
    ASSERT_TRUE(Tessik::FileSystem::Save(4, "held", mCopy));
    // The handle shares reading only, so while it is open an attempt to open the file for writing
    // fails with a sharing violation.
    HANDLE held = ::CreateFileW(mCopy, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, held);
    // A copy that cannot be written gives null; the load does not turn to memory instead.
    EXPECT_EQ(nullptr, mManager->LoadLibrary(L"LoaderExports.dll", 1));
    ::CloseHandle(held);
    // The failure is not remembered: once the handle is closed, the same call replaces the four
    // bytes "held" and loads.
    EXPECT_NE(nullptr, mManager->LoadLibrary(L"LoaderExports.dll", 1));
}

TEST_F(ResourceLibraryTest, BytesThatDoNotMatchTheManifestEntryAreNotLoaded)
{
    mManager->SetLoadLibraryFromDisk(0);
    ASSERT_TRUE(mManager->CreateMemArchive(L"g", L"game"));
    Save(L"game\\loaderexports.dll", mBytes);
    Tessik::MD5Code right, wrong;
    Tessik::MD5::ComputeNamed(L"game\\loaderexports.dll", mBytes.data(), (_dword) mBytes.size(), right);
    // Leaves out the last byte, which gives a well-formed sum that does not belong to the whole
    // DLL.
    Tessik::MD5::ComputeNamed(L"game\\loaderexports.dll", mBytes.data(), (_dword) mBytes.size() - 1, wrong);
    // Only the sum is wrong, then only the size, then neither. The matching case has to come last:
    // a library that has loaded is kept, and a later case could be handed it.
    struct Case { Tessik::MD5Code mSum; _dword mSize; bool mLoads; } cases[] = {
        { wrong, (_dword) mBytes.size(), false }, { right, (_dword) mBytes.size() - 1, false },
        { right, (_dword) mBytes.size(), true },
    };
    for (const Case& c : cases)
    {
        // Drops the entry of the case before, so that each case is judged by its own line alone.
        mManager->ClearManifest();
        LoadText("loaderexports.dll|" + TextOf(c.mSum.ToString()) + "|" +
                 std::to_string(c.mSize) + "|game\r\n");
        // Tries the memory route (0) and the copy route (1), since the check has to stop both.
        for (_bool allowCopy : { 0, 1 })
            EXPECT_EQ(c.mLoads, mManager->LoadLibrary(L"LoaderExports.dll", allowCopy) != nullptr)
                << c.mSize << " copy " << (int) allowCopy;
    }
}

// A rename needs delete access just as a delete does, so one hold refuses both, while opening for
// reading still works.
TEST(LibraryCopyTest, TheCopyIsHeldAgainstWritesAndDeletesUntilItEnds)
{
    TestSupport::ScratchFolder scratch;
    const Tessik::String path = scratch.Path() + L"\\held.plb";
    Tessik::ByteBuffer bytes;
    bytes.Append("library bytes", 13);
    {
        LibraryCopy copy;
        ASSERT_TRUE(copy.WriteAndHold(path, bytes));
        // The writer shares everything it can for reading and writing, so the refusal must come
        // from the holder's side.
        HANDLE writer = ::CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, 0, nullptr);
        EXPECT_EQ(INVALID_HANDLE_VALUE, writer);
        if (writer != INVALID_HANDLE_VALUE)
            ::CloseHandle(writer);
        EXPECT_FALSE(::DeleteFileW(path));
        EXPECT_FALSE(::MoveFileW(path, scratch.Path() + L"\\moved.plb"));
        HANDLE reader = ::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        EXPECT_NE(INVALID_HANDLE_VALUE, reader) << "readers such as the system loader may open it";
        ::CloseHandle(reader);
    }
    // The inner scope has ended the hold, so the same path can now be deleted.
    EXPECT_TRUE(Tessik::FileSystem::Delete(path));
}

TEST_F(ResourceLibraryTest, DebugFilesAreCopiedBesideTheProgramWithoutOverwritingAndRemovedAgain)
{
    Save(L"tools\\Helper.PDB", "helper symbols");
    Save(L"other.pdb", "other symbols");
    ASSERT_TRUE(mManager->LoadLibraryDebugFile(L"tools\\Helper.PDB"));
    ASSERT_TRUE(mManager->LoadLibraryDebugFile(L"other.pdb"));
    EXPECT_FALSE(mManager->LoadLibraryDebugFile(L"absent.pdb"));
    // The folder tools is dropped and the name put in lower case. The file lies directly in the
    // temporary folder, not in the folder with the process id.
    const Tessik::String written = Tessik::System::GetTempDir() + L"\\helper.pdb";
    EXPECT_TRUE(IsHiddenFile(written));
    // Has to be in place before the copying, so that other.pdb meets an existing file while
    // helper.pdb does not.
    Put(L"other.pdb", "kept");
    DebugOutputCapture capture;
    mManager->LoadAllLibraryDebugFile();
    EXPECT_EQ("helper symbols", Get(L"helper.pdb"));
    EXPECT_EQ("kept", Get(L"other.pdb")) << "an existing file is never overwritten";
    const std::wstring here = std::wstring((const _char*) Tessik::FileSystem::GetCurrentDir());
    EXPECT_TRUE(capture.Contains(L"LoadAllLibraryDebugFile : Copy " + std::wstring((const _char*) written) +
                                 L" => " + here + L"\\helper.pdb\r\n"));
    // Deletes only what was really copied. The file other.pdb was skipped, so it is not the
    // manager's to remove and keeps its text.
    mManager->FreeAllLibraryDebugFile();
    EXPECT_FALSE(Exists(L"helper.pdb"));
    EXPECT_EQ("kept", Get(L"other.pdb"));
    EXPECT_TRUE(capture.Contains(L"FreeAllLibraryDebugFile : Delete " + here + L"\\helper.pdb\r\n"));
    Shutdown();
    EXPECT_FALSE(PathExists(written));
}
