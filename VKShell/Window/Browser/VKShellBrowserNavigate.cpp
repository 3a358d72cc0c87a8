// Navigation and the busy query of the news page's browser object.
#include "VKShell/Window/Browser/VKShellBrowser.h"
#include "VKShell/Window/Browser/VKShellBrowserHost.h"

#include <exdisp.h>
#include <oleauto.h>

namespace VKShellBrowser
{

namespace
{

// The browser interface of window's browser object; null without a host
// record or without the interface. The caller releases it.
IWebBrowser2* WebBrowserOf(HWND window)
{
    VKShellBrowserHost* record = reinterpret_cast<VKShellBrowserHost*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (record == _null)
        return _null;
    IWebBrowser2* web = _null;
    if (FAILED(record->mBrowser->QueryInterface(IID_IWebBrowser2, (void**) &web)))
        return _null;
    return web;
}

}

int Navigate(HWND window, const _char* address)
{
    IWebBrowser2* web = WebBrowserOf(window);
    if (web == _null)
        return _NAVIGATE_NO_BROWSER;
    VARIANT target;
    ::VariantInit(&target);
    target.vt = VT_BSTR;
    target.bstrVal = address != _null ? ::SysAllocString(address) : _null;
    if (target.bstrVal == _null)
    {
        web->Release();
        return _NAVIGATE_NO_TEXT;
    }
    web->Navigate2(&target, _null, _null, _null, _null);
    ::VariantClear(&target);
    web->Release();
    return 0;
}

_bool IsBusy(HWND window)
{
    IWebBrowser2* web = WebBrowserOf(window);
    if (web == _null)
        return _false;
    VARIANT_BOOL busy = VARIANT_FALSE;
    if (FAILED(web->get_Busy(&busy)))
        busy = VARIANT_FALSE;
    web->Release();
    return busy != VARIANT_FALSE;
}

}
