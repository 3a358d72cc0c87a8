// The window's progress areas as the update procedure drives them: the bars
// move only by a tenth of a point or more, the background percentage only by
// a whole point, the bars hide each other, and the versions' lines.
#include "VKShell/Face/VKShellWindowIds.h"
#include "tests/VKShell/Support/ShellWindowRun.h"

#include "tests/Support/GenerousWait.h"
#include "tests/Support/WindowPicture.h"

#include <gtest/gtest.h>

#include <string>

using namespace VKShellWindow;

namespace
{

// The number of white pixels that the window shows in area, once it has
// painted it anew or, without a repaint asked, once it has painted what it
// asked itself.
int WhitePixels(HWND window, const RECT& area, bool repaint = true)
{
    ::RedrawWindow(window, repaint ? &area : nullptr, nullptr,
                   (repaint ? RDW_INVALIDATE : 0) | RDW_UPDATENOW | RDW_ALLCHILDREN);
    // RDW_UPDATENOW has the painting done before RedrawWindow returns, so the pixels read from
    // here on are the finished ones. Without a repaint asked, only what the window had already
    // marked invalid is painted; a control that changed but did not ask for its repaint would
    // still show its old pixels.
    HDC dc = ::GetDC(window);
    int white = 0;
    // The right and bottom edges of a RECT lie outside it, hence the strict comparisons.
    for (int y = area.top; y < area.bottom; y++)
        for (int x = area.left; x < area.right; x++)
            white += ::GetPixel(dc, x, y) == RGB(255, 255, 255) ? 1 : 0;
    ::ReleaseDC(window, dc);
    return white;
}

}

TEST(VKShellProgressArea, ABarMovesOnlyByATenthOfAPointOrMore)
{
    ShellWindowRun run;
    ASSERT_TRUE(run.Open());
    VKShellControl& control = run.mControl;
    control.ShowManifestBar(run.Window(), 1);
    control.ShowGameFilesBar(run.Window(), 1);
    struct Case
    {
        float mFraction;
        float mShown;
    } cases[] = {
        { 0.0005f, 0.0f }, { 0.001f, 0.1f }, { 0.0015f, 0.1f }, { 0.5f, 50.0f }, { 0.4995f, 50.0f }, { 1.0f, 100.0f },
    };
    for (const Case& c : cases)
    {
        control.SetManifestBarValue(run.Window(), c.mFraction, 1);
        control.SetGameFilesBarValue(run.Window(), c.mFraction);
        // The fraction becomes a percentage in float arithmetic, so the comparison allows a small
        // error, far below the tenth of a point under test.
        EXPECT_NEAR(c.mShown, control.mManifestPercent, 0.0001f) << c.mFraction;
        EXPECT_NEAR(c.mShown, control.mGameFilesPercent, 0.0001f) << c.mFraction;
    }
    EXPECT_TRUE(run.IsShown(_MANIFEST_BAR));
    EXPECT_FALSE(run.IsShown(_ERROR_LINE)) << "the manifest bar takes the error line's place";
    control.ShowGameFilesBar(run.Window(), 0);
    EXPECT_FALSE(run.IsShown(_MANIFEST_BAR)) << "hiding one bar hides both";
    EXPECT_FALSE(run.IsShown(_GAME_FILES_BAR));
}

// Each row starts from what the row before left. 0.005 is half a point from 0 and is dropped,
// 0.0102 gives 1.0, and 0.46 lies only 0.33 points above 45.67, so the text stays at 45.7. The row
// 0.995 expects 100.0 and not 99.5: so near the end the figure already counts as full.
TEST(VKShellProgressArea, TheBackgroundPercentageShowsWholePointSteps)
{
    ShellWindowRun run;
    ASSERT_TRUE(run.Open());
    VKShellControl& control = run.mControl;
    // A value given before the figure is shown is dropped, not kept for later: the 50 points are
    // gone when the figure appears.
    control.SetBackgroundPercentValue(run.Window(), 0.5f);
    EXPECT_EQ(L"0.0 %", std::wstring(control.BackgroundPercentText().Text())) << "not shown yet: nothing moves";
    control.ShowBackgroundPercent(run.Window(), 0.0f);
    EXPECT_TRUE(control.mBackgroundPercentShown);
    EXPECT_FALSE(run.IsShown(_BACKGROUND_PERCENT_LINE)) << "the whole-number line is another figure";
    struct Case
    {
        float mFraction;
        const wchar_t* mText;
    } cases[] = {
        { 0.005f, L"0.0 %" }, { 0.0102f, L"1.0 %" }, { 0.4567f, L"45.7 %" }, { 0.4600f, L"45.7 %" },
        { 0.995f, L"100.0 %" },
    };
    for (const Case& c : cases)
    {
        control.SetBackgroundPercentValue(run.Window(), c.mFraction);
        EXPECT_EQ(c.mText, std::wstring(control.BackgroundPercentText().Text())) << c.mFraction;
    }
    // A second call while the figure is shown must not set it back: 0.2 would otherwise turn 100.0
    // into 20.0.
    control.ShowBackgroundPercent(run.Window(), 0.2f);
    EXPECT_EQ(L"100.0 %", std::wstring(control.BackgroundPercentText().Text())) << "shown once, with its first value";
}

