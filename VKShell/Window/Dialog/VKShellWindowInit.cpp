/*
 * Prepares the main window on the window thread, with Initialise running the steps in a fixed
 * order. The language list and string tables are loaded before the lists are filled, because
 * loading may change the language code that the list is given. The frame resizes the window before
 * it is centred. The shell thread starts last, when the controls it acts on have been set up and
 * the account fields filled.
 */
#include "VKShell/Context/VKShellContext.h"
#include "VKShell/Window/Browser/VKShellBrowser.h"
#include "VKShell/Window/Browser/VKShellBrowserNews.h"
#include "VKShell/Window/Controls/VKShellControl.h"
#include "VKShell/Window/Frame/VKShellFrame.h"
#include "VKShell/Language/VKShellLanguage.h"
#include "VKShell/Window/Dialog/VKShellWindow.h"
#include "VKShell/Window/Dialog/VKShellWindowParts.h"

#include "Source/Common/Diagnostics/Trace.h"

namespace VKShellWindow
{

namespace
{

// The icon is set on the window class, so it applies to every window of that class in the process.
void SetClassIcon(HWND window)
{
    HICON icon = ::LoadIconW(::GetModuleHandleW(_null), MAKEINTRESOURCEW(_ICON));
    ::SetClassLongPtrW(window, GCLP_HICON, (LONG_PTR) icon);
}

// The news page in its place; it stays hidden until its first load has
// finished. A browser that cannot be embedded leaves the place empty.
void OpenNewsPage(VKShellContext& context, HWND window)
{
    HWND host = ::GetDlgItem(window, _NEWS_HOST);
    ::MoveWindow(host, 36, 161, 256, 275, FALSE);
    const int embedded = VKShellBrowser::Embed(host);
    if (embedded != 0)
        Tessik::Trace::Print(L"[SHELL] The news page's browser cannot be embedded (%d)\r\n", embedded);
    VKShellBrowserNews::NavigateNews(context, window);
}

// The tables of the launch settings' language; the code that was loaded
// becomes the launch settings' code.
void LoadTables(VKShellContext& context)
{
    // A reference, so the assignment below writes the loaded code back into the launch settings,
    // where FillLists reads it.
    Tessik::String& code = context.mLaunchSettings.mLanguageCode;
    code = VKShellLanguage::GetSingleton()->LoadStringTables(code);
}

void FillLists(VKShellContext& context, HWND window)
{
    VKShellControl* control = VKShellControl::GetSingleton();
    control->FillLanguageList(::GetDlgItem(window, _LANGUAGE_LIST), context.mLaunchSettings.mLanguageCode);
    // A theme outside 0 to _THEME_NUMBER - 1 falls back to 0; -1, for example, gives theme 0.
    const int theme = context.mTheme >= 0 && context.mTheme < VKShellControl::_THEME_NUMBER ? context.mTheme : 0;
    control->mTheme = theme;
    control->FillThemeList(::GetDlgItem(window, _THEME_LIST), theme);
    control->SetUpControls(window);
    control->SetFonts(window);
}

void Centre(HWND window)
{
    RECT frame;
    ::GetWindowRect(window, &frame);
    // Half of the space left over on the primary screen: a screen of 1920 pixels and a window of
    // 404 give x = 758.
    const int x = (::GetSystemMetrics(SM_CXSCREEN) - (frame.right - frame.left)) / 2;
    const int y = (::GetSystemMetrics(SM_CYSCREEN) - (frame.bottom - frame.top)) / 2;
    ::SetWindowTextW(window, L"VELKOR");
    ::SetWindowPos(window, _null, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

}

void Initialise(VKShellContext& context, HWND window)
{
    context.mDialog = window;
    SetClassIcon(window);
    VKShellControl* control = VKShellControl::GetSingleton();
    VKShellLanguage::GetSingleton()->LoadLanguageList(context.mLaunchSettings, control->mLanguageArray);
    if (context.mNoNews == 0)
        OpenNewsPage(context, window);
    VKShellFrame::GetSingleton()->SetUp(window);
    LoadTables(context);
    FillLists(context, window);
    Centre(window);
    ::ShowWindow(::GetDlgItem(window, _MONITOR_BUTTON), SW_SHOW);
    ShowAccount(context, window);
    context.StartShellThread(window);
}

}
