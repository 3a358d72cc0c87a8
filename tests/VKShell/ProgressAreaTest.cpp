// The window's progress areas as the update procedure drives them: the bars
// move only by a tenth of a point or more, the background percentage only by
// a whole point, the bars hide each other, and the versions' lines.
#include "ShellWindowRun.h"
#include "VKShellWindow.h"

#include <gtest/gtest.h>

#include <string>

using namespace VKShellWindow;

TEST(VKShellProgressArea, ABarMovesOnlyByATenthOfAPointOrMore)
{
    ShellWindowRun run;
    ASSERT_TRUE(run.Open());
    VKShellControl& control = run.mControl;
    // Both bars are shown first, and the loop then sends the same fractions to each, since the two
    // follow the same rule.
    control.ShowManifestBar(run.Window(), 1);
    control.ShowGameFilesBar(run.Window(), 1);
    struct Case
    {
        // A share of one, while mShown is in percent: 0.5 stands for 50.
        float mFraction;
        float mShown;
    } cases[] = {
        { 0.0005f, 0.0f }, { 0.001f, 0.1f }, { 0.0015f, 0.1f }, { 0.5f, 50.0f }, { 0.4995f, 50.0f }, { 1.0f, 100.0f },
    };
    // The cases build on each other, because a step is measured from the value shown last. 0.0015
    // is 0.15 percent, only 0.05 away from the 0.1 on show, so nothing moves; 0.4995 is held back
    // at 50 in the same way, so the rule works downwards too.
    for (const Case& c : cases)
    {
        control.SetManifestBarValue(run.Window(), c.mFraction, 1);
        control.SetGameFilesBarValue(run.Window(), c.mFraction);
        EXPECT_NEAR(c.mShown, control.mManifestPercent, 0.0001f) << c.mFraction;
        EXPECT_NEAR(c.mShown, control.mGameFilesPercent, 0.0001f) << c.mFraction;
    }
    EXPECT_TRUE(run.IsShown(_MANIFEST_BAR));
    EXPECT_FALSE(run.IsShown(_ERROR_LINE)) << "the manifest bar takes the error line's place";
    control.ShowGameFilesBar(run.Window(), 0);
    EXPECT_FALSE(run.IsShown(_MANIFEST_BAR)) << "hiding one bar hides both";
    EXPECT_FALSE(run.IsShown(_GAME_FILES_BAR));
}

TEST(VKShellProgressArea, TheBackgroundPercentageShowsWholePointSteps)
{
    ShellWindowRun run;
    ASSERT_TRUE(run.Open());
    VKShellControl& control = run.mControl;
    // This value must leave no trace: if 50 percent were kept, the first case below would be a
    // large step and would change the text.
    control.SetBackgroundPercentValue(run.Window(), 0.5f);
    EXPECT_FALSE(run.IsShown(_BACKGROUND_PERCENT_LINE)) << "not shown yet: nothing moves";
    control.ShowBackgroundPercent(run.Window());
    EXPECT_TRUE(run.IsShown(_BACKGROUND_PERCENT_LINE));
    struct Case
    {
        float mFraction;
        const wchar_t* mText;
    } cases[] = {
        { 0.005f, L"0.0 %" }, { 0.0102f, L"1.0 %" }, { 0.4567f, L"45.7 %" }, { 0.4600f, L"45.7 %" },
        { 0.995f, L"100.0 %" },
    };
    // Here too each case starts from the text left by the one before. 0.4600 is only 0.33 points
    // above 45.67 and changes nothing, while 0.995 is shown as the full 100.0 % and not as 99.5 %.
    for (const Case& c : cases)
    {
        control.SetBackgroundPercentValue(run.Window(), c.mFraction);
        EXPECT_EQ(c.mText, run.TextOf(_BACKGROUND_PERCENT_LINE)) << c.mFraction;
    }
}

TEST(VKShellProgressArea, TheCurrentVersionHidesTheBackgroundLines)
{
    ShellWindowRun run;
    ASSERT_TRUE(run.Open());
    VKShellControl& control = run.mControl;
    control.ShowBackgroundVersion(run.Window(), L"1.003");
    control.ShowBackgroundPercent(run.Window());
    EXPECT_EQ(L"<font color=00FFFF>Version 1.003</font>", run.TextOf(_BACKGROUND_VERSION_LINE));
    EXPECT_TRUE(run.IsShown(_BACKGROUND_VERSION_LINE));
    // Behind a playable version the manifest's progress shows as a whole
    // number while no manifest task runs.
    control.SetManifestBarValue(run.Window(), 0.426f, 0);
    // 42.6 percent is cut to 42, not rounded, and has no decimal, unlike the text that
    // SetBackgroundPercentValue writes.
    EXPECT_EQ(L"42 %", run.TextOf(_BACKGROUND_PERCENT_LINE));
    control.ShowCurrentVersion(run.Window(), L"1.003");
    EXPECT_EQ(L"Game Version <font color=00FFFF>1.003</font>", run.TextOf(_CURRENT_VERSION_LINE));
    EXPECT_FALSE(run.IsShown(_BACKGROUND_VERSION_LINE));
    EXPECT_FALSE(run.IsShown(_BACKGROUND_PERCENT_LINE));
}
