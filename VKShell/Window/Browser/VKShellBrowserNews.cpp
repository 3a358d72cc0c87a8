/*
 * Loads the news page out of sight and shows it when it is ready. NavigateNews hides the host
 * control and starts a timer; ShowNewsWhenLoaded, run on its ticks, asks the browser whether it is
 * busy.
 */
#include "VKShell/Window/Browser/VKShellBrowserNews.h"
#include "VKShell/Context/VKShellContext.h"
#include "VKShell/Face/VKShellWindowIds.h"
#include "VKShell/Window/Browser/VKShellBrowser.h"
#include "VKShell/Window/Browser/VKShellBrowserAddress.h"

#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Common/Text/TraceText.h"

namespace VKShellBrowserNews
{

void NavigateNews(VKShellContext& context, HWND window)
{
    HWND host = ::GetDlgItem(window, VKShellWindow::_NEWS_HOST);
    if (!VKShellBrowser::IsEmbedded(host))
        return;
    Tessik::String address;
    const _bool made = VKShellBrowserAddress::Make(context.mNewsURLFormat, context.mLaunchSettings.mLanguageCode, address);
    ::ShowWindow(host, SW_HIDE);
    ::KillTimer(window, VKShellWindow::_NEWS_TIMER);
    // Leaves only after hiding and stopping the timer, so a page from before does not stay visible
    // or come back on a later tick.
    if (!made)
        return;
    Tessik::Trace::Print(L"[SHELL] News page %s\r\n", Tessik::TraceText(address).Get());
    VKShellBrowser::Navigate(host, address);
    ::SetTimer(window, VKShellWindow::_NEWS_TIMER, VKShellWindow::_NEWS_TIMER_INTERVAL, _null);
}

void ShowNewsWhenLoaded(HWND window)
{
    HWND host = ::GetDlgItem(window, VKShellWindow::_NEWS_HOST);
    // The timer keeps running, so the next tick asks again.
    if (VKShellBrowser::IsBusy(host))
        return;
    ::ShowWindow(host, SW_SHOW);
    ::KillTimer(window, VKShellWindow::_NEWS_TIMER);
}

}
