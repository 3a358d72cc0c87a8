// Embedding and closing of the news page's browser object.
#include "VKShell/Window/Browser/VKShellBrowser.h"
#include "VKShell/Window/Browser/VKShellBrowserHost.h"

#include <exdisp.h>

#include <new>

namespace VKShellBrowser
{

namespace
{

// The system's web browser control.
const CLSID _BROWSER_CLASS = { 0x8856F961, 0x340A, 0x11D0, { 0xA9, 0x6B, 0x00, 0xC0, 0x4F, 0xD7, 0x05, 0xA2 } };
// In-process server or handler.
const DWORD _CLASS_CONTEXT = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER;

// One source for all windows: a change affects later Embed calls, not browsers already made.
ClassObjectSource sSource = ::CoGetClassObject;

VKShellBrowserHost* RecordOf(HWND window)
{
    return reinterpret_cast<VKShellBrowserHost*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
}

// Placement new into global memory, so the record must be freed with GlobalFree, never delete. No
// destructor runs, which holds only while the record's fields need no cleanup.
VKShellBrowserHost* MakeRecord(HWND window)
{
    void* memory = ::GlobalAlloc(GMEM_FIXED, sizeof(VKShellBrowserHost));
    return memory != _null ? new (memory) VKShellBrowserHost(window) : _null;
}

// The steps after the record is attached: site, names, containment, showing
// in place and the browser's place in the window.
_bool ShowInPlace(VKShellBrowserHost& record, HWND window)
{
    IOleObject* browser = record.mBrowser;
    // The site must be set before the show verb, since the browser asks it for the in-place site
    // and the host window while it activates.
    if (FAILED(browser->SetClientSite(&record.mClientSite)))
        return _false;
    browser->SetHostNames(L"My Host Name", _null);
    RECT client;
    ::GetClientRect(window, &client);
    if (FAILED(::OleSetContainedObject(browser, TRUE)))
        return _false;
    if (FAILED(browser->DoVerb(OLEIVERB_SHOW, _null, &record.mClientSite, -1, window, &client)))
        return _false;
    IWebBrowser2* web = _null;
    if (FAILED(browser->QueryInterface(IID_IWebBrowser2, (void**) &web)) || web == _null)
        return _false;
    web->put_Left(0);
    web->put_Top(0);
    // A client rectangle starts at 0,0, so right and bottom are the width and height: a 300 by 200
    // client area gives 300 and 200.
    web->put_Width(client.right);
    web->put_Height(client.bottom);
    web->Release();
    return _true;
}

}

ClassObjectSource SetClassObjectSource(ClassObjectSource source)
{
    const ClassObjectSource before = sSource;
    sSource = source != _null ? source : ::CoGetClassObject;
    return before;
}

int Embed(HWND window)
{
    VKShellBrowserHost* record = MakeRecord(window);
    if (record == _null)
        return _EMBED_NO_MEMORY;
    IClassFactory* factory = _null;
    if (FAILED(sSource(_BROWSER_CLASS, _CLASS_CONTEXT, _null, IID_IClassFactory, (void**) &factory)) ||
        factory == _null)
    {
        ::GlobalFree(record);
        return _EMBED_NO_CLASS_OBJECT;
    }
    // The browser pointer goes straight into the record. The factory is needed for this one call
    // and is released whether or not it succeeded.
    const HRESULT made = factory->CreateInstance(_null, IID_IOleObject, (void**) &record->mBrowser);
    factory->Release();
    if (FAILED(made) || record->mBrowser == _null)
    {
        ::GlobalFree(record);
        return _EMBED_NO_INSTANCE;
    }
    ::SetWindowLongPtrW(window, GWLP_USERDATA, (LONG_PTR) record);
    // The record is attached before this call, so from here on a failure is undone through
    // Unembed; the earlier failures free the still unattached record themselves.
    if (!ShowInPlace(*record, window))
    {
        Unembed(window);
        return _EMBED_STEP_FAILED;
    }
    return 0;
}

_bool IsEmbedded(HWND window)
{
    return RecordOf(window) != _null;
}

void Unembed(HWND window)
{
    VKShellBrowserHost* record = RecordOf(window);
    if (record == _null)
        return;
    // No null check is needed here: Embed attaches a record only once it holds a browser object.
    record->mBrowser->Close(OLECLOSE_NOSAVE);
    record->mBrowser->Release();
    ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    ::GlobalFree(record);
}

}
