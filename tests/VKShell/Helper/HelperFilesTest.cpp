// The helper's file work in this process, with retry policies of the tests'
// own: the wait for a destination that another handle holds (released at an
// attempt the test chooses, or never), the move, the copy when the move
// fails, and the old file put back when neither works.
#include "helperdll/HelperFiles.h"

#include "tests/Support/TestProcess.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <iterator>
#include <string>

namespace
{

// A file that cannot be opened reads as an empty string, the same as an empty file, so a test that
// must tell absence apart asks Exists as well.
std::string ReadText(const std::wstring& path)
{
    std::ifstream file(path.c_str(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

bool Exists(const std::wstring& path)
{
    // A folder has attributes too and counts as existing; the test with a folder as source relies
    // on that.
    return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// An open handle on a file, with the sharing that the case asks for.
class HeldFile
{
public:
    // While the handle is open, Windows refuses other opens that ask for an access left out of
    // sharing. Without FILE_SHARE_DELETE the file can be neither renamed nor deleted; with 0 it
    // cannot be read either. A failed open leaves the invalid handle, so callers check IsHeld
    // first where the hold matters.
    HeldFile(const std::wstring& path, DWORD sharing)
        : mHandle(::CreateFileW(path.c_str(), GENERIC_READ, sharing, nullptr, OPEN_EXISTING, 0, nullptr))
    {
    }
    ~HeldFile() { Release(); }
    bool IsHeld() const { return mHandle != INVALID_HANDLE_VALUE; }
    void Release()
    {
        if (mHandle != INVALID_HANDLE_VALUE)
            ::CloseHandle(mHandle);
        // Marking the handle invalid makes a second Release harmless: the retry callback or the
        // test may release early, and the destructor runs Release again.
        mHandle = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE mHandle;
};

// A policy that counts its pauses, gives up after mLimit, releases mHeld at
// the pause mReleaseAt and notes what the files held at that moment.
struct CountingRetry
{
    _dword mPauses = 0;
    _dword mLimit = 0;
    _dword mReleaseAt = 0;
    HeldFile* mHeld = nullptr;
    std::wstring mWatched;
    std::string mWatchedAtRelease;

    // A static function because the policy takes a plain function pointer; the object comes back
    // through context. The return value decides whether the waiting goes on: with mLimit 5,
    // attempt 4 gives 4 < 5 and another try, attempt 5 gives up.
    static _bool Pause(void* context, _dword attempt)
    {
        CountingRetry& retry = *static_cast<CountingRetry*>(context);
        // Stores the attempt number passed in rather than adding one, so the tests' checks of
        // mPauses also pin down how the attempts are numbered.
        retry.mPauses = attempt;
        if (attempt == retry.mReleaseAt && retry.mHeld != nullptr)
        {
            // Reading while the handle is still open works because the tests that set mHeld share
            // the file for reading.
            retry.mWatchedAtRelease = ReadText(retry.mWatched);
            retry.mHeld->Release();
        }
        return attempt < retry.mLimit;
    }
    TessikHelper::RetryPolicy Policy()
    {
        // The policy carries the bare address of this object, so the CountingRetry must stay alive
        // and in place until the call that uses the policy returns.
        TessikHelper::RetryPolicy policy = { Pause, this };
        return policy;
    }
};

class HelperFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The two files differ in content, so reading either path later tells which of them ended
        // up there.
        mFolder.WriteText(L"new.exe", "new launcher");
        mFolder.WriteText(L"old.exe", "old launcher");
        mSource = Path(L"new.exe");
        mDestination = Path(L"old.exe");
    }
    std::wstring Path(const wchar_t* name) const { return std::wstring((const _char*) mFolder.Path()) + L"\\" + name; }

    TestSupport::ScratchFolder mFolder;
    std::wstring mSource;
    std::wstring mDestination;
};

}

// The release happens inside the third pause, on the same thread, so the result does not depend on
// timing: the attempts before it fail on the missing delete sharing, the third pause returns 3 <
// 100, and the next try finds the file free.
TEST_F(HelperFiles, ADestinationHeldWithoutDeleteSharingIsReplacedOnlyOnceReleased)
{
    HeldFile held(mDestination, FILE_SHARE_READ | FILE_SHARE_WRITE);
    ASSERT_TRUE(held.IsHeld());
    CountingRetry retry;
    // Far above the release at 3, so giving up plays no part here, yet a wait that never succeeds
    // still ends.
    retry.mLimit = 100;
    retry.mReleaseAt = 3;
    retry.mHeld = &held;
    retry.mWatched = mDestination;

    EXPECT_TRUE(TessikHelper::Replace(mSource.c_str(), mDestination.c_str(), retry.Policy()));
    EXPECT_EQ(3u, retry.mPauses);
    EXPECT_EQ("old launcher", retry.mWatchedAtRelease) << "nothing was touched while the file was held";
    EXPECT_EQ("new launcher", ReadText(mDestination));
    EXPECT_FALSE(Exists(mSource));
    EXPECT_FALSE(Exists(mDestination + L".exeold"));
}

// mHeld stays null, so no pause frees the file. The fifth pause returns false and Replace must
// fail with both files as they were and nothing left under the set-aside name, old.exe.exeold.
TEST_F(HelperFiles, AWaitThatGivesUpLeavesTheOldFileAndTheNewOne)
{
    HeldFile held(mDestination, FILE_SHARE_READ | FILE_SHARE_WRITE);
    ASSERT_TRUE(held.IsHeld());
    CountingRetry retry;
    retry.mLimit = 5;

    EXPECT_FALSE(TessikHelper::Replace(mSource.c_str(), mDestination.c_str(), retry.Policy()));
    EXPECT_EQ(5u, retry.mPauses);
    held.Release();
    EXPECT_EQ("old launcher", ReadText(mDestination));
    EXPECT_EQ("new launcher", ReadText(mSource));
    EXPECT_FALSE(Exists(mDestination + L".exeold"));
}

// The source held by the test decides whether the move, the copy or neither
// works; the destination ends with the new bytes or the old ones, never none.
TEST_F(HelperFiles, TheMoveFallsBackToACopyAndAFailedCopyPutsTheOldFileBack)
{
    struct Case
    {
        bool mHold;
        // Has an effect only where mHold is true; the first row's 0 belongs to a handle closed
        // before Replace runs.
        DWORD mSharing;
        bool mReplaced;
        // Tells a move from a copy: both deliver the new bytes, but a copy leaves the source in
        // place.
        bool mSourceLeft;
        const char* mDestination;
    };
    // Row one: a free source is moved. Row two: read sharing blocks the rename but lets a copy
    // read the source. Row three: with no sharing at all the copy cannot open it either, so the
    // old launcher must come back.
    const Case cases[] = {
        { false, 0, true, false, "new launcher" },
        { true, FILE_SHARE_READ, true, true, "new launcher" },
        { true, 0, false, true, "old launcher" },
    };
    for (const Case& one : cases)
    {
        // Both files are written anew because the round before may have moved the source away and
        // replaced the destination.
        mFolder.WriteText(L"new.exe", "new launcher");
        mFolder.WriteText(L"old.exe", "old launcher");
        HeldFile held(mSource, one.mSharing);
        if (!one.mHold)
            held.Release();
        CountingRetry retry;
        retry.mLimit = 1;
        EXPECT_EQ(one.mReplaced, (bool) TessikHelper::Replace(mSource.c_str(), mDestination.c_str(), retry.Policy()))
            << "sharing " << one.mSharing;
        held.Release();
        EXPECT_EQ(one.mDestination, ReadText(mDestination)) << "sharing " << one.mSharing;
        EXPECT_EQ(one.mSourceLeft, Exists(mSource)) << "sharing " << one.mSharing;
        EXPECT_FALSE(Exists(mDestination + L".exeold")) << "sharing " << one.mSharing;
        // The destination is free in all three rows, and a source that cannot be moved must not be
        // retried through the policy.
        EXPECT_EQ(0u, retry.mPauses);
    }
}

// Unusable sources come first, then a good source with an unusable destination. Each call must
// fail without losing a file.
TEST_F(HelperFiles, NothingToMoveLeavesTheDestination)
{
    ::CreateDirectoryW(Path(L"folder").c_str(), nullptr);
    const std::wstring missing = Path(L"missing.exe");
    const std::wstring folder = Path(L"folder");
    // The first two pointers refer to the strings above, which must outlive the loop. The folder
    // is there because Windows can rename a folder as well, so Replace has to refuse it itself.
    const wchar_t* sources[] = { missing.c_str(), folder.c_str(), L"", nullptr };
    for (const wchar_t* source : sources)
    {
        CountingRetry retry;
        retry.mLimit = 1;
        EXPECT_FALSE(TessikHelper::Replace(source, mDestination.c_str(), retry.Policy()));
        // Checked after each source: a refusal that came after the old file was set aside would
        // show here as empty text.
        EXPECT_EQ("old launcher", ReadText(mDestination));
    }
    CountingRetry retry;
    retry.mLimit = 1;
    EXPECT_FALSE(TessikHelper::Replace(mSource.c_str(), L"", retry.Policy()));
    EXPECT_FALSE(TessikHelper::Replace(mSource.c_str(), nullptr, retry.Policy()));
    EXPECT_TRUE(Exists(folder));
    EXPECT_EQ("new launcher", ReadText(mSource));
}

// With no old file there is nothing to set aside, and the absence must not count as a held
// destination or a failure.
TEST_F(HelperFiles, AMissingDestinationIsSimplyFilled)
{
    const std::wstring fresh = Path(L"fresh.exe");
    CountingRetry retry;
    retry.mLimit = 1;
    EXPECT_TRUE(TessikHelper::Replace(mSource.c_str(), fresh.c_str(), retry.Policy()));
    EXPECT_EQ("new launcher", ReadText(fresh));
    EXPECT_FALSE(Exists(fresh + L".exeold"));
}

// One hold serves two policies: the first gives up at its second pause and the file stays, the
// second frees the handle at its second pause and the delete goes through. The read-only attribute
// adds a further hurdle, since Windows refuses to delete such a file until the attribute is
// cleared.
TEST_F(HelperFiles, ADeleteWaitsWhileTheFileIsHeldAndMayGiveUp)
{
    ::SetFileAttributesW(mDestination.c_str(), FILE_ATTRIBUTE_READONLY);
    // Opening for reading works on a read-only file, so the attribute does not disturb the hold.
    HeldFile held(mDestination, FILE_SHARE_READ | FILE_SHARE_WRITE);
    ASSERT_TRUE(held.IsHeld());
    CountingRetry giveUp;
    giveUp.mLimit = 2;
    EXPECT_FALSE(TessikHelper::DeleteWaiting(mDestination.c_str(), giveUp.Policy()));
    EXPECT_TRUE(Exists(mDestination));

    CountingRetry retry;
    retry.mLimit = 100;
    retry.mReleaseAt = 2;
    retry.mHeld = &held;
    retry.mWatched = mDestination;
    EXPECT_TRUE(TessikHelper::DeleteWaiting(mDestination.c_str(), retry.Policy()));
    EXPECT_EQ(2u, retry.mPauses);
    EXPECT_EQ("old launcher", retry.mWatchedAtRelease);
    EXPECT_FALSE(Exists(mDestination));
}
