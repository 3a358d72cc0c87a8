// The news page of the main window: navigated at the window's start and after
// a language switch, shown by timer 1 once it has loaded. Window thread.
#pragma once

#include <windows.h>

class VKShellContext;

namespace VKShellBrowserNews
{

// The news page of the main window, when its browser is embedded: the
// address from the context's format and the launch settings' language code
// (an address that is too long or no web address is not navigated and
// leaves the page hidden), the page hidden and timer 1 started anew.
void NavigateNews(VKShellContext& context, HWND window);
// Timer 1 of the main window: once the news page is no longer busy (or no
// browser is left), it is shown and the timer stops.
void ShowNewsWhenLoaded(HWND window);

}
