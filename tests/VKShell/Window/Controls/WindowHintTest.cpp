// The grey hints of the account fields: shown while a field is empty and does
// not hold the focus, gone once text is typed or the field takes the focus.
#include "VKShell/Face/VKShellWindowIds.h"
#include "tests/VKShell/Support/ShellWindowRun.h"

#include "tests/Support/GenerousWait.h"

#include <gtest/gtest.h>

using namespace VKShellWindow;

namespace
{

const COLORREF _HINT_GREY = RGB(0x99, 0x99, 0x99);

// The pixels of the hint's grey that the screen shows in a field, once the
// window thread has painted what waited.
int GreyPixels(const ShellWindowRun& run, int id)
{
    run.PaintNow();
    HWND edit = run.Control(id);
    RECT client;
    ::GetClientRect(edit, &client);
    HDC dc = ::GetDC(edit);
    int grey = 0;
    for (int y = client.top; y < client.bottom; y++)
    {
        for (int x = client.left; x < client.right; x++)
            grey += ::GetPixel(dc, x, y) == _HINT_GREY ? 1 : 0;
    }
    ::ReleaseDC(edit, dc);
    return grey;
}

// The window thread's focus goes to control (the two threads share their
// input state while it is set).
void GiveFocus(const ShellWindowRun& run, int id)
{
    const DWORD windowThread = ::GetWindowThreadProcessId(run.Window(), nullptr);
    ::AttachThreadInput(::GetCurrentThreadId(), windowThread, TRUE);
    ::SetFocus(run.Control(id));
    ::AttachThreadInput(::GetCurrentThreadId(), windowThread, FALSE);
}

}

TEST(VKShellWindowHints, AnEmptyFieldShowsItsGreyHintUntilTextIsTypedOrItTakesTheFocus)
{
    ShellWindowRun run;
    ASSERT_TRUE(run.OpenShown());
    run.SendFromShell(_MESSAGE_SHOW_LOGIN);
    GiveFocus(run, _LOGIN_BUTTON);
    EXPECT_GT(GreyPixels(run, _ACCOUNT_EDIT), 0);
    EXPECT_GT(GreyPixels(run, _PASSWORD_EDIT), 0);

    run.Type(_ACCOUNT_EDIT, L"a");
    EXPECT_EQ(0, GreyPixels(run, _ACCOUNT_EDIT)) << "text typed";
    EXPECT_GT(GreyPixels(run, _PASSWORD_EDIT), 0);

    ::SendMessageW(run.Control(_ACCOUNT_EDIT), WM_SETTEXT, 0, (LPARAM) L"");
    EXPECT_GT(GreyPixels(run, _ACCOUNT_EDIT), 0) << "empty again";

    GiveFocus(run, _PASSWORD_EDIT);
    EXPECT_EQ(0, GreyPixels(run, _PASSWORD_EDIT)) << "the focus";
    EXPECT_GT(GreyPixels(run, _ACCOUNT_EDIT), 0);
}
