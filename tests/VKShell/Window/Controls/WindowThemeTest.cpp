// Switching themes: another theme paints the window and every control on it
// again, but not the news page; the theme shown already changes nothing.
#include "VKShell/Face/VKShellWindowIds.h"
#include "tests/VKShell/Support/ShellWindowRun.h"

#include "tests/Support/GenerousWait.h"

#include <gtest/gtest.h>

using namespace VKShellWindow;

namespace
{

// The window itself (0) and controls that nothing but a theme change paints
// while the test runs.
const int _PAINTED_ON_SWITCH[] = { 0, _LAUNCHER_VERSION_LINE, _ERROR_LINE, _LANGUAGE_LIST, _PUBLISHER_LOGO,
                                   _MONITOR_BUTTON };

// The window open with its news page shown and the mouse off its controls.
bool OpenWithNewsShown(ShellWindowRun& run)
{
    if (!run.OpenShown())
        return false;
    run.mBrowser.SetBusy(false);
    ::SendMessageW(run.Window(), WM_TIMER, _NEWS_TIMER, 0);
    run.PointAtClient(20, 300);
    if (!TestSupport::WaitFor([&] { return run.PointerStays(); }))
        return false;
    run.PaintNow();
    return run.IsShown(_NEWS_HOST);
}

}

TEST(VKShellWindowTheme, AnotherThemePaintsEveryControlButTheNewsPageAndTheSameThemeNothing)
{
    ShellWindowRun run;
    ASSERT_TRUE(OpenWithNewsShown(run));
    HWND account = run.Control(_ACCOUNT_EDIT);
    HDC dc = ::GetDC(account);
    const HBRUSH brush = (HBRUSH) ::SendMessageW(run.Window(), WM_CTLCOLOREDIT, (WPARAM) dc, (LPARAM) account);

    const int shown = (int) ::SendMessageW(run.Control(_THEME_LIST), CB_GETCURSEL, 0, 0);
    run.ClearPaints();
    run.Choose(_THEME_LIST, shown);
    run.PaintNow();
    for (int id : _PAINTED_ON_SWITCH)
        EXPECT_EQ(0, run.PaintsOf(id)) << "the same theme: " << id;
    EXPECT_EQ(brush, (HBRUSH) ::SendMessageW(run.Window(), WM_CTLCOLOREDIT, (WPARAM) dc, (LPARAM) account))
        << "the same theme keeps the fields' brushes";

    run.Choose(_THEME_LIST, (shown + 1) % VKShellControl::_THEME_NUMBER);
    run.PaintNow();
    for (int id : _PAINTED_ON_SWITCH)
        EXPECT_GT(run.PaintsOf(id), 0) << "another theme: " << id;
    EXPECT_EQ(0, run.PaintsOf(_NEWS_HOST)) << "the news page draws itself";
    ::ReleaseDC(account, dc);
}
