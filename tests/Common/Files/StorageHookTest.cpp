// The foundation's calls into storage: the file functions' I/O counts and the
// trace's debug-file requests reach the registered storage hook, and without
// one nothing is asked of anybody.
#include "Source/Common/Diagnostics/TraceRegistry.h"
#include "Source/Common/Files/File.h"
#include "Source/Common/Files/StorageHook.h"

#include "tests/Support/TestProcess.h"
#include "tests/Support/WideText.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>

namespace
{

// The cases below fill this by position, so the order of the fields is part of their meaning: { 1,
// 1, 5, 0, 0, 0, 0 } is one open and one read of five bytes.
struct Counts
{
    _dword mOpens, mReads, mReadBytes, mWrites, mWrittenBytes, mDebugLoads, mDebugFrees;
};

bool operator==(const Counts& a, const Counts& b)
{
    return a.mOpens == b.mOpens && a.mReads == b.mReads && a.mReadBytes == b.mReadBytes &&
           a.mWrites == b.mWrites && a.mWrittenBytes == b.mWrittenBytes && a.mDebugLoads == b.mDebugLoads &&
           a.mDebugFrees == b.mDebugFrees;
}

// Adds up what reaches the hook: calls and bytes are kept apart, so one read of five bytes differs
// from five reads of one.
class RecordingHook final : public Tessik::IStorageHook
{
public:
    void CountOpen() override { mCounts.mOpens++; }
    void CountRead(_dword bytes) override
    {
        mCounts.mReads++;
        mCounts.mReadBytes += bytes;
    }
    void CountWrite(_dword bytes) override
    {
        mCounts.mWrites++;
        mCounts.mWrittenBytes += bytes;
    }
    void LoadAllLibraryDebugFile() override { mCounts.mDebugLoads++; }
    void FreeAllLibraryDebugFile() override { mCounts.mDebugFrees++; }

    Counts mCounts = {};
};

class StorageHookTest : public ::testing::Test
{
protected:
    StorageHookTest() { mScratch.WriteFile(L"twelve.bin", "twelve bytes", 12); }
    // The registration is global and the hooks live on a test's stack, so it is cleared here even
    // when a test ends early; otherwise it could point at a destroyed object.
    ~StorageHookTest() override { Tessik::StorageHook::Register(nullptr); }

    std::wstring PathOf(const wchar_t* name) const { return TestSupport::Text(mScratch.Path()) + L"\\" + name; }

    TestSupport::ScratchFolder mScratch;
};

}

TEST_F(StorageHookTest, EachFileCallAndDebugFileRequestArrivesAtTheRegisteredHook)
{
    // The actions capture these strings and the buffer by reference, so they have to outlive the
    // cases.
    const std::wstring twelve = PathOf(L"twelve.bin"), created = PathOf(L"created.bin");
    char buffer[16];
    struct Case
    {
        const char* mWhat;
        std::function<bool(Tessik::File&)> mAction;
        Counts mExpected;
    } cases[] = {
        { "open", [&](Tessik::File& f) { return f.Open(twelve.c_str(), GENERIC_READ, 0, OPEN_EXISTING); },
          { 1, 0, 0, 0, 0, 0, 0 } },
        { "open and read", [&](Tessik::File& f) {
              return f.Open(twelve.c_str(), GENERIC_READ, 0, OPEN_EXISTING) && f.Read(buffer, 5);
          }, { 1, 1, 5, 0, 0, 0, 0 } },
        { "open, seek and write", [&](Tessik::File& f) {
              // Creating a file counts two opens where opening an existing one counts one, and the
              // seek adds nothing.
              return f.Open(created.c_str(), GENERIC_WRITE, 0, CREATE_ALWAYS) && f.Seek(0) && f.Write("seven..", 7);
          }, { 2, 0, 0, 1, 7, 0, 0 } },
        { "an empty read and write count nothing", [&](Tessik::File& f) {
              // The File was never opened in this case: requests for zero bytes succeed all the
              // same and don't reach the hook.
              return f.Read(buffer, 0) && f.Write(buffer, 0);
          }, { 0, 0, 0, 0, 0, 0, 0 } },
        { "debug files", [](Tessik::File&) {
              // These requests come from the trace and involve no File, so the argument is
              // ignored.
              Tessik::TraceRegistry::LoadAllLibraryDebugFile();
              Tessik::TraceRegistry::FreeAllLibraryDebugFile();
              return true;
          }, { 0, 0, 0, 0, 0, 1, 1 } },
    };
    for (const Case& c : cases)
    {
        // A new hook for each case starts from zero, so the expected numbers don't depend on the
        // order of the cases.
        RecordingHook hook;
        Tessik::StorageHook::Register(&hook);
        Tessik::File file;
        EXPECT_TRUE(c.mAction(file)) << c.mWhat;
        // Closing while the hook is still registered means that anything counted by the close
        // would show in the comparison.
        file.Close();
        Tessik::StorageHook::Register(nullptr);
        EXPECT_TRUE(c.mExpected == hook.mCounts) << c.mWhat;
    }
}

TEST_F(StorageHookTest, WithoutAHookTheFileFunctionsAndTheTraceStillWork)
{
    Tessik::StorageHook::Register(nullptr);
    Tessik::File file;
    // The buffer is exactly as long as the file, because a read without a count fails when it
    // comes up short.
    char buffer[12];
    ASSERT_TRUE(file.Open(PathOf(L"twelve.bin").c_str(), GENERIC_READ, 0, OPEN_EXISTING));
    EXPECT_TRUE(file.Read(buffer, 12));
    EXPECT_TRUE(file.Seek(0));
    Tessik::TraceRegistry::LoadAllLibraryDebugFile();
    Tessik::TraceRegistry::FreeAllLibraryDebugFile();
}
