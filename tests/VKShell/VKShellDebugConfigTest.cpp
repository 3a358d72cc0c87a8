/*
 * Checks how a shell context takes its settings from the text of DebugConfig.cfg. A test writes
 * the text into a scratch folder, points the context's start folder there and runs one of two
 * passes: LoadTraceConfig for the trace mode, LoadDebugConfig for the other settings. The context
 * is shared by the cases within a test, so a list that one case changes has to be set up again for
 * the next. The trace mode lies outside the context and is put back after each reading.
 */
#include "VKShellContext.h"
#include "Support/TestProcess.h"

#include "Common/Trace.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{

// A context whose start folder holds the given DebugConfig.cfg text.
class DebugConfigTest : public ::testing::Test
{
protected:
    void Load(const char* text)
    {
        mFolder.WriteText(L"DebugConfig.cfg", text);
        mContext.mStartFolder = mFolder.Path();
        mContext.LoadDebugConfig();
    }
    // The trace mode that pass 1 leaves after starting from mode 0.
    _dword TraceModeAfter(const char* text)
    {
        mFolder.WriteText(L"DebugConfig.cfg", text);
        mContext.mStartFolder = mFolder.Path();
        const _dword saved = Tessik::Trace::GetMode();
        // A known start makes the result readable: a line that changes nothing leaves this mode.
        // The result is read before the saved mode returns, so that other tests keep theirs.
        Tessik::Trace::SetMode(Tessik::Trace::_MODE_DEBUGGER);
        mContext.LoadTraceConfig();
        const _dword mode = Tessik::Trace::GetMode();
        Tessik::Trace::SetMode(saved);
        return mode;
    }

    TestSupport::ScratchFolder mFolder;
    VKShellContext mContext;
};

}

TEST_F(DebugConfigTest, TheFirstTracelogLineDecides)
{
    // An unknown value still uses up the decision: after "bogus" the later "none" is ignored and
    // the starting mode stays.
    struct Case { const char* mText; _dword mMode; } cases[] = {
        { "tracelog none\r\ntracelog ide\r\n", Tessik::Trace::_MODE_NONE },
        { "tracelog FALSE\r\n", Tessik::Trace::_MODE_NONE },
        { "multishell true\r\ntracelog ide\r\n", Tessik::Trace::_MODE_DEBUGGER },
        { "tracelog bogus\r\ntracelog none\r\n", Tessik::Trace::_MODE_DEBUGGER },
        { "other\r\n", Tessik::Trace::_MODE_DEBUGGER },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.mMode, TraceModeAfter(c.mText)) << c.mText;
}

TEST_F(DebugConfigTest, KeysAndValuesAreLowerCasedAndLaterLinesOverride)
{
    // The second nologin line wins, and its "yes" does not count as true, so the setting ends at
    // 0. Words after the first value are ignored, a key without a value sets nothing, and both
    // leading v's of the version are dropped.
    Load("FastRun_unknown x\r\nMultiShell TRUE\r\nnologin true\r\nnologin yes\r\n"
         "DebugUpdate true ; trailing tokens\r\nversion vv1.005\r\nweburl HTTP://Host/%s.html\r\n"
         "enablecheat true\r\nnoshare\r\n");
    EXPECT_EQ(1u, mContext.mLaunchSettings.mMultiShell);
    EXPECT_EQ(0u, mContext.mLaunchSettings.mNoLogin);
    EXPECT_EQ(1u, mContext.mDebugUpdate);
    EXPECT_EQ(0u, mContext.mLaunchSettings.mNoShare);
    EXPECT_EQ(0u, mContext.mLaunchSettings.mEnableCheat) << "never handed to the game";
    EXPECT_STREQ(L"1.005", (const _char*) mContext.mForcedVersion);
    EXPECT_STREQ(L"http://host/%s.html", (const _char*) mContext.mNewsURLFormat);
}

TEST_F(DebugConfigTest, KnownLanguagesReplaceTheAllowedList)
{
    // The first known language clears the list and later ones add to it, while unknown codes are
    // skipped: { 1, 8 } becomes { 5, 6 }. With no known code at all the list stays as it was.
    struct Case { const char* mText; std::vector<int> mAllowed; } cases[] = {
        { "language xx_yy\r\nlanguage DE_DE\r\nlanguage fr_fr\r\nlanguage zz\r\n", { 5, 6 } },
        { "language xx_yy\r\n", { 1, 8 } },
    };
    for (const Case& c : cases)
    {
        // The first case leaves { 5, 6 } behind in the shared context, so each pass starts again
        // from { 1, 8 }.
        mContext.mLaunchSettings.mAllowedLanguages.RemoveAll();
        mContext.mLaunchSettings.mAllowedLanguages.Append(1);
        mContext.mLaunchSettings.mAllowedLanguages.Append(8);
        Load(c.mText);
        const Tessik::Array<int>& allowed = mContext.mLaunchSettings.mAllowedLanguages;
        std::vector<int> found;
        for (_dword i = 0; i < allowed.Number(); i++)
            found.push_back(allowed[i]);
        EXPECT_EQ(c.mAllowed, found) << c.mText;
    }
}

TEST_F(DebugConfigTest, AMissingFileChangesNothing)
{
    mContext.mStartFolder = mFolder.Path();
    mContext.LoadDebugConfig();
    EXPECT_EQ(0u, mContext.mLaunchSettings.mMultiShell);
    EXPECT_EQ(0u, mContext.mForcedVersion.Length());
}
