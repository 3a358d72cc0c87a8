// Pictures of the launcher's window under the test display (build/pictures):
// each theme, and the login state; each theme's picture differs from the
// others where the window shows its background.
#include "VKShell/Face/VKShellWindowIds.h"
#include "tests/VKShell/Support/ShellWindowRun.h"

#include "tests/Support/GenerousWait.h"
#include "tests/Support/WindowPicture.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace VKShellWindow;

namespace
{

// A pixel of the window's background, once the window has painted itself anew.
COLORREF BackgroundPixel(HWND window)
{
    ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    HDC dc = ::GetDC(window);
    const COLORREF colour = ::GetPixel(dc, 20, 300);
    ::ReleaseDC(window, dc);
    return colour;
}

}

TEST(VKShellWindowPictures, EachThemeAndTheLoginState)
{
    ShellWindowRun run;
    ASSERT_TRUE(run.Open());
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return ::IsWindowVisible(run.Window()) != 0; }, TestSupport::_GENEROUS_WAIT));
    std::set<COLORREF> backgrounds;
    for (int theme = 0; theme < VKShellControl::_THEME_NUMBER; theme++)
    {
        run.Choose(_THEME_LIST, theme);
        backgrounds.insert(BackgroundPixel(run.Window()));
        const std::wstring name = L"window-theme" + std::to_wstring(theme + 1) + L".png";
        EXPECT_TRUE(TestSupport::TakeScreenPicture(TestSupport::PicturePath(name.c_str()).c_str())) << theme;
    }
    EXPECT_EQ(3u, backgrounds.size()) << "every theme has a background of its own";
    run.SendFromShell(_MESSAGE_SHOW_LOGIN);
    BackgroundPixel(run.Window());
    EXPECT_TRUE(run.IsShown(_ACCOUNT_EDIT));
    EXPECT_TRUE(TestSupport::TakeScreenPicture(TestSupport::PicturePath(L"window-login.png").c_str()));
}
