// The host record and its two site faces: the client site and the in-place
// site.
#include "VKShell/Window/Browser/VKShellBrowserHost.h"

#include <cstddef>

// The faces are found from their place in the record; the record's layout is
// fixed, whatever the compiler thinks of offsets into classes with tables.
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(offsetof(VKShellBrowserHost, mBrowser) == 0, "browser object first");
// Each face is a single table pointer, so with 4-byte pointers the fields step by 4 from 0 to 20.
// A data member added to a face, or a build with 8-byte pointers, stops the compilation at these
// checks.
static_assert(offsetof(VKShellBrowserHost, mClientSite) == 4, "client site second");
static_assert(offsetof(VKShellBrowserHost, mInPlaceSite) == 8, "in-place site third");
static_assert(offsetof(VKShellBrowserHost, mInPlaceFrame) == 12, "in-place frame fourth");
static_assert(offsetof(VKShellBrowserHost, mWindow) == 16, "window fifth");
static_assert(offsetof(VKShellBrowserHost, mDocHost) == 20, "document host last");

namespace VKShellBrowserFace
{

namespace
{

// The browser calls with a pointer to the face, not the record; taking off the face's offset, 4
// here, gives the record.
VKShellBrowserHost& RecordOf(ClientSite* face)
{
    return VKShellBrowserHost::Holding(face, offsetof(VKShellBrowserHost, mClientSite));
}

VKShellBrowserHost& RecordOf(InPlaceSite* face)
{
    return VKShellBrowserHost::Holding(face, offsetof(VKShellBrowserHost, mInPlaceSite));
}

}

// The face is handed out without AddRef, because the faces keep no count.
HRESULT ClientSite::QueryInterface(REFIID iid, void** object)
{
    *object = RecordOf(this).FaceFor(iid);
    return *object != _null ? S_OK : E_NOINTERFACE;
}

ULONG ClientSite::AddRef() { return 1; }
ULONG ClientSite::Release() { return 1; }
HRESULT ClientSite::SaveObject() { return E_NOTIMPL; }
HRESULT ClientSite::GetMoniker(DWORD, DWORD, IMoniker**) { return E_NOTIMPL; }

// The browser stands alone: there is no container whose other objects it could list.
HRESULT ClientSite::GetContainer(IOleContainer** container)
{
    *container = _null;
    return E_NOINTERFACE;
}

HRESULT ClientSite::ShowObject() { return S_OK; }
HRESULT ClientSite::OnShowWindow(BOOL) { return E_NOTIMPL; }
HRESULT ClientSite::RequestNewObjectLayout() { return E_NOTIMPL; }

// Goes through the same FaceFor as the client site, so both give the same answer for an interface.
HRESULT InPlaceSite::QueryInterface(REFIID iid, void** object)
{
    *object = RecordOf(this).FaceFor(iid);
    return *object != _null ? S_OK : E_NOINTERFACE;
}

ULONG InPlaceSite::AddRef() { return 1; }
ULONG InPlaceSite::Release() { return 1; }

HRESULT InPlaceSite::GetWindow(HWND* window)
{
    *window = RecordOf(this).mWindow;
    return S_OK;
}

HRESULT InPlaceSite::ContextSensitiveHelp(BOOL) { return E_NOTIMPL; }
// S_OK is the permission to activate in place, which the show verb in Embed depends on.
HRESULT InPlaceSite::CanInPlaceActivate() { return S_OK; }
HRESULT InPlaceSite::OnInPlaceActivate() { return S_OK; }
HRESULT InPlaceSite::OnUIActivate() { return S_OK; }

// The position and clip rectangles are left as the browser gave them.
HRESULT InPlaceSite::GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, LPRECT, LPRECT,
                                      LPOLEINPLACEFRAMEINFO info)
{
    // The frame comes from the same record as this site, so it needs no allocation and lives as
    // long as the site.
    VKShellBrowserHost& record = RecordOf(this);
    *frame = &record.mInPlaceFrame;
    *document = _null;
    info->fMDIApp = FALSE;
    info->hwndFrame = record.mWindow;
    // No accelerator table, and so a count of 0 below.
    info->haccel = _null;
    info->cAccelEntries = 0;
    return S_OK;
}

HRESULT InPlaceSite::Scroll(SIZE) { return E_NOTIMPL; }
HRESULT InPlaceSite::OnUIDeactivate(BOOL) { return S_OK; }
HRESULT InPlaceSite::OnInPlaceDeactivate() { return S_OK; }
HRESULT InPlaceSite::DiscardUndoState() { return E_NOTIMPL; }
HRESULT InPlaceSite::DeactivateAndUndo() { return E_NOTIMPL; }

HRESULT InPlaceSite::OnPosRectChange(LPCRECT position)
{
    // Still null between the record's construction and the factory's CreateInstance, hence the
    // test below.
    IOleObject* browser = RecordOf(this).mBrowser;
    IOleInPlaceObject* inPlace = _null;
    if (browser != _null && SUCCEEDED(browser->QueryInterface(IID_IOleInPlaceObject, (void**) &inPlace)) &&
        inPlace != _null)
    {
        // The one rectangle serves as position and as clip, so the whole of the browser's area
        // stays visible.
        inPlace->SetObjectRects(position, position);
        inPlace->Release();
    }
    // Also the answer when there was no in-place object to move.
    return S_OK;
}

}

// The compiler's construction of the four face members sets their table pointers; Embed fills in
// mBrowser later.
VKShellBrowserHost::VKShellBrowserHost(HWND window) : mBrowser(_null), mWindow(window)
{
}

void* VKShellBrowserHost::FaceFor(REFIID iid)
{
    // IUnknown leads to the client site whichever face is asked, so the three faces show one
    // identity, as COM requires.
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IOleClientSite))
        return &mClientSite;
    if (IsEqualIID(iid, IID_IOleInPlaceSite))
        return &mInPlaceSite;
    if (IsEqualIID(iid, IID_IDocHostUIHandler))
        return &mDocHost;
    // The QueryInterface callers turn this into E_NOINTERFACE. Only exact ids match: IOleWindow, a
    // base of the in-place site, ends here too, as does the in-place frame.
    return _null;
}
