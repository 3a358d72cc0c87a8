// The controls' fonts: the faces the executable embeds, at the sizes of the
// texts, the titles and the lists, each small enough for its control.
#include "VKShell/Face/VKShellWindowIds.h"
#include "VKShell/Window/Controls/VKShellControlMarkup.h"
#include "tests/VKShell/Support/ShellWindowRun.h"

#include <gtest/gtest.h>

#include <string>

using namespace VKShellWindow;

namespace
{

struct Shown
{
    // The height the font was made with, and that of its letters as shown
    // (without the space above them).
    int mMadeHeight;
    int mHeight;
    int mWeight;
    // The width of the control's text, its colour tags left out.
    int mTextWidth;
};

// The font of a control as a window of this process sees it: its height and
// weight, and the width of the control's text in it.
Shown ShownFont(const ShellWindowRun& run, int id)
{
    HFONT font = (HFONT) ::SendMessageW(run.Control(id), WM_GETFONT, 0, 0);
    HDC dc = ::GetDC(run.Window());
    HGDIOBJ old = ::SelectObject(dc, font);
    TEXTMETRICW metrics = {};
    ::GetTextMetricsW(dc, &metrics);
    LOGFONTW made = {};
    ::GetObjectW(font, sizeof(made), &made);
    Shown shown = { made.lfHeight, metrics.tmHeight - metrics.tmInternalLeading, metrics.tmWeight, 0 };
    Tessik::Array<VKShellControlMarkup::Run> runs;
    VKShellControlMarkup::SplitRuns(run.TextOf(id).c_str(), runs);
    for (_dword i = 0; i < runs.Number(); i++)
    {
        SIZE size = {};
        ::GetTextExtentPoint32W(dc, runs[i].mText, runs[i].mText.Length(), &size);
        shown.mTextWidth += size.cx;
    }
    ::SelectObject(dc, old);
    ::ReleaseDC(run.Window(), dc);
    return shown;
}

}

TEST(VKShellWindowFonts, EachControlShowsItsTextInAFontOfItsSizeThatFitsIt)
{
    ShellWindowRun run;
    ASSERT_TRUE(run.Open());
    run.SendFromShell(_MESSAGE_SHOW_LOGIN);
    const struct
    {
        int mId;
        int mPoints;
        bool mBold;
    } cases[] = {
        { _LAUNCHER_VERSION_LINE, 14, true }, { _STATUS_LINE, 10, false },    { _ACCOUNT_EDIT, 10, false },
        { _REMEMBER_NAME_LABEL, 8, false },    { _FOOTER_LINE, 8, false },     { _THEME_LIST, 10, true },
        { _LANGUAGE_LIST, 10, true },          { _LOGIN_BUTTON, 10, true },
    };
    for (const auto& each : cases)
    {
        const Shown shown = ShownFont(run, each.mId);
        const RECT place = run.Placement(each.mId);
        EXPECT_EQ(-(each.mPoints * 96 / 72), shown.mMadeHeight) << each.mId;
        EXPECT_LE(shown.mHeight, place.bottom - place.top) << each.mId << " fits its control";
        EXPECT_EQ(each.mBold, shown.mWeight >= FW_BOLD) << each.mId;
        EXPECT_LE(shown.mTextWidth, place.right - place.left) << each.mId << " its text fits";
    }
}
