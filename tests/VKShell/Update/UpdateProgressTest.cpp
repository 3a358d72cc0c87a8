// The update procedure's figures: the remaining-time text, the time from bytes
// and a speed in KiB/s, the progress line of each state, the automatic
// download's share counted from its start, and the download decision.
#include "VKShell/Update/VKShellUpdateDecision.h"
#include "VKShell/Update/VKShellUpdateProgress.h"

#include "tests/Support/WideText.h"

#include <gtest/gtest.h>

using TestSupport::Text;
using VKShellUpdate::AutoDownloadProgress;
using VKShellUpdate::DownloadDecision;

TEST(UpdateProgress, TheRemainingTimeShowsOnlyTheUnitsItNeeds)
{
    struct Case { _dword mMilliseconds; const wchar_t* mText; } cases[] = {
        { 3723000, L"001:02:03" }, { 125000, L"02:05" }, { 9999, L"09" }, { 0, L"00" },
        { 60000, L"01:00" }, { 3600000, L"001:00:00" }, { 0xFFFFFFFF, L"1193:02:47" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.mText, Text(VKShellUpdate::FormatRemainTime(c.mMilliseconds))) << c.mMilliseconds;
}

TEST(UpdateProgress, TheRemainingTimeTakesTheSpeedAsKiBPerSecond)
{
    struct Case { double mBytes; float mSpeed; _dword mMilliseconds; } cases[] = {
        { 1048576, 100.0f, 10240 },
        { 1024, 1.0f, 1000 },
        { 0, 50.0f, 0 },
        { 0, 0.0f, 0 },
        // Nothing flows, or so little that the time does not fit: no estimate
        // (the window once showed 1193:02:47 for it).
        { 1024, 0.0f, VKShellUpdate::_NO_ESTIMATE },
        { 1024, 0.00005f, VKShellUpdate::_NO_ESTIMATE },
        { 1024, -3.0f, VKShellUpdate::_NO_ESTIMATE },
        { 4294967295.0, 0.0f, VKShellUpdate::_NO_ESTIMATE },
        { 1.0e12, 0.06f, VKShellUpdate::_NO_ESTIMATE },
        // A speed that the line shows as 0.0 gives no time beside it (the
        // window once showed "0.0 KB/s ETA 14:31").
        { 1024, 0.04f, VKShellUpdate::_NO_ESTIMATE },
        { 1024, 0.0001f, VKShellUpdate::_NO_ESTIMATE },
        { 1024, 0.25f, 4000 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.mMilliseconds, VKShellUpdate::RemainingMilliseconds(c.mBytes, c.mSpeed)) << c.mBytes << " " << c.mSpeed;
}

// Each pass's figures against the line the window shows: a download that is
// done or has nothing to fetch shows no line at all (it once read
// "Background download 0.0 KB/s ETA 00"), a time shows only beside a speed
// that gives one, and a download with bytes left never reads "ETA 00".
TEST(UpdateProgress, TheProgressLineOfEachState)
{
    const VKShellUpdate::ProgressLineTexts texts = { L"Update speed", L"ETA", L"Waiting for the file server",
                                                     L"No room" };
    struct Case
    {
        const char* mName;
        VKShellUpdate::ProgressLineState mState;
        const wchar_t* mLine;
    } cases[] = {
        { "nothing to fetch, nothing flows", { 0.0f, 0.0, _true, _false }, L"" },
        { "nothing to fetch, no source", { 0.0f, 0.0, _false, _false }, L"" },
        { "done while the last seconds' speed lingers", { 1.1f, 0.0, _true, _false }, L"" },
        { "running", { 2.0f, 2048.0 * 125, _true, _false },
          L"Update speed <font color=0000FF>2.0</font> KB/s ETA <font color=0000FF>02:05</font>" },
        { "under a second left", { 1.1f, 400.0, _true, _false },
          L"Update speed <font color=0000FF>1.1</font> KB/s ETA <font color=0000FF>01</font>" },
        { "a part of a second rounds up", { 1.0f, 1024.0 * 9.5, _true, _false },
          L"Update speed <font color=0000FF>1.0</font> KB/s ETA <font color=0000FF>10</font>" },
        { "a speed that shows as 0.0", { 0.04f, 35000.0, _true, _false }, L"Update speed <font color=0000FF>0.0</font> KB/s" },
        { "the lowest speed that shows", { 0.05f, 512.0, _true, _false },
          L"Update speed <font color=0000FF>0.1</font> KB/s ETA <font color=0000FF>10</font>" },
        { "nothing flows, a source is up", { 0.0f, 5120.0, _true, _false }, L"Update speed <font color=0000FF>0.0</font> KB/s" },
        { "nothing flows, no source", { 0.0f, 5120.0, _false, _false }, L"Waiting for the file server ..." },
        { "bytes flow from the last seconds, no source now", { 3.0f, 3072.0, _false, _false },
          L"Update speed <font color=0000FF>3.0</font> KB/s ETA <font color=0000FF>01</font>" },
        { "a store waits for room", { 0.0f, 5120.0, _true, _true }, L"<font color=0000FF>No room</font>" },
        { "a store waits for room, no source", { 0.0f, 5120.0, _false, _true }, L"<font color=0000FF>No room</font>" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.mLine, Text(VKShellUpdate::ProgressLineText(c.mState, texts))) << c.mName;
}

TEST(UpdateProgress, TheAutomaticDownloadCountsFromItsStartAndNeverPassesTheEnds)
{
    struct Case
    {
        const char* mName;
        _dword mTotal, mMissing, mAtStart, mNow;
        _dword mLeft;
        float mFraction;
    } cases[] = {
        { "bytes fetched before the start do not count", 1000, 400, 5000, 5000, 400, 0.6f },
        { "half of what was missing", 1000, 400, 5000, 5200, 200, 0.8f },
        { "more than was missing", 1000, 400, 5000, 9000, 0, 1.0f },
        { "a counter below the start", 1000, 400, 5000, 10, 400, 0.6f },
        { "nothing missing", 1000, 0, 0, 300, 0, 1.0f },
        { "an empty manifest", 0, 0, 0, 0, 0, 1.0f },
        { "more missing than the total", 100, 400, 0, 50, 50, 0.5f },
    };
    for (const Case& c : cases)
    {
        AutoDownloadProgress progress;
        EXPECT_FALSE(progress.IsStarted());
        progress.Start(c.mTotal, c.mMissing, c.mAtStart);
        EXPECT_TRUE(progress.IsStarted());
        EXPECT_EQ(c.mLeft, progress.BytesLeft(c.mNow)) << c.mName;
        EXPECT_FLOAT_EQ(c.mFraction, progress.Fraction(c.mNow)) << c.mName;
    }
}

// The manifest lists unpacked sizes (1000 missing) while the download moves
// the packed bytes (300 in all): the files counted present decide, and the
// bytes moved only fill in the file in flight.
TEST(UpdateProgress, TheAutomaticDownloadFollowsTheFilesStoredWhateverTheSizesCount)
{
    struct Step
    {
        const char* mName;
        _dword mMissingNow, mDownloaded;
        _dword mLeft;
        float mFraction;
    } steps[] = {
        { "the first file in flight", 1000, 100, 900, 0.1f },
        { "the first file (600 listed, 200 moved) stored", 400, 200, 400, 0.6f },
        { "the second file in flight", 400, 250, 350, 0.65f },
        { "a recount that finds more missing changes nothing", 700, 250, 350, 0.65f },
        { "every file stored, 100 bytes short of the listed sizes", 0, 300, 0, 1.0f },
    };
    AutoDownloadProgress progress;
    progress.Start(1000, 1000, 0);
    for (const Step& step : steps)
    {
        progress.Recount(step.mMissingNow, step.mDownloaded);
        EXPECT_EQ(step.mLeft, progress.BytesLeft(step.mDownloaded)) << step.mName;
        EXPECT_FLOAT_EQ(step.mFraction, progress.Fraction(step.mDownloaded)) << step.mName;
    }
}

TEST(UpdateDecision, TheTargetAgainstTheVersionInUse)
{
    struct Case
    {
        const char* mName;
        const wchar_t* mTarget;
        const wchar_t* mInUse;
        bool mLobby, mLocalValid;
        DownloadDecision mExpected;
    } cases[] = {
        { "fresh", L"1.002", L"", true, false, { DownloadDecision::_UPDATE, 1, 1, 0, 0 } },
        { "fresh, not a lobby version", L"1.002", L"", false, false, { DownloadDecision::_UPDATE, 1, 1, 0, 0 } },
        { "background", L"1.003", L"1.002", true, true, { DownloadDecision::_BACKGROUND, 1, 1, 1, 1 } },
        { "background over a merged manifest", L"1.003", L"1.002", true, false,
          { DownloadDecision::_BACKGROUND, 1, 1, 1, 0 } },
        { "manifest only", L"1.003", L"1.002", false, true, { DownloadDecision::_MANIFEST_ONLY, 1, 0, 1, 0 } },
        { "equal", L"1.002", L"1.002", true, true, { DownloadDecision::_NOTHING, 0, 1, 0, 0 } },
    };
    for (const Case& c : cases)
    {
        const DownloadDecision found = VKShellUpdate::DecideDownload(c.mTarget, c.mInUse, c.mLobby, c.mLocalValid);
        EXPECT_EQ(c.mExpected.mKind, found.mKind) << c.mName;
        EXPECT_EQ(c.mExpected.mStartManifest, found.mStartManifest) << c.mName;
        EXPECT_EQ(c.mExpected.mGameFilesFollow, found.mGameFilesFollow) << c.mName;
        EXPECT_EQ(c.mExpected.mBackground, found.mBackground) << c.mName;
        EXPECT_EQ(c.mExpected.mShowBackgroundLine, found.mShowBackgroundLine) << c.mName;
    }
}