TEST(VKShellProgressArea, TheCurrentVersionHidesTheBackgroundLines)
{
    ShellWindowRun run;
    ASSERT_TRUE(run.Open());
    VKShellControl& control = run.mControl;
    control.ShowBackgroundVersion(run.Window(), L"1.003");
    control.ShowBackgroundPercent(run.Window(), 0.0f);
    EXPECT_EQ(L"<font color=00FFFF>Version 1.003</font>", run.TextOf(_BACKGROUND_VERSION_LINE));
    EXPECT_TRUE(run.IsShown(_BACKGROUND_VERSION_LINE));
    // Behind a playable version the manifest's progress shows as a whole
    // number while no manifest task runs.
    control.SetManifestBarValue(run.Window(), 0.426f, 0);
    // The whole number is cut, not rounded: 42.6 points show as 42.
    EXPECT_EQ(L"42 %", run.TextOf(_BACKGROUND_PERCENT_LINE));
    control.ShowCurrentVersion(run.Window(), L"1.003");
    EXPECT_EQ(L"Game Version <font color=00FFFF>1.003</font>", run.TextOf(_CURRENT_VERSION_LINE));
    EXPECT_FALSE(run.IsShown(_BACKGROUND_VERSION_LINE));
    EXPECT_FALSE(run.IsShown(_BACKGROUND_PERCENT_LINE));
}

TEST(VKShellProgressArea, TheWindowShowsTheBarsAndTheBackgroundFigure)
{
    ShellWindowRun run;
    ASSERT_TRUE(run.Open());
    // The counts below read pixels from the screen, which a window not yet visible cannot give.
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return ::IsWindowVisible(run.Window()) != 0; }, TestSupport::_GENEROUS_WAIT));
    VKShellControl& control = run.mControl;
    // Both rectangles are in client coordinates. The background has no pure white inside them, as
    // the counts of 0 confirm, so any white found later comes from a figure.
    const RECT manifestFigure = { 549, 190, 599, 210 }, backgroundFigure = { 547, 260, 607, 272 };
    EXPECT_EQ(0, WhitePixels(run.Window(), manifestFigure)) << "no bar before it is shown";
    control.ShowManifestBar(run.Window(), 1);
    control.ShowGameFilesBar(run.Window(), 1);
    control.SetManifestBarValue(run.Window(), 0.42f, 1);
    control.SetGameFilesBarValue(run.Window(), 0.67f);
    EXPECT_GT(WhitePixels(run.Window(), manifestFigure), 0) << "the bar's value is painted in white";
    EXPECT_TRUE(TestSupport::TakeScreenPicture(TestSupport::PicturePath(L"window-download.png").c_str()));

    control.ShowGameFilesBar(run.Window(), 0);
    // No repaint is forced here, so the count is 0 only if hiding the bars itself made the window
    // paint their place again. A forced repaint would hide a missing request.
    EXPECT_EQ(0, WhitePixels(run.Window(), manifestFigure, false)) << "hiding one bar takes both off the window";
    EXPECT_EQ(0, WhitePixels(run.Window(), backgroundFigure)) << "no figure before it is shown";
    control.ShowBackgroundPercent(run.Window(), 0.0f);
    control.SetBackgroundPercentValue(run.Window(), 0.457f);
    EXPECT_GT(WhitePixels(run.Window(), backgroundFigure), 0) << "the figure is painted in white over its backdrop";
    EXPECT_TRUE(TestSupport::TakeScreenPicture(TestSupport::PicturePath(L"window-background-download.png").c_str()));
}

// The width is the percentage of 254 pixels, rounded to the nearest and held at 254. 0.2 gives
// 0.508 and so 1 pixel, 0.05 gives 0.127 and so none, 99.9 gives 253.7 and so the full 254, and
// 150 cannot run past the end.
TEST(VKShellProgressArea, ABarsFillGrowsWithItsValueUpToItsWidth)
{
    const struct
    {
        float mPercent;
        int mWidth;
    } cases[] = {
        { 0.0f, 0 }, { 0.05f, 0 }, { 0.2f, 1 }, { 50.0f, 127 }, { 99.9f, 254 }, { 100.0f, 254 }, { 150.0f, 254 },
    };
    for (const auto& each : cases)
        EXPECT_EQ(each.mWidth, VKShellControl::BarFillWidth(each.mPercent)) << each.mPercent;
}
