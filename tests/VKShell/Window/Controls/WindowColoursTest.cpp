// The colours that the window gives its edits and statics: white text on the
// window's own background, an edit's brush kept until the theme changes.
#include "VKShell/Face/VKShellWindowIds.h"
#include "tests/VKShell/Support/ShellWindowRun.h"

#include "tests/Support/GenerousWait.h"

#include <gtest/gtest.h>

using namespace VKShellWindow;

namespace
{

// The message carries the DC and the control as Windows sends them before a control paints. The
// handler sets the text colour and background mode on that DC and returns the brush, so the caller
// can check all three.
HBRUSH AskColours(HWND window, UINT message, HWND control, HDC dc)
{
    return (HBRUSH) ::SendMessageW(window, message, (WPARAM) dc, (LPARAM) control);
}

// The colour of a pixel of a pattern brush's picture, the top-left one unless
// told.
COLORREF PatternColour(HBRUSH brush, int x = 0, int y = 0)
{
    LOGBRUSH pattern = {};
    // For a pattern brush lbHatch holds the handle of its bitmap; for other styles it means
    // something else, so those give CLR_INVALID, as a handle that is no brush does.
    if (::GetObjectW(brush, sizeof(pattern), &pattern) == 0 || pattern.lbStyle != BS_PATTERN)
        return CLR_INVALID;
    HDC surface = ::CreateCompatibleDC(nullptr);
    // The bitmap belongs to the brush, so it is only borrowed: it is taken out of the DC again and
    // not deleted.
    HGDIOBJ old = ::SelectObject(surface, (HBITMAP) pattern.lbHatch);
    const COLORREF colour = ::GetPixel(surface, x, y);
    ::SelectObject(surface, old);
    ::DeleteDC(surface);
    return colour;
}

// The colour the screen shows at a point of control.
COLORREF ShownColour(HWND control, int x, int y)
{
    HDC dc = ::GetDC(control);
    const COLORREF colour = ::GetPixel(dc, x, y);
    ::ReleaseDC(control, dc);
    return colour;
}

}

TEST(VKShellWindowColours, AnEditKeepsItsBackgroundBrushUntilTheThemeChanges)
{
    ShellWindowRun run;
    ASSERT_TRUE(run.Open());
    HWND account = run.Control(_ACCOUNT_EDIT), password = run.Control(_PASSWORD_EDIT);
    HDC dc = ::GetDC(account);
    const HBRUSH first = AskColours(run.Window(), WM_CTLCOLOREDIT, account, dc);
    EXPECT_EQ(RGB(255, 255, 255), ::GetTextColor(dc));
    EXPECT_EQ(TRANSPARENT, ::GetBkMode(dc));
    // The colour is read now, because the brush need not outlive the change of theme below.
    const COLORREF before = PatternColour(first);
    EXPECT_NE(CLR_INVALID, before) << "a brush of the background behind the edit";
    EXPECT_EQ(first, AskColours(run.Window(), WM_CTLCOLOREDIT, account, dc)) << "made once";
    EXPECT_NE(first, AskColours(run.Window(), WM_CTLCOLOREDIT, password, dc)) << "one per edit";

    run.Choose(_THEME_LIST, 1);
    const HBRUSH after = AskColours(run.Window(), WM_CTLCOLOREDIT, account, dc);
    EXPECT_NE(CLR_INVALID, PatternColour(after));
    // The colours are compared and not the handles: Windows may give a new brush the value of a
    // deleted one, so equal handles would prove nothing.
    EXPECT_NE(before, PatternColour(after)) << "the new theme's background";
    ::ReleaseDC(account, dc);
}

TEST(VKShellWindowColours, ADisabledStaticIsColouredAsAnEdit)
{
    ShellWindowRun run;
    ASSERT_TRUE(run.Open());
    HWND line = run.Control(_STATUS_LINE);
    HDC dc = ::GetDC(line);
    // An enabled static gets the empty brush, so nothing is filled behind its text and the
    // window's background stays visible.
    EXPECT_EQ((HBRUSH) ::GetStockObject(NULL_BRUSH), AskColours(run.Window(), WM_CTLCOLORSTATIC, line, dc));
    ::EnableWindow(line, FALSE);
    // Windows sends WM_CTLCOLORSTATIC for a disabled edit too, so the disabled state is what leads
    // to the edit's kind of brush here.
    EXPECT_NE(CLR_INVALID, PatternColour(AskColours(run.Window(), WM_CTLCOLORSTATIC, line, dc)));
    EXPECT_EQ(RGB(255, 255, 255), ::GetTextColor(dc));
    ::ReleaseDC(line, dc);
}

TEST(VKShellWindowColours, AListsBrushIsItsFaceOverTheBackground)
{
    ShellWindowRun run;
    ASSERT_TRUE(run.OpenShown());
    // A hovered list shows a lighter face, so the pointer is moved off both lists before screen
    // and brush are compared.
    run.PointAtClient(20, 300);
    ASSERT_TRUE(TestSupport::WaitFor([&] {
        return run.PointerStays() && !run.mControl.IsHovered(run.Control(_THEME_LIST)) &&
               !run.mControl.IsHovered(run.Control(_LANGUAGE_LIST));
    }));
    run.PaintNow();
    for (int id : { _THEME_LIST, _LANGUAGE_LIST })
    {
        HWND list = run.Control(id);
        RECT face;
        ::GetClientRect(list, &face);
        HDC dc = ::GetDC(list);
        const HBRUSH brush = AskColours(run.Window(), WM_CTLCOLOREDIT, list, dc);
        ::ReleaseDC(list, dc);
        // Left of the entry's name, where the face shows only its picture.
        const int x = 1, y = face.bottom / 2;
        // The brush's picture has its origin at the list's own corner, so the same point can be
        // read from both. The match is exact, with no allowance for blending.
        EXPECT_EQ(ShownColour(list, x, y), PatternColour(brush, x, y)) << id;
    }
}
