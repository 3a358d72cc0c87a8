// The host record's in-place frame and document host faces.
#include "VKShell/Window/Browser/VKShellBrowserHost.h"

#include <cstddef>

#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace VKShellBrowserFace
{

namespace
{

// Steps back from the face to the start of its record: the frame lies at offset 12, so a face at
// 0x100C belongs to the record at 0x1000.
VKShellBrowserHost& RecordOf(InPlaceFrame* face)
{
    return VKShellBrowserHost::Holding(face, offsetof(VKShellBrowserHost, mInPlaceFrame));
}

VKShellBrowserHost& RecordOf(DocHost* face)
{
    return VKShellBrowserHost::Holding(face, offsetof(VKShellBrowserHost, mDocHost));
}

}

// FaceFor does not offer the frame either; the browser receives it from
// InPlaceSite::GetWindowContext.
HRESULT InPlaceFrame::QueryInterface(REFIID, void**) { return E_NOTIMPL; }
ULONG InPlaceFrame::AddRef() { return 1; }
ULONG InPlaceFrame::Release() { return 1; }

// The same window that the in-place site reports, so site and frame agree.
HRESULT InPlaceFrame::GetWindow(HWND* window)
{
    *window = RecordOf(this).mWindow;
    return S_OK;
}

HRESULT InPlaceFrame::ContextSensitiveHelp(BOOL) { return E_NOTIMPL; }
// This and the next two calls refuse border negotiation, so the browser gets no room for tool bars
// in the host window.
HRESULT InPlaceFrame::GetBorder(LPRECT) { return E_NOTIMPL; }
HRESULT InPlaceFrame::RequestBorderSpace(LPCBORDERWIDTHS) { return E_NOTIMPL; }
HRESULT InPlaceFrame::SetBorderSpace(LPCBORDERWIDTHS) { return E_NOTIMPL; }
// Accepted without keeping the object; nothing in the frame uses it later.
HRESULT InPlaceFrame::SetActiveObject(IOleInPlaceActiveObject*, LPCOLESTR) { return S_OK; }
HRESULT InPlaceFrame::InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) { return E_NOTIMPL; }
HRESULT InPlaceFrame::SetMenu(HMENU, HOLEMENU, HWND) { return S_OK; }
HRESULT InPlaceFrame::RemoveMenus(HMENU) { return E_NOTIMPL; }
HRESULT InPlaceFrame::SetStatusText(LPCOLESTR) { return S_OK; }
HRESULT InPlaceFrame::EnableModeless(BOOL) { return S_OK; }
HRESULT InPlaceFrame::TranslateAccelerator(LPMSG, WORD) { return E_NOTIMPL; }

HRESULT DocHost::QueryInterface(REFIID iid, void** object)
{
    *object = RecordOf(this).FaceFor(iid);
    return *object != _null ? S_OK : E_NOINTERFACE;
}

ULONG DocHost::AddRef() { return 1; }
ULONG DocHost::Release() { return 1; }
// S_OK tells the browser that the host has dealt with the menu, so its own does not appear;
// S_FALSE would bring it up.
HRESULT DocHost::ShowContextMenu(DWORD, POINT*, IUnknown*, IDispatch*) { return S_OK; }

HRESULT DocHost::GetHostInfo(DOCHOSTUIINFO* info)
{
    // 20 bytes are the structure's five 4-byte fields in a 32-bit build. The two text pointers at
    // its end are not written here.
    info->cbSize = VKShellBrowserHost::_HOST_INFO_SIZE;
    info->dwFlags = VKShellBrowserHost::_HOST_INFO_FLAGS;
    info->dwDoubleClick = 0;
    return S_OK;
}

// S_OK means that the host supplies the user interface, so the browser does not add its own menus
// and tool bars.
HRESULT DocHost::ShowUI(DWORD, IOleInPlaceActiveObject*, IOleCommandTarget*, IOleInPlaceFrame*, IOleInPlaceUIWindow*)
{
    return S_OK;
}

HRESULT DocHost::HideUI() { return S_OK; }
HRESULT DocHost::UpdateUI() { return S_OK; }
HRESULT DocHost::EnableModeless(BOOL) { return S_OK; }
HRESULT DocHost::OnDocWindowActivate(BOOL) { return S_OK; }
HRESULT DocHost::OnFrameWindowActivate(BOOL) { return S_OK; }
HRESULT DocHost::ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) { return S_OK; }
// S_FALSE means not handled: the browser goes on to treat the key in its own way.
HRESULT DocHost::TranslateAccelerator(LPMSG, const GUID*, DWORD) { return S_FALSE; }
HRESULT DocHost::GetOptionKeyPath(LPOLESTR*, DWORD) { return S_FALSE; }
HRESULT DocHost::GetDropTarget(IDropTarget*, IDropTarget**) { return S_FALSE; }

// With no object here, scripts on the page find nothing of the host behind window.external.
HRESULT DocHost::GetExternal(IDispatch** external)
{
    *external = _null;
    return S_FALSE;
}

// No replacement address: the browser loads the one it has.
HRESULT DocHost::TranslateUrl(DWORD, LPWSTR, LPWSTR* translated)
{
    *translated = _null;
    return S_FALSE;
}

HRESULT DocHost::FilterDataObject(IDataObject*, IDataObject** filtered)
{
    *filtered = _null;
    return S_FALSE;
}

}
